#pragma once

#include "draw/rigs/rig.h"

namespace rts {

/// The short, damped wobble of a vehicle or an aircraft that has been hit.
struct HitReaction {
    double time = 0.0;
    double power = 0.0;
    Vector3 direction{};

    /// A hit without a usable direction comes along the unit's facing.
    static HitReaction start(Vector3 direction, Vector3 facing, double damage, bool air, double clock);

    bool can_restart(double clock) const;
    bool has_ended(double clock) const;

    /// The pose of the unit with this id while it wobbles.
    Transform3D shake(Transform3D pose, int32_t id, bool air, double clock,
                      const TerrainNative& ground) const;
};

} // namespace rts
