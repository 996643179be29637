// SimNative as scripts see it. The order of registration is part of the interface.

#include "sim/sim_native.h"

#include "binding/class_db.h"

namespace rts {

// Publishes SimNative to scripts in three steps: signals, then properties, then methods. Each
// method entry ties a script name to a member function and names its arguments, and a second brace
// list gives defaults for the last of them. Where on_failure is chained, it sets what the script
// receives from a call that fails. A few of the signals and methods can be followed into the
// spawning, destruction and wreck code, where script handlers may run in the middle of an
// operation.
void SimNative::_bind_methods(ClassBinder<SimNative>& bind) {
    // A spawn emits this or construction_started as its last step, chosen by its complete
    // argument, when the entity already stands in the grids.
    bind.signal("entity_completed", {"id"});
    bind.signal("entity_repaired", {"id"});
    bind.signal("unit_produced", {"unit", "factory"});
    bind.signal("construction_started", {"id"});
    // Emitted at the end of destroy, when the slot is already on the free list. A handler that
    // spawns at once can therefore be given the same id back.
    bind.signal("entity_died", {"id"});
    bind.signal("team_eliminated", {"team_id"});
    // Carries the id that _leave_wreck gave out, not a list index. The wreck is still in
    // structure_wrecks while handlers run and is removed afterwards.
    bind.signal("wreck_cleared", {"wreck_id"});

    _bind_properties(bind);

    bind.method("setup", &SimNative::setup, {"defs", "constants"});
    bind.method("set_profiler", &SimNative::set_profiler, {"enabled", "begin", "step"});
    // A handler may call this, or restore, in the middle of a spawn, a destroy or a wreck
    // clearing. Those compare _epoch after script code has run and stop once it differs.
    bind.method("reset", &SimNative::reset);
    bind.method("_prepare_vision", &SimNative::_prepare_vision);
    bind.method("_update_vision", &SimNative::_update_vision);
    bind.method("set_factions", &SimNative::set_factions, {"factions"});
    bind.method("faction_of", &SimNative::faction_of, {"team_id"});
    bind.method("faction_def", &SimNative::faction_def, {"team_id", "definition"}).on_failure(NONE);
    bind.method("vision_cell", &SimNative::vision_cell, {"world"});
    bind.method("is_visible_to", &SimNative::is_visible_to, {"for_team", "world"});
    bind.method("is_explored_by", &SimNative::is_explored_by, {"for_team", "world"});
    bind.method("is_powered", &SimNative::is_powered, {"for_team"});
    bind.method("is_radar_contact", &SimNative::is_radar_contact, {"for_team", "id"});
    bind.method("is_air", &SimNative::is_air, {"id"});
    bind.method("can_engage", &SimNative::can_engage, {"shooter", "target"});
    bind.method("can_target", &SimNative::can_target, {"for_team", "id"});
    // The id is a slot, and the one freed last is reused first: after 3 and then 7 are freed, the
    // next spawn gets 7. NONE also comes back for an unknown definition, a full table, or an
    // entity that did not survive its own stamping.
    bind.method("spawn", &SimNative::spawn, {"definition", "on_team", "at", "complete"}, {true})
        .on_failure(NONE);
    bind.method("destroy", &SimNative::destroy, {"id"});
    // A started, live entity takes its health plus one as damage, so 250 health means 251. Others
    // that are alive go straight to destroy.
    bind.method("kill", &SimNative::kill, {"id"});
    bind.method("is_alive", &SimNative::is_alive, {"id"});
    bind.method("is_complete", &SimNative::is_complete, {"id"});
    // The four defaults fill the last four names, so only ids and destination are required. The
    // preview below needs facing as well.
    bind.method("order_move", &SimNative::order_move,
                {"ids", "destination", "attack_move", "facing", "spread", "ring"},
                {false, Vector3(), 1.0, 0});
    bind.unmarked("formation_preview", &SimNative::formation_preview,
                  {"ids", "destination", "facing", "spread", "ring"}, {1.0, 0});
    // The result is a place, so NONE cannot mark failure, and a zero vector could be a real slot.
    // Infinity cannot be mistaken for one.
    bind.unmarked("formation_join_slot", &SimNative::formation_join_slot,
                  {"ids", "newcomer", "destination", "facing", "spread"}, {1.0})
        .on_failure(Vector3(INF, INF, INF));
    bind.unmarked("formation_class", &SimNative::formation_class, {"id"});
    bind.method("order_attack", &SimNative::order_attack, {"ids", "target"});
    bind.method("order_assist", &SimNative::order_assist, {"ids", "target"});
    bind.method("can_repair", &SimNative::can_repair, {"builder", "target"});
    bind.method("apply_command", &SimNative::apply_command, {"command", "for_team"});
    bind.method("valid_command", &SimNative::valid_command, {"command"});
    // Slots are reused, so an id alone may come to mean a later entity. _spawn raises the slot's
    // serial each time it fills it, which tells the two apart.
    bind.method("spawn_serial", &SimNative::spawn_serial, {"id"});
    bind.unmarked("snapshot", &SimNative::snapshot);
    bind.method("restore", &SimNative::restore, {"bytes"});
    bind.method("checksum", &SimNative::checksum);
    // The single default belongs to split, so queued must be passed here, though order_build lets
    // it be left out.
    bind.method("order_build_line", &SimNative::order_build_line,
                {"ids", "definition", "points", "queued", "split"}, {-1});
    bind.method("order_build", &SimNative::order_build, {"ids", "definition", "at", "queued"}, {false})
        .on_failure(NONE);
    bind.method("build_now", &SimNative::build_now, {"ids", "definition", "at"}).on_failure(NONE);
    bind.unmarked("planned_jobs", &SimNative::planned_jobs, {"for_team"});
    bind.method("can_build", &SimNative::can_build, {"builder", "definition"});
    bind.method("build_seconds", &SimNative::build_seconds, {"builder", "definition"});
    // Destroying a factory erases its queue, repeat flag and rally point, so the next entity in
    // that slot does not inherit them.
    bind.method("queue_unit", &SimNative::queue_unit, {"factory", "definition"});
    bind.method("set_production_repeat", &SimNative::set_production_repeat, {"factory", "enabled"});
    bind.method("clear_queue", &SimNative::clear_queue, {"factory"});
    bind.method("cancel_queued", &SimNative::cancel_queued, {"factory", "index"});
    bind.unmarked("snap_to_grid", &SimNative::snap_to_grid, {"definition", "at"});
    bind.method("is_placement_clear", &SimNative::is_placement_clear, {"definition", "at", "by_team"}, {-1});
    bind.method("upgrade_target", &SimNative::upgrade_target, {"definition", "at", "by_team"})
        .on_failure(NONE);
    bind.method("placement_problem", &SimNative::placement_problem, {"definition", "at", "by_team"}, {-1})
        .on_failure(PLACEMENT_NOT_CHECKED);
    bind.method("tick", &SimNative::tick, {"delta"});
    bind.unmarked("rally_of", &SimNative::rally_of, {"factory"});
    bind.unmarked("_factory_bay", &SimNative::_factory_bay, {"factory"});
    bind.unmarked("factory_exit", &SimNative::factory_exit, {"factory"});
    // A second name for the same function as the line above. Scripts may call either, so both must
    // stay.
    bind.unmarked("_factory_exit", &SimNative::factory_exit, {"factory"});
    bind.method("is_working", &SimNative::is_working, {"id"});
    bind.method("shield_radius_of", &SimNative::shield_radius_of, {"id"});
    bind.method("shield_fraction", &SimNative::shield_fraction, {"id"});
    bind.method("slot_count", &SimNative::slot_count);
    bind.method("get_economy", &SimNative::get_economy, {"for_team"});
    bind.method("pick_entity", &SimNative::pick_entity, {"at", "reach", "for_team"}, {-1}).on_failure(NONE);
    bind.method("def_radius", &SimNative::def_radius, {"definition"});
    bind.method("max_health_of", &SimNative::max_health_of, {"id"});
    bind.method("_query_fine", &SimNative::_query_fine, {"p", "reach"});
    bind.method("_query_coarse", &SimNative::_query_coarse, {"p", "reach"});
    bind.method("_rebuild_hashes", &SimNative::_rebuild_hashes);
    bind.method("_apply_movement", &SimNative::_apply_movement, {"delta"});
    bind.method("_apply_factories", &SimNative::_apply_factories);
    // Takes delta off each readable wreck's 300 seconds, so steps of 0.5 use it up in 600 calls.
    // Expired wrecks are removed together after the walk, which keeps the gathered indexes valid,
    // and no wreck_cleared is emitted for them.
    bind.method("_age_wrecks", &SimNative::_age_wrecks, {"delta"});
    // The defaults cover only the two hit vectors and kinetic. A source must be given, and kill
    // passes NONE there.
    bind.method("_damage", &SimNative::_damage,
                {"victim", "amount", "impulse", "source", "hit_direction", "hit_position", "kinetic"},
                {Vector3(), Vector3(), false});
    bind.unmarked("_muzzle_of", &SimNative::_muzzle_of, {"id", "d"});
    bind.unmarked("_gun_elevation", &SimNative::_gun_elevation, {"id", "d"});
    bind.unmarked("_gun_facing", &SimNative::_gun_facing, {"id", "d"});
    bind.method("_fire", &SimNative::_fire, {"shooter", "d", "target"});
    bind.method("_impact", &SimNative::_impact, {"slot", "at", "victim"});
    bind.method("_retire_projectile", &SimNative::_retire_projectile, {"slot"});
    bind.method("_alloc_projectile", &SimNative::_alloc_projectile).on_failure(NONE);
    bind.method("_find_target", &SimNative::_find_target, {"id", "reach"}).on_failure(NONE);
    bind.method("_separation", &SimNative::_separation, {"id", "p", "radius", "idle"});
    bind.unmarked("_step_clear", &SimNative::_step_clear, {"from", "to", "radius"});
    bind.unmarked("_in_build_range", &SimNative::_in_build_range, {"builder", "target"});
    bind.method("_on_unit_finished", &SimNative::_on_unit_finished, {"unit", "builder"});
    bind.method("put", &SimNative::put, {"array", "index", "value"});
    bind.method("build_info", &SimNative::build_info);
}

} // namespace rts
