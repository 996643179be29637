// What the scripts can read back after a frame, to place their own effects.

#include "draw/unit_drawer.h"

namespace rts {

// A unit without a current reaction gives an empty dictionary, so a script has to look for the
// keys before it reads them.
Dictionary UnitDrawer::hit_reaction(int32_t id) const {
    Dictionary record;
    if (_hit_reactions.has(id)) {
        const HitReaction& reaction = _hit_reactions.current(id);
        record.set("time", reaction.time);
        record.set("direction", reaction.direction);
        record.set("power", reaction.power);
    }
    return record;
}

PackedVector3Array UnitDrawer::walker_feet(int32_t id) const {
    if (_walker_rigs.has(id)) {
        const WalkerRig& rig = _walker_rigs.current(id);
        // Only the first leg_count entries belong to this walker; a creature below uses its whole
        // array, because its leg count is fixed.
        return PackedVector3Array(std::span(rig.feet).first(rig.leg_count));
    }
    return _creature_rigs.has(id) ? PackedVector3Array(_creature_rigs.current(id).feet)
                                  : PackedVector3Array();
}

SquadMember UnitDrawer::_squad_member(int32_t id, int32_t member) const {
    // The member index is checked before it reaches the array, and one out of range gives a
    // default member.
    return in_range(member, MAX_SQUAD_MEMBERS) ? _squad_rigs.last(id).members[member] : SquadMember{};
}

PackedInt32Array UnitDrawer::suspended_ids() const {
    std::vector<int32_t> ids;
    for (int32_t id = 0; id < MAX_ENTITIES; ++id) {
        if (_hull_rigs.has(id))
            ids.push_back(id);
    }
    return PackedInt32Array(ids);
}

int32_t UnitDrawer::count_of(int32_t definition) const {
    // The definition is checked first, because it is then used as an index; an unknown one counts
    // as 0.
    return _definition(definition) ? _instance_counts[definition] : 0;
}

/// The simulation, provided that the unit lives and its gun has been drawn.
const SimNative* UnitDrawer::_sim_showing_gun(int32_t id) const {
    const SimNative* sim = _sim.get();
    return sim && sim->is_alive(id) && _gun_elevation.has(id) ? sim : nullptr;
}

/// From the simulation's current position and aim, not the interpolated ones.
Vector3 UnitDrawer::gun_mouth(int32_t id) const {
    const SimNative* sim = _sim_showing_gun(id);
    if (!sim)
        return {};
    const int32_t def = sim->def_id[id];
    const Vector3 trunnion(0.0f, sim->_d_gun_trunnion_y[def], sim->_d_gun_trunnion_z[def]);
    // The trunnion turns with the aim's yaw alone, since it is the pivot of the elevation. Only
    // the bore's length is laid along the elevated direction.
    return sim->pos[id] + rotation_y(sim->aim_yaw[id]) * trunnion + gun_direction(id) * sim->_d_gun_bore[def];
}

Vector3 UnitDrawer::gun_direction(int32_t id) const {
    const SimNative* sim = _sim_showing_gun(id);
    // Without a gun to show, the answer is straight ahead at yaw 0 and level.
    if (!sim)
        return {0.0f, 0.0f, 1.0f};
    // The vector has length 1, which lets gun_mouth scale it by the bore. An elevation of 0 gives
    // (0, 0, 1) before the yaw is applied.
    const auto [sin, cos] = sin_cos(gun_elevation(id));
    return rotation_y(sim->aim_yaw[id]) * Vector3(0.0f, sin, cos);
}

PackedVector3Array UnitDrawer::arm_tools(int32_t id) const {
    const ArmTools& tools = _arm_tools.current(id);
    return PackedVector3Array(std::span(tools.points).first(tools.count));
}

} // namespace rts
