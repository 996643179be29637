#pragma once

#include "draw/rigs/rig.h"
#include "draw/rigs/spring.h"

namespace rts {

/// The suspension of a tracked vehicle.
struct HullRig {
    Springs springs{};
    Vector3 prev_velocity{};
    double prev_yaw = 0.0;
    double travelled = 0.0;
    double last_shot_age = 100.0;
};

/// Gives the hull's pose. `aim` is the turret's yaw relative to the hull.
Transform3D _update_hull(HullRig& rig, const RigInput& unit, double yaw, double shot_age, double aim);

} // namespace rts
