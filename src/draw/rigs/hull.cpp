/*
 * Rocks a tracked hull on springs that chase a target of pitch, bob and roll. _update_hull builds
 * the target from the ground's slope, the acceleration, the cornering and the bumps of the
 * distance travelled, and a fresh shot kicks the springs' velocity. The rig keeps the last frame's
 * velocity, yaw and shot age, which are compared with the new ones before being replaced at the
 * end.
 */
#include "draw/rigs/hull.h"

namespace rts {

namespace {

constexpr Springs::Tuning SUSPENSION{.stiffness = 105.0f, .damping = 15.0f};

// Where the tracks feel the ground, from the centre.
constexpr double CONTACT_PER_LENGTH = 0.36;
constexpr double CONTACT_PER_WIDTH = 0.38;
constexpr double MIN_HALF_LENGTH = 0.5;
constexpr double MIN_HALF_WIDTH = 0.4;

constexpr double PITCH_PER_ACCELERATION = 0.003;
constexpr double ROLL_PER_CORNERING = 0.0025;
constexpr double MAX_LEAN = 0.045;
constexpr double MAX_PITCH = 0.2;
constexpr double MAX_ROLL = 0.16;

constexpr double BOB_PER_SPEED = 0.004;
constexpr double MAX_BOB = 0.035;

constexpr double FRESH_SHOT_SECONDS = 0.12;
constexpr double SHOT_TILT_KICK = 0.22;
constexpr double SHOT_BOB_KICK = 0.18;

/// Two waves that never quite repeat, from -1 to 1.
double bumps(double travelled, double x) {
    return quick_sin(2.7 * travelled) * quick_sin(0.13 * x + 0.83 * travelled);
}

} // namespace

Transform3D _update_hull(HullRig& rig, const RigInput& unit, double yaw, double shot_age, double aim) {
    const double dt = Springs::frame_time(unit.dt);
    // The inverse basis brings the change of velocity into the hull's own frame, where z runs
    // along it.
    const double acceleration = (unit.pose.basis.inverse() * ((unit.velocity - rig.prev_velocity) / dt)).z;
    const double turn_rate = wrap_angle(yaw - rig.prev_yaw) / dt;
    const double speed = unit.velocity.length();
    rig.travelled += speed * dt;

    // The minimums take over on small hulls: a length of 1 would give 0.36 and gets 0.5.
    const Tilt slope = unit.ground_tilt(std::max(CONTACT_PER_LENGTH * unit.size.z, MIN_HALF_LENGTH),
                                        std::max(CONTACT_PER_WIDTH * unit.size.x, MIN_HALF_WIDTH));
    const double pitch = slope.pitch + clamp_magnitude(PITCH_PER_ACCELERATION * acceleration, MAX_LEAN);
    const double roll = slope.roll - clamp_magnitude(ROLL_PER_CORNERING * turn_rate * speed, MAX_LEAN);
    const double bob = bumps(rig.travelled, unit.pose.origin.x) * std::min(BOB_PER_SPEED * speed, MAX_BOB);

    // An age that has dropped since the last frame means a new shot, so each one kicks only once.
    if (shot_age < rig.last_shot_age && shot_age < FRESH_SHOT_SECONDS) {
        const auto [sin, cos] = sin_cos(aim);
        // With the gun ahead the kick is all pitch, and at a quarter turn it is all roll.
        rig.springs.velocity += Vector3(-SHOT_TILT_KICK * cos, -SHOT_BOB_KICK, SHOT_TILT_KICK * sin);
    }
    rig.springs.follow(Vector3(clamp_magnitude(pitch, MAX_PITCH), bob, clamp_magnitude(roll, MAX_ROLL)),
                       SUSPENSION, dt);

    rig.prev_velocity = unit.velocity;
    rig.prev_yaw = yaw;
    rig.last_shot_age = shot_age;
    return rig.springs.carry(unit.pose);
}

} // namespace rts
