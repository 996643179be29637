#pragma once

#include "draw/rigs/leg.h"
#include "draw/rigs/spring.h"

namespace rts {

/// A walking machine on four or eight legs. The first half of the legs are on its -x side, rear first.
struct WalkerRig {
    using Feet = std::array<Vector3, MAX_LEGS>;

    int32_t leg_count = 4;
    Feet feet{};
    Feet step_from{};
    Feet step_to{};
    Gait gait{};
    Springs sway{};
    Vector3 last_pos{};
    Vector3 prev_velocity{};
    double clock = 0.0;
};

Legs walker_legs(Vector3 size, int32_t leg_count);

WalkerRig _init_walker(const RigInput& unit, const Legs& legs);

/// Gives the body's pose, and replaces `out` with three transforms per leg.
Transform3D _update_walker(WalkerRig& rig, const RigInput& unit, const Legs& legs, RigTransforms& out);

} // namespace rts
