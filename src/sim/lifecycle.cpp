// Entities entering and leaving their slots.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr float LONG_AGO = 100.0f;
constexpr float SITE_HEALTH = 1.0f;
constexpr float STARTING_SHIELD_SHARE = 0.25f;
constexpr double FIRST_SCAN_MIN_WAIT = 1.0;
constexpr double FIRST_SCAN_MAX_WAIT = 4.0;

/// First target searches are spread over sixteen starting times, by slot.
constexpr int32_t RETARGET_GROUPS = 16;
constexpr float RETARGET_STAGGER = 0.03125f;

constexpr int32_t DEATH_VISION_TICKS = 45;

/// Units leaving the factory of a reused slot that are searched for one by one. More, or one whose key cannot
/// be erased, and the whole list is read once.
constexpr int32_t FEW_DEPARTURES = 8;

} // namespace

/// The slot freed last, else a new one. A free-list entry that is no slot is used up for nothing.
int32_t SimNative::_take_slot(PackedInt32Array& free_slots, int32_t& high_water, int32_t capacity) {
    if (free_slots.is_empty())
        return high_water < capacity ? high_water++ : NONE;
    const int32_t slot = free_slots.pop_back();
    return in_range(slot, capacity) ? slot : NONE;
}

int32_t SimNative::spawn(int32_t definition, int32_t on_team, Vector3 at, bool complete) {
    return _spawn(definition, on_team, at, complete).id;
}

SimNative::Handle SimNative::_spawn(int32_t definition, int32_t on_team, Vector3 at, bool complete) {
    if (!_is_definition(definition)) {
        refuse("Sim", "spawn", "one of the " + std::to_string(_def_count) + " definitions", definition);
        return {};
    }
    if (&terrain() == &_open_ground && !std::exchange(_warned_of_no_terrain, true))
        push_warning("Sim: no terrain linked, using flat open ground.");
    // Room in the grids, and for the units that a building evicts, comes first, so that a spawn which runs
    // out of memory leaves nothing half made.
    _fine_grid.make_room_for_one();
    _coarse_grid.make_room_for_one();
    if (_d_is_building[definition] == 1)
        reserve_at_least(_cell_hits, _coarse_grid.size());
    const bool reused = !_free_slots.is_empty();
    const int32_t id = _alloc_slot();
    if (id == NONE) {
        // Factories ask again every tick, so a full table is reported once, until a slot comes free.
        if (std::exchange(_full_table_reported_in, _epoch) != _epoch)
            push_warning("Sim: entity limit reached, spawn ignored.");
        return {};
    }
    _full_table_reported_in.reset();
    // A snapshot may have kept plans for a free slot, which are no one's. Letting go of them, and of the
    // units leaving the slot's factory, may run script code that resets or restores the match.
    const uint32_t epoch = _epoch;
    build_queue.erase(id);
    _after_script();
    if (reused && epoch == _epoch)
        _end_references_to(id);
    if (epoch != _epoch)
        return {};

    ++_spawn_serial[id];
    const Handle entity = _handle(id);
    // Counted as it comes alive, so that the terrain script that stamps it finds the two agreeing.
    alive[id] = 1;
    ++entity_count;
    def_id[id] = definition;
    team[id] = on_team;
    _pursuit_walk_tick[id] = -1;
    _pursuit_walk_clear[id] = 0;
    team_present.set(on_team, 1);
    pos[id] = terrain().ground_at(at);
    // The terrain script that stamps a building finds it whole, and may search around it, where the grids
    // may still list the slot's last entity. What the script writes into it gives way to its starting values.
    _set_starting_values(id, definition, complete);
    _changed(id);

    if (_is_building(id)) {
        _stamp(id);
        if (!_survives(entity))
            return {};
        _evict_units(id, pos[id], _d_radius[definition]);
        _set_starting_values(id, definition, complete);
    }
    _note_crowd_radius(definition);
    _grid_insert(id);
    // After the stamp, whose script may draw first.
    scan_wait[id] = rng.randf_range(FIRST_SCAN_MIN_WAIT, FIRST_SCAN_MAX_WAIT);
    _emit(complete ? "entity_completed" : "construction_started", id);
    return entity;
}

