#pragma once

#include "math/quick.h"
#include "terrain/terrain_native.h"

#include <vector>

namespace rts {

/// Whether a rig can work with a position or a velocity without overflowing.
inline bool is_sound(Vector3 v) {
    return v.length_squared() < square(1e9f);
}

/// A positive pitch turns the nose down, and a positive roll raises the +x side.
struct Tilt {
    double pitch;
    double roll;
};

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

    Vector3 on_ground(Vector3 point) const {
        return Vector3(point.x, ground.quick_height_at(point), point.z);
    }

    /// The pitch and roll that lay a body on the ground, which it feels this far ahead and to the sides.
    Tilt ground_tilt(double half_length, double half_width) const {
        const Vector3 ahead = pose.basis.z_axis() * half_length;
        const Vector3 aside = pose.basis.x_axis() * half_width;
        const auto [front, back, plus, minus] = ground.quick_heights_at(
            {pose.origin + ahead, pose.origin - ahead, pose.origin + aside, pose.origin - aside});
        return {-quick_atan2(front - back, 2.0 * half_length), quick_atan2(plus - minus, 2.0 * half_width)};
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
