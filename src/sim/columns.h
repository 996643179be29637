#pragma once

// The simulation's columns. Each is named once, here: its member, pointer refresh, property, `put`,
// snapshot entry, restore and reset all follow from its line, in the order of these tables.

#include "binding/column.h"

namespace rts {

inline constexpr int32_t MAX_ENTITIES = 8192;
inline constexpr int32_t MAX_SHOTS = 4096;

/// For the simulation and the drawer alike. The build matrix grows with the square of this.
inline constexpr int32_t MAX_DEFINITIONS = 8192;

/// Stands for no entity, or no projectile slot.
inline constexpr int32_t NONE = -1;

enum OrderState : int32_t {
    ORDER_IDLE,
    ORDER_MOVE,
    ORDER_BUILD,
    ORDER_ATTACK_MOVE,
    ORDER_ATTACK,
    ORDER_REPAIR
};

// clang-format off
#define RTS_ENTITY_COLUMNS(X) \
    X(uint8_t, alive) \
    X(uint8_t, scan_dir)            /* An idle turret sweeps toward larger angles. */ \
    X(uint8_t, barrel)              /* The barrel, or squad member, that fires next. */ \
    X(uint8_t, hold)                /* Keeps to order_pos while idle. */ \
    X(uint8_t, hold_face)           /* Turns to hold_yaw while holding. */ \
    X(uint8_t, build_started)       /* Until then a site can be neither targeted nor hurt. */ \
    X(uint8_t, blocked_shot)        /* The last line-of-fire test failed. */ \
    X(uint8_t, radar_jammed) \
    X(uint8_t, _pursuit_walk_clear) /* Cached: the straight walk to the attack target is clear. */ \
    X(uint8_t, crowded)             /* Was pushed by neighbours in the last step. */ \
    X(int32_t, def_id) \
    X(int32_t, team) \
    X(int32_t, state)               /* An OrderState. */ \
    X(int32_t, build_target) \
    X(int32_t, attack_target) \
    X(int32_t, forced_target)       /* Ordered by the player; overrides the target search. */ \
    X(int32_t, path_index)          /* The next waypoint of the entry in `paths`. */ \
    X(int32_t, _assist_count)       /* Builders at work on this site in this tick. */ \
    X(int32_t, _claim_count)        /* Builders assigned to it, in range or not. */ \
    X(int32_t, upgrades)            /* The structure that this site will replace. */ \
    X(int32_t, _pursuit_walk_tick)  /* When _pursuit_walk_clear goes stale; -1 before the first test. */ \
    X(float, yaw) \
    X(float, prev_yaw) \
    X(float, prev_aim_yaw) \
    X(float, aim_yaw) \
    X(float, scan_yaw) \
    X(float, scan_wait) \
    X(float, since_shot) \
    X(float, gait)                  /* Walk phase, 0 to 2 pi. */ \
    X(float, track_accum)           /* Distance since the last track mark. */ \
    X(float, health) \
    X(float, progress)              /* Complete from 1 on. */ \
    X(float, reload_timer) \
    X(float, retarget_timer) \
    X(float, stuck_timer) \
    X(float, avoid_turn)            /* Radians by which to steer around an obstacle. */ \
    X(float, pursuit_cooldown) \
    X(float, hold_yaw) \
    X(float, _desired_rate)         /* Share of its target that a builder adds per second. */ \
    X(float, abandoned_for) \
    X(float, since_hit)             /* Seconds since the last heavy hit. */ \
    X(float, spin)                  /* Spin-up of a rotary weapon, 0 to 1. */ \
    X(float, shield_hp)             /* While negative: the seconds that the reboot still takes. */ \
    X(float, shield_flash) \
    X(float, flee_timer) \
    X(float, climb_speed) \
    X(float, air_ground)            /* The height that an aircraft measures its altitude from. */ \
    X(Vector3, pos) \
    X(Vector3, prev_pos) \
    X(Vector3, velocity) \
    X(Vector3, guard_pos)           /* Where a unit returns to after a chase. */ \
    X(Vector3, order_pos)

#define RTS_SHOT_COLUMNS(X) \
    X(uint8_t, shot_alive) \
    X(uint8_t, shot_guided) \
    X(uint8_t, shot_tracer) \
    X(uint8_t, shot_laser) \
    X(int32_t, shot_team) \
    X(int32_t, shot_target) \
    X(float, shot_damage) \
    X(float, shot_impulse) \
    X(float, shot_life) \
    X(float, shot_gravity) \
    X(float, shot_splash) \
    X(Vector3, shot_pos) \
    X(Vector3, shot_prev) \
    X(Vector3, shot_vel) \
    X(Vector3, shot_origin)

#define RTS_SCALAR_DEFINITION_COLUMNS(X) \
    X(uint8_t, _d_is_building) \
    X(uint8_t, _d_omni)             /* Its radar cannot be jammed. */ \
    X(uint8_t, _d_laser)            /* The tier of a laser; 0 for other weapons. */ \
    X(uint8_t, _d_tracks) \
    X(uint8_t, _d_has_turret) \
    X(uint8_t, _d_ballistic) \
    X(uint8_t, _d_gun_elevates) \
    X(uint8_t, _d_flees) \
    X(uint8_t, _d_air)              /* Also the crowd layer. Never set for a building. */ \
    X(uint8_t, _d_anti_air) \
    X(uint8_t, _d_ground_attack) \
    X(uint8_t, _d_dive) \
    X(uint8_t, _d_guided) \
    X(uint8_t, _d_stand_off) \
    X(uint8_t, _d_squad) \
    X(int32_t, _d_kind) \
    X(int32_t, _d_barrels) \
    X(int32_t, _d_footprint)        /* Width in structure cells. */ \
    X(int32_t, _d_tier) \
    X(float, _d_speed) \
    X(float, _d_radius) \
    X(float, _d_gun_bore)           /* From the trunnion to the muzzle. */ \
    X(float, _d_gun_rest) \
    X(float, _d_gun_trunnion_y) \
    X(float, _d_gun_trunnion_z) \
    X(float, _d_health) \
    X(float, _d_build_power) \
    X(float, _d_build_range) \
    X(float, _d_metal_cost) \
    X(float, _d_energy_cost) \
    X(float, _d_build_time) \
    X(float, _d_build_rate) \
    X(float, _d_metal_income) \
    X(float, _d_energy_income) \
    X(float, _d_energy_upkeep) \
    X(float, _d_metal_storage) \
    X(float, _d_energy_storage) \
    X(float, _d_damage) \
    X(float, _d_range) \
    X(float, _d_reload) \
    X(float, _d_radar) \
    X(float, _d_jam) \
    X(float, _d_mass) \
    X(float, _d_acceleration) \
    X(float, _d_braking) \
    X(float, _d_turn_rate) \
    X(float, _d_pivot)              /* Cosine of the heading error beyond which it turns in place. */ \
    X(float, _d_projectile_speed) \
    X(float, _d_muzzle_height) \
    X(float, _d_muzzle_forward) \
    X(float, _d_impulse) \
    X(float, _d_recoil) \
    X(float, _d_spread) \
    X(float, _d_spin_up) \
    X(float, _d_turret_turn) \
    X(float, _d_aggro)              /* The reach within which it gives chase unasked. */ \
    X(float, _d_vision) \
    X(float, _d_shield_radius) \
    X(float, _d_shield_hp) \
    X(float, _d_shield_regen) \
    X(float, _d_splash) \
    X(float, _d_altitude) \
    X(float, _d_accuracy)

// Apart from the others because their properties come after those of the match state.
#define RTS_VECTOR_DEFINITION_COLUMNS(X) \
    X(Vector2, _d_barrel_spacing) \
    X(Vector3, _d_size)
// clang-format on

/// Entity and projectile columns never change length, so an id that was in range stays in range. A
/// definition can vanish under a rule, whenever script code calls `setup`; these columns therefore
/// answer zero for an index that is none.
template <typename T>
class DefinitionColumn : public Column<T> {
public:
    T operator[](int32_t definition) const { return this->get(definition); }
    void set(int32_t definition, T value) { Column<T>::operator[](definition) = value; }
};

struct SimColumns {
#define RTS_ENTITY_COLUMN(T, name) Column<T> name{MAX_ENTITIES};
#define RTS_SHOT_COLUMN(T, name) Column<T> name{MAX_SHOTS};
#define RTS_DEFINITION_COLUMN(T, name) DefinitionColumn<T> name;
    RTS_ENTITY_COLUMNS(RTS_ENTITY_COLUMN)
    RTS_SHOT_COLUMNS(RTS_SHOT_COLUMN)
    RTS_SCALAR_DEFINITION_COLUMNS(RTS_DEFINITION_COLUMN)
    RTS_VECTOR_DEFINITION_COLUMNS(RTS_DEFINITION_COLUMN)
#undef RTS_ENTITY_COLUMN
#undef RTS_SHOT_COLUMN
#undef RTS_DEFINITION_COLUMN

    /// Entry builder * definitions + target is 1 when the one may build the other. Not a property.
    DefinitionColumn<uint8_t> _d_builds;
};

// Each calls visit(name, pointer to member) for the columns of one table, in order.
#define RTS_VISIT_COLUMN(T, name) visit(#name, &SimColumns::name);
void for_each_entity_column(auto visit) {
    RTS_ENTITY_COLUMNS(RTS_VISIT_COLUMN)
}
void for_each_shot_column(auto visit) {
    RTS_SHOT_COLUMNS(RTS_VISIT_COLUMN)
}
void for_each_scalar_definition_column(auto visit) {
    RTS_SCALAR_DEFINITION_COLUMNS(RTS_VISIT_COLUMN)
}
void for_each_vector_definition_column(auto visit) {
    RTS_VECTOR_DEFINITION_COLUMNS(RTS_VISIT_COLUMN)
}
#undef RTS_VISIT_COLUMN

/// The columns that change during a match.
void for_each_slot_column(auto visit) {
    for_each_entity_column(visit);
    for_each_shot_column(visit);
}

void for_each_definition_column(auto visit) {
    for_each_scalar_definition_column(visit);
    for_each_vector_definition_column(visit);
}

} // namespace rts
