#pragma once

#include "math/basis.h"
#include "terrain/terrain_native.h"

#include <vector>

namespace rts {

/// Whether a rig can work with a position or a velocity without overflowing.
inline bool is_sound(Vector3 v) {
    return v.length_squared() < square(1e9f);
}

/// What a rig is told about its unit in one frame.
struct RigInput {
    const TerrainNative& ground;
    Vector3 size; // Width, height and length.
    double top_speed;
    Transform3D pose; // As drawn: y is up and z forward.
    Vector3 velocity;
    double dt;

    /// A speed as a share of the top speed, not clamped.
    double share_of_top_speed(double speed) const { return speed / std::max(top_speed, 0.1); }

    /// By how much the ground rises from pose.origin - offset to pose.origin + offset, as an angle
    /// over the given span.
    double slope_across(Vector3 offset, double span) const {
        return std::atan2(ground.height_at(pose.origin + offset) - ground.height_at(pose.origin - offset),
                          span);
    }
};

/// World transforms that a legged rig hands to part posing: three per leg, then a creature's others.
using RigTransforms = std::vector<Transform3D>;

enum RigEntry : int32_t {
    LEG_UPPER,
    LEG_LOWER,
    LEG_FOOT,
    ENTRIES_PER_LEG,
    CREATURE_BODY_ENTRY = 12,
    CREATURE_HEAD_ENTRY,
    CREATURE_TAIL_ENTRY,
};

/// Added to a clock, this puts machines at different places out of step.
inline double location_phase(Vector3 position) {
    return 0.37 * position.x + 0.61 * position.z;
}

/// The weight with which a value closes in on its target at a rate, whatever the frame time.
inline double smoothing(double rate, double dt) {
    return 1.0 - std::exp(-rate * dt);
}

} // namespace rts
