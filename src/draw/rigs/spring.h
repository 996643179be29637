#pragma once

#include "math/basis.h"

namespace rts {

/// A body's pitch (x), bob (y) and roll (z), each on a damped spring.
struct Springs {
    struct Tuning {
        float stiffness;
        float damping;
    };

    Vector3 value;
    Vector3 velocity;

    /// The frame time as the springs take it.
    static double frame_time(double dt) { return clamp(dt, 0.001, 0.05); }

    /// `dt` is a frame_time(). Short substeps keep the stiff springs stable.
    void follow(Vector3 target, Tuning tuning, double dt) {
        constexpr double MAX_SUBSTEP = 0.008;
        const int32_t substeps = std::max(1, truncate(std::ceil(dt / MAX_SUBSTEP)));
        const float h = dt / substeps;
        for (int32_t i = 0; i < substeps; ++i) {
            velocity += ((target - value) * tuning.stiffness - velocity * tuning.damping) * h;
            value += velocity * h;
        }
    }

    /// A unit's pose with the body on these springs. The bob is straight up, however the unit leans.
    Transform3D carry(const Transform3D& pose) const {
        return {pose.basis * rotation_xz(value.x, value.z), pose.origin.raised(value.y)};
    }
};

} // namespace rts
