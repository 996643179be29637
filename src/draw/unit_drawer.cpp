// The drawer's script interface and set-up.

#include "draw/unit_drawer.h"

#include "binding/class_db.h"

namespace rts {

void UnitDrawer::_bind_methods(ClassBinder<UnitDrawer>& bind) {
    bind.method("setup", &UnitDrawer::setup, {"tables", "constants", "definitions", "colors", "slots"});
    bind.method("set_sim", &UnitDrawer::set_sim, {"sim"});
    bind.method("set_parts", &UnitDrawer::set_parts, {"parts"});
    bind.method("set_team_colors", &UnitDrawer::set_team_colors, {"colors"});
    bind.method("begin_frame", &UnitDrawer::begin_frame, {"delta", "cache_active", "hidden", "team_player"});
    bind.method("draw", &UnitDrawer::draw,
                {"f", "volume_clock", "frame_delta", "team_player", "cache_active", "visible", "hidden",
                 "positions", "yaws", "fallers"});
    bind.method("note_shot", &UnitDrawer::note_shot, {"shooter", "tier"});
    bind.method("unit_color", &UnitDrawer::unit_color, {"id", "definition", "built"});
    bind.method("register_hit_reaction", &UnitDrawer::register_hit_reaction,
                {"id", "direction", "damage", "clock"});
    bind.method("has_hit_reaction", &UnitDrawer::has_hit_reaction, {"id"});
    bind.method("hit_reaction", &UnitDrawer::hit_reaction, {"id"});
    bind.method("barrel_heat", &UnitDrawer::barrel_heat, {"id"});
    bind.method("set_barrel_heat", &UnitDrawer::set_barrel_heat, {"id", "value"});
    bind.method("clear_barrel_heat", &UnitDrawer::clear_barrel_heat);
    bind.method("spin_angle", &UnitDrawer::spin_angle, {"id"});
    bind.method("has_hull", &UnitDrawer::has_hull, {"id"});
    bind.method("hull", &UnitDrawer::hull, {"id"});
    bind.method("has_air_pose", &UnitDrawer::has_air_pose, {"id"});
    bind.method("air_pose", &UnitDrawer::air_pose, {"id"});
    bind.method("has_walker_feet", &UnitDrawer::has_walker_feet, {"id"});
    bind.method("walker_feet", &UnitDrawer::walker_feet, {"id"});
    bind.method("has_squad_members", &UnitDrawer::has_squad_members, {"id"});
    bind.method("squad_member_pos", &UnitDrawer::squad_member_pos, {"id", "member"});
    bind.method("squad_member_yaw", &UnitDrawer::squad_member_yaw, {"id", "member"});
    bind.method("suspended_ids", &UnitDrawer::suspended_ids);
    bind.method("kick_suspension", &UnitDrawer::kick_suspension, {"id", "impulse"});
    bind.method("count_of", &UnitDrawer::count_of, {"definition"});
    bind.method("has_gun_elevation", &UnitDrawer::has_gun_elevation, {"id"});
    bind.method("gun_elevation", &UnitDrawer::gun_elevation, {"id"});
    bind.method("gun_mouth", &UnitDrawer::gun_mouth, {"id"});
    bind.method("gun_direction", &UnitDrawer::gun_direction, {"id"});
    bind.method("arm_tools", &UnitDrawer::arm_tools, {"id"});
}

/// Leaves the units' animation state as it is. Tables past a limit are refused whole.
void UnitDrawer::setup(const Dictionary& tables, const Dictionary& constants, const Array& definitions,
                       const Array& colors, const Array& slots) {
    if (!within_limit(definitions.size(), MAX_DEFINITIONS, "definitions", CLASS_NAME, "setup") ||
        !PartBuffers::allows(tables.read<PackedInt32Array>("part_def").size(), "parts", CLASS_NAME, "setup"))
        return;
    const std::vector<PackedInt32Array> listed =
        listed_parts(tables, definitions.size(), PartBuffers::MAX_COUNT);
    int64_t listings = 0;
    for (const PackedInt32Array& parts : listed)
        listings += parts.size();
    if (!PartBuffers::allows(listings, "listed parts", CLASS_NAME, "setup"))
        return;
    // All is read before anything is replaced, so that a setup which runs out of memory changes nothing, and
    // no frame finds fewer counts than definitions.
    DrawTables read(tables, constants, definitions, listed);
    std::vector<Color> team_colors = colors.to_vector<Color>();
    _instance_counts.resize(read.definitions.size());
    _tables = std::move(read);
    _team_colors = std::move(team_colors);

    _squad_slot_offsets.count = static_cast<int32_t>(std::min<int64_t>(slots.size(), MAX_SQUAD_MEMBERS));
    for (int32_t i = 0; i < _squad_slot_offsets.count; ++i)
        _squad_slot_offsets.offsets[i] = slots[i].to<Vector3>();
}

void UnitDrawer::set_sim(const Object& sim) {
    _sim = Ref<SimNative>(sim);
}

void UnitDrawer::set_parts(const Ref<PartBuffers>& parts) {
    _parts = parts;
}

void UnitDrawer::set_team_colors(const Array& colors) {
    _team_colors = colors.to_vector<Color>();
}

} // namespace rts
