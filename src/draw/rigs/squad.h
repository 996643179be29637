#pragma once

#include "draw/rigs/rig.h"

#include <array>

namespace rts {

inline constexpr int32_t MAX_SQUAD_MEMBERS = 3;

/// Where the soldiers stand, in the unit's frame.
struct SquadSlots {
    std::array<Vector3, MAX_SQUAD_MEMBERS> offsets{};
    int32_t count = 0;
};

struct SquadMember {
    Vector3 pos{};
    Vector3 velocity{};
    Vector3 idle_offset{}; // From its slot, while the unit stands.
    double yaw = 0.0;
    double phase = 0.0;
    double yaw_offset = 0.0; // From the unit's heading, while the unit stands.
    double idle_timer = 0.0; // Until it wanders to another spot.
    double look_timer = 0.0; // Until it turns to the unit's heading.
};

/// Infantry: soldiers who follow their unit, and loiter around it when it stands.
struct SquadRig {
    std::array<SquadMember, MAX_SQUAD_MEMBERS> members{};
    int32_t count = MAX_SQUAD_MEMBERS;
    bool was_moving = true;
};

/// A soldier as part posing needs it.
struct SquadMemberPose {
    Transform3D frame; // Carries the model so that the soldier's slot lands where the soldier is.
    SinCos<float> phase;
    double speed_fraction;
};

SquadRig _init_squad(const RigInput& unit, const SquadSlots& slots);

/// Appends one pose per soldier.
void _update_squad(SquadRig& rig, const RigInput& unit, const SquadSlots& slots,
                   std::vector<SquadMemberPose>& out);

} // namespace rts
