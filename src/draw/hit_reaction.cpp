/*
 * Turns a hit into a wobble that depends on the time since the hit, with no state stepped from
 * frame to frame. Starting a reaction fixes its time, strength and direction; shaking then adds a
 * decaying sine to the pose it is given, so that pose must not already contain the wobble.
 * Aircraft and ground vehicles share the formula but not the constants.
 */
#include "draw/hit_reaction.h"

namespace rts {

namespace {

constexpr double REACTION_SECONDS = 2.2;
constexpr double RESTART_SECONDS = 0.35;
constexpr double MIN_DIRECTION_SQUARED = 0.001;
// Damage of 100 gives a ground vehicle sqrt(100) * 0.012 = 0.12 and an aircraft 0.35, already near
// the upper limit.
constexpr double MIN_POWER = 0.025;
constexpr double MAX_POWER = 0.38;

struct Wobble {
    double power_per_root_damage;
    double frequency;
    double decay;
    // What the vertical part of a hit adds.
    double vertical_pitch;
    double vertical_roll;
};
constexpr Wobble GROUND_WOBBLE{0.012, 12.0, 5.0, 0.0, 0.0};
constexpr Wobble AIR_WOBBLE{0.035, 8.5, 2.8, 0.35, 0.65};

// An aircraft is also thrown along the hit, and sags.
constexpr double THROW = 5.0;
constexpr double SAG = 2.0;
constexpr double SAG_DECAY = 1.8;
constexpr double GROUND_CLEARANCE = 0.35;

} // namespace

HitReaction HitReaction::start(Vector3 direction, Vector3 facing, double damage, bool air, double clock) {
    const Vector3 push = air ? direction : direction.flat();
    const double power =
        std::sqrt(at_least(damage, 0.0)) * (air ? AIR_WOBBLE : GROUND_WOBBLE).power_per_root_damage;
    return {clock, clamp(power, MIN_POWER, MAX_POWER),
            (push.length_squared() < MIN_DIRECTION_SQUARED ? facing : push).normalized()};
}

bool HitReaction::can_restart(double clock) const {
    // Negated so that a NaN clock permits a restart; has_ended is written the same way, so NaN
    // ends the wobble too.
    return !(clock - time < RESTART_SECONDS);
}

bool HitReaction::has_ended(double clock) const {
    return !(clock - time <= REACTION_SECONDS);
}

Transform3D HitReaction::shake(Transform3D pose, int32_t id, bool air, double clock,
                               const TerrainNative& ground) const {
    const Wobble& wobble = air ? AIR_WOBBLE : GROUND_WOBBLE;
    const double age = clock - time;
    if (age < -REACTION_SECONDS)
        return pose; // With the clock set that far back, the wobble would grow without bound.
    const double swing = std::sin(wobble.frequency * age) * std::exp(-wobble.decay * age) * power;
    // The hit is in world space, but the turns below are about the unit's own axes.
    const Vector3 local = pose.basis.inverse() * direction;
    const double roll_side = id % 2 == 0 ? 1.0 : -1.0;
    pose.basis = pose.basis * rotation_x((local.z + wobble.vertical_pitch * local.y) * swing) *
                 rotation_z(-(local.x + roll_side * wobble.vertical_roll * local.y) * swing);
    if (!air)
        return pose;

    pose.origin += direction * (THROW * swing);
    // The sine is zero at age 0 and again at 2.2 seconds, so the sag starts and ends without a
    // jump.
    const double sag = SAG * power * std::exp(-SAG_DECAY * age) * std::sin(PI * age / REACTION_SECONDS);
    pose.origin.y = std::max(pose.origin.y - sag, ground.height_at(pose.origin) + GROUND_CLEARANCE);
    return pose;
}

} // namespace rts
