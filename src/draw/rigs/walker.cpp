#include "draw/rigs/walker.h"

namespace rts {

namespace {

// Lengths are in widths or heights of the unit, as their names say.

constexpr double FULL_STEP_SECONDS = 0.22;
constexpr double MIN_STEP_SECONDS = 0.035;
constexpr double EIGHT_LEG_STRIDE_WIDTHS = 0.16;
constexpr double MIN_STRIDE_SPEED = 0.1;
constexpr double STEP_LIFT_HEIGHTS = 0.07;

// How far a foot may stray before it steps.
constexpr double STANDING_SPEED_SQUARED = 0.1;
constexpr double STANDING_STRAY_WIDTHS = 0.045;
constexpr double FOUR_LEG_STRAY_WIDTHS = 0.13;
constexpr double EIGHT_LEG_STRAY_WIDTHS = 0.06;

// What a full-length step does to the body's springs.
constexpr double LIFT_OFF_BOB_HEIGHTS = 0.2;
constexpr double LANDING_BOB_HEIGHTS = 0.4;
constexpr double LANDING_PITCH = 0.5;
constexpr double LANDING_ROLL = 0.8;

constexpr Springs::Tuning SWAY{.stiffness = 220.0f, .damping = 13.0f};
constexpr float MAX_ACCELERATION = 12.0f;
constexpr double WALKING_PITCH = 0.04;
constexpr double PITCH_PER_ACCELERATION = 0.006;
constexpr double ROLL_PER_ACCELERATION = 0.004;

LegLayout _walker_leg_layout(Vector3 size, int32_t leg, int32_t leg_count) {
    const double w = (leg < leg_count / 2 ? -1.0 : 1.0) * size.x;
    const double h = size.y;
    const double l = size.z;
    if (leg_count == 4) {
        // The legs splay diagonally, and by the width in both directions.
        const double front = leg % 2 == 0 ? -1.0 : 1.0;
        const Vector3 splay(0.8 * w, 0.0f, 0.6 * front * size.x);
        const Vector3 knee = (splay * 0.34f).raised(0.14 * h);
        return {Vector3(0.26 * w, 0.44 * h, 0.2 * front * l), knee, (splay * 0.62f).raised(-0.44 * h), knee};
    }
    constexpr double REACH_ALONG[] = {-0.48, -0.19, 0.19, 0.48};
    const int32_t pair = leg % 4;
    const bool at_end = pair == 0 || pair == 3;
    const Vector3 knee((at_end ? 0.52 : 0.62) * w, 0.32 * h, 0.65 * REACH_ALONG[pair] * l);
    return {Vector3(0.2 * w, 0.48 * h, (0.105 * pair - 0.12) * l), knee,
            Vector3((at_end ? 0.6 : 0.74) * w, -0.48 * h, REACH_ALONG[pair] * l), knee};
}

/// Eight legs alternate along each side, and across.
int32_t _walker_gait_group(int32_t leg, int32_t leg_count) {
    return leg_count == 8 ? (leg % 4 + leg / 4) % 2 : diagonal_pair(leg);
}

WalkerRig::Feet rest_feet(const RigInput& unit, const Legs& legs) {
    WalkerRig::Feet rest{};
    for (int32_t leg = 0; leg < legs.count; ++leg)
        rest[leg] = unit.on_ground(legs.foot_rest(leg, unit));
    return rest;
}

void start_step(WalkerRig& rig, const RigInput& unit, const Legs& legs) {
    const double width = unit.size.x;
    const bool four_legs = rig.leg_count == 4;
    const double stride_seconds =
        EIGHT_LEG_STRIDE_WIDTHS * width / std::max<double>(unit.velocity.length(), MIN_STRIDE_SPEED);
    const double seconds =
        four_legs ? FULL_STEP_SECONDS : clamp(stride_seconds, MIN_STEP_SECONDS, FULL_STEP_SECONDS);
    const double walking_stray = four_legs ? FOUR_LEG_STRAY_WIDTHS : EIGHT_LEG_STRAY_WIDTHS;
    const bool standing = unit.velocity.length_squared() < STANDING_SPEED_SQUARED;

    const WalkerRig::Feet rest = rest_feet(unit, legs);
    std::array<double, 2> strayed{};
    for (int32_t leg = 0; leg < rig.leg_count; ++leg) {
        double& farthest = strayed[_walker_gait_group(leg, rig.leg_count)];
        farthest = std::max<double>(farthest, rig.feet[leg].distance_to(rest[leg]));
    }
    if (!rig.gait.try_step(strayed, (standing ? STANDING_STRAY_WIDTHS : walking_stray) * width, seconds))
        return;

    for (int32_t leg = 0; leg < rig.leg_count; ++leg) {
        if (_walker_gait_group(leg, rig.leg_count) == rig.gait.group) {
            rig.step_from[leg] = rig.feet[leg];
            rig.step_to[leg] = unit.on_ground(rest[leg] + unit.velocity * seconds);
        }
    }
    rig.sway.velocity.y += LIFT_OFF_BOB_HEIGHTS * unit.size.y * (seconds / FULL_STEP_SECONDS);
}

void advance_step(WalkerRig& rig, const RigInput& unit) {
    const double phase = rig.gait.advance(unit.dt);
    const double lift = STEP_LIFT_HEIGHTS * unit.size.y * square(quick_sin(PI * phase));
    for (int32_t leg = 0; leg < rig.leg_count; ++leg) {
        if (_walker_gait_group(leg, rig.leg_count) == rig.gait.group)
            rig.feet[leg] = rig.step_from[leg].lerp(rig.step_to[leg], smoothstep(phase)).raised(lift);
    }
    if (phase < 1.0)
        return;
    const Vector3 thud(LANDING_PITCH, -LANDING_BOB_HEIGHTS * unit.size.y,
                       rig.gait.group == 0 ? -LANDING_ROLL : LANDING_ROLL);
    rig.sway.velocity += thud * (rig.gait.duration / FULL_STEP_SECONDS);
    rig.gait.land();
}

/// The pitch, bob and roll of a machine that only stands and hums.
Vector3 idle_sway(double clock, double height) {
    return Vector3(0.003 * quick_sin(0.9 * clock), 0.004 * height * quick_sin(1.1 * clock),
                   0.005 * quick_sin(0.7 * clock));
}

void sway_body(WalkerRig& rig, const RigInput& unit) {
    const double dt = Springs::frame_time(unit.dt);
    const Vector3 acceleration = (unit.pose.basis.inverse() * ((unit.velocity - rig.prev_velocity) / dt))
                                     .limit_length(MAX_ACCELERATION);
    rig.prev_velocity = unit.velocity;
    rig.clock += dt;

    const double moving = std::min(unit.share_of_top_speed(unit.velocity.length()), 1.0);
    const Vector3 lean(WALKING_PITCH * moving - PITCH_PER_ACCELERATION * acceleration.z, 0.0f,
                       ROLL_PER_ACCELERATION * acceleration.x);
    rig.sway.follow(lean + idle_sway(rig.clock, unit.size.y) * (1.0 - moving), SWAY, dt);
}

} // namespace

Legs walker_legs(Vector3 size, int32_t leg_count) {
    Legs legs;
    for (int32_t leg = 0; leg < leg_count; ++leg)
        legs.add(_walker_leg_layout(size, leg, leg_count));
    return legs;
}

WalkerRig _init_walker(const RigInput& unit, const Legs& legs) {
    return {.leg_count = legs.count,
            .feet = rest_feet(unit, legs),
            .last_pos = unit.pose.origin,
            .clock = reduce(location_phase(unit.pose.origin), TAU)};
}

Transform3D _update_walker(WalkerRig& rig, const RigInput& unit, const Legs& legs, RigTransforms& out) {
    if (has_jumped(rig.last_pos, unit)) {
        rig.feet = rest_feet(unit, legs);
        rig.gait.stepping = false;
        rig.sway = {};
        rig.prev_velocity = unit.velocity;
    }
    rig.last_pos = unit.pose.origin;
    if (!rig.gait.stepping)
        start_step(rig, unit, legs);
    if (rig.gait.stepping)
        advance_step(rig, unit);
    sway_body(rig, unit);

    const Transform3D body = rig.sway.carry(unit.pose);
    LegVectors hips, targets;
    for (int32_t leg = 0; leg < legs.count; ++leg) {
        hips.set(leg, body * legs.hip[leg]);
        targets.set(leg, rig.feet[leg]);
    }
    solve_legs(legs, hips, targets, body.basis, out);
    return body;
}

} // namespace rts