/// Whoever has not yet noticed that the slot's last entity died must not take the next one for it.
void SimNative::_end_references_to(int32_t slot) {
    for (int32_t id = 0; id < _high_water; ++id) {
        if (!alive[id])
            continue;
        if (forced_target[id] == slot)
            _drop_forced_target(id);
        if (attack_target[id] == slot)
            attack_target[id] = NONE;
        if (build_target[id] == slot)
            _release_builder(id);
    }
    for (int32_t shot = 0; shot < _shot_high_water; ++shot) {
        if (shot_target[shot] == slot)
            shot_target[shot] = NONE;
    }
    // A reuse should not copy a long list for the few units that leave the slot, if any, but each search
    // starts from the front. A null key that holds the slot is found as null too. Letting go of a key may
    // run script code, which may reset or restore the match.
    const uint32_t epoch = _epoch;
    for (int32_t found = 0;; ++found) {
        Variant unit = rolling_out.find_key(int64_t{slot});
        if (unit.is_null() && read_index(rolling_out.get(unit)) != slot)
            return;
        if (found == FEW_DEPARTURES || !rolling_out.erase(unit))
            break;
        unit = {};
        if (epoch != _epoch)
            return;
    }
    const Array units = rolling_out.keys();
    const Array factories = rolling_out.values();
    for (int64_t i = 0; const Variant* factory = factories.peek(i); ++i) {
        if (read_index(*factory) == slot)
            rolling_out.erase(units[i]);
    }
}

/// Leaves radar_jammed, crowded, path_index, _assist_count, _claim_count and hold_yaw as they were, and
/// scan_wait to the spawn, which draws it.
void SimNative::_set_starting_values(int32_t id, int32_t definition, bool complete) {
    build_started[id] = complete;
    progress[id] = complete ? 1.0f : 0.0f;
    health[id] = complete ? _d_health[definition] : SITE_HEALTH;
    shield_hp[id] = STARTING_SHIELD_SHARE * _d_shield_hp[definition];
    shield_flash[id] = abandoned_for[id] = _desired_rate[id] = 0.0f;

    state[id] = ORDER_IDLE;
    hold[id] = hold_face[id] = 0;
    build_target[id] = attack_target[id] = forced_target[id] = upgrades[id] = NONE;

    prev_pos[id] = guard_pos[id] = order_pos[id] = pos[id];
    air_ground[id] = pos[id].y;
    velocity[id] = {};
    yaw[id] = prev_yaw[id] = climb_speed[id] = gait[id] = track_accum[id] = 0.0f;
    stuck_timer[id] = avoid_turn[id] = pursuit_cooldown[id] = flee_timer[id] = 0.0f;

    scan_dir[id] = barrel[id] = blocked_shot[id] = 0;
    aim_yaw[id] = prev_aim_yaw[id] = scan_yaw[id] = reload_timer[id] = spin[id] = 0.0f;
    since_shot[id] = since_hit[id] = LONG_AGO;
    retarget_timer[id] = static_cast<float>(id % RETARGET_GROUPS) * RETARGET_STAGGER;
}

void SimNative::destroy(int32_t id) {
    if (alive.get(id) == 0)
        return;
    const bool finished = progress[id] >= 1.0f;
    alive[id] = 0;
    --entity_count;

    // The stamp and the records of the entity go through script code, which may reset or restore the match.
    const uint32_t epoch = _epoch;
    if (finished)
        _leave_death_vision(id);
    if (_is_building(id) && epoch == _epoch)
        _remove_footprint(id);
    for (Dictionary* records :
         {&production_queue, &production_repeat, &rally_point, &rolling_out, &paths, &build_queue}) {
        if (epoch == _epoch)
            records->erase(id);
    }
    if (epoch != _epoch)
        return;
    std::ranges::replace(upgrades.elements().first(_high_water), id, NONE);
    _free_slots.push_back(id);
    _emit("entity_died", id);
}

/// The oldest record gives way last, since letting go of it may run script code.
void SimNative::_leave_death_vision(int32_t id) {
    const int64_t expiry = int64_t{match_ticks} + DEATH_VISION_TICKS;
    _death_vision.append(DeathVisionRecord{team[id], pos[id], _d_vision[def_id[id]], expiry}.to_array());
    if (_death_vision.size() > MAX_DEATH_VISION)
        _death_vision.remove_at(0);
}

/// Footprints can share cells, as an upgrade and its predecessor do, so each cleared cell is stamped
/// again by the first building that still covers it.
void SimNative::_remove_footprint(int32_t building) {
    const Footprint cleared{pos[building], _radius_of(building)};
    _set_structure(cleared.centre, cleared.radius, false);
    std::vector<Vector2i> bare;
    cleared.for_each_cell([&](Vector2i cell) { bare.push_back(cell); });

    for (int32_t id = 0; id < _high_water && !bare.empty(); ++id) {
        if (!_is_live(id) || !_is_building(id))
            continue;
        const Footprint other{pos[id], _radius_of(id)};
        if (other.overlaps(cleared) &&
            std::erase_if(bare, [&](Vector2i cell) { return other.covers(cell); }) > 0)
            _stamp(id);
    }
}

void SimNative::kill(int32_t id) {
    if (!is_alive(id))
        return;
    if (build_started[id] && _is_live(id))
        _damage(id, health[id] + 1.0, {}, NONE);
    else
        destroy(id);
}

} // namespace rts
