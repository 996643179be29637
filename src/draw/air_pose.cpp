/*
 * Derives an aircraft's tilt and rotor phase from its motion. Velocity, and its change since the
 * previous update, are turned into the unit's own axes; the stored velocity and yaw are replaced
 * only after both differences are taken.
 */
#include "draw/air_pose.h"

namespace rts {

namespace {

constexpr double MIN_FRAME_TIME = 0.001;
constexpr double TILT_PER_SPEED = 0.018;
constexpr double TILT_PER_ACCELERATION = 0.012;
constexpr double LEAN_PER_TURN_RATE = 0.16;
constexpr double MAX_FORWARD_TILT = 0.6;
constexpr double MAX_BACKWARD_TILT = 0.48;
constexpr double MAX_SIDE_TILT = 0.38;
constexpr double MAX_LEAN = 0.3;
constexpr double TILT_SMOOTHING = 7.0;

} // namespace

void AirPose::update(const RigInput& unit, double yaw, double speed_fraction) {
    // The floor keeps a frame of no length from dividing by zero below.
    const double dt = at_least(unit.dt, MIN_FRAME_TIME);
    const Basis to_local = unit.pose.basis.inverse();
    const Vector3 acceleration = to_local * ((unit.velocity - last_velocity) / dt);
    const Vector3 velocity = to_local * unit.velocity;

    const double forward = velocity.z * TILT_PER_SPEED + acceleration.z * TILT_PER_ACCELERATION;
    const double side = -velocity.x * TILT_PER_SPEED - acceleration.x * TILT_PER_ACCELERATION;
    const double lean = wrap_angle(yaw - last_yaw) / dt * LEAN_PER_TURN_RATE;
    // Steady forward flight at 20 asks for 0.36; 40 would ask for 0.72 and is held to 0.6.
    const Vector3 target(clamp(forward, -MAX_BACKWARD_TILT, MAX_FORWARD_TILT),
                         clamp_magnitude(side, MAX_SIDE_TILT), clamp_magnitude(lean, MAX_LEAN));
    tilt = tilt.lerp(target, smoothing(TILT_SMOOTHING, dt));

    last_velocity = unit.velocity;
    last_yaw = yaw;
    rotor_phase = reduce(rotor_phase + rotor_rate(speed_fraction) * dt, TAU);
}

} // namespace rts
