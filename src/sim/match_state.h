#pragma once

// The script-visible state of a match that is not a column. As with the columns, one line gives a
// member its property, its place in snapshots and its fate in a reset.

#include "binding/array.h"
#include "binding/packed_array.h"

namespace rts {

/// How many teams a match starts with, and how many have fog and radar.
inline constexpr int32_t TEAM_COUNT = 2;

/// Units crowd each other on the ground or in the air.
inline constexpr int32_t LAYER_COUNT = 2;

/// What eliminates a team. In any other mode nothing does.
enum MatchMode : int32_t { MODE_COMMANDER, MODE_ANNIHILATION };

enum MemberTraits : uint32_t {
    KEPT = 0,        // Neither snapshots nor resets touch it.
    SAVED = 1 << 0,  // Travels in snapshots.
    RESET = 1 << 1,  // A reset makes it empty, zero or false.
    ZEROED = 1 << 2, // A reset zeroes its entries.
    EVENTS = 1 << 3, // Scripts drain it; a restore empties it.
};

// Type, name, traits, first value. Scripts can store anything in the containers.
// clang-format off
#define RTS_MATCH_MEMBERS(X) \
    X(Dictionary, paths, SAVED | RESET, {})             /* id: PackedVector3Array of waypoints */ \
    X(Dictionary, production_queue, SAVED | RESET, {})  /* factory: Array of definitions */ \
    X(Dictionary, production_repeat, SAVED | RESET, {}) /* factory: true */ \
    X(Array, _death_vision, SAVED | RESET, {})          /* DeathVisionRecord */ \
    X(Dictionary, rally_point, SAVED | RESET, {})       /* factory: Vector3 */ \
    X(Dictionary, rolling_out, SAVED | RESET, {})       /* unit: the factory it is leaving */ \
    X(Dictionary, build_queue, SAVED | RESET, {})       /* builder: Array of BuildJob */ \
    X(Array, muzzle_events, EVENTS | RESET, {}) \
    X(Array, impact_events, EVENTS | RESET, {}) \
    X(Array, hit_reaction_events, EVENTS | RESET, {}) \
    X(Array, death_events, EVENTS | RESET, {}) \
    X(Array, track_events, EVENTS | RESET, {}) \
    X(Array, structure_wrecks, SAVED | RESET, {}) \
    X(int32_t, _next_wreck_id, SAVED | RESET, 0) \
    X(PackedInt32Array, team_faction, SAVED, PackedInt32Array::filled(TEAM_COUNT)) \
    X(int32_t, match_mode, SAVED, MODE_COMMANDER) \
    X(int32_t, match_ticks, SAVED | RESET, 0) \
    X(PackedByteArray, team_present, SAVED | ZEROED, PackedByteArray::filled(TEAM_COUNT)) \
    X(PackedByteArray, eliminated, SAVED | ZEROED, PackedByteArray::filled(TEAM_COUNT)) \
    X(PackedInt32Array, _collapse_cursor, SAVED | ZEROED, PackedInt32Array::filled(TEAM_COUNT)) \
    X(int32_t, _tracer_counter, SAVED | RESET, 0) \
    X(PackedInt32Array, _free_shots, SAVED | RESET, {}) \
    X(int32_t, _shot_high_water, SAVED | RESET, 0)      /* Always within 0..MAX_SHOTS. */ \
    X(int32_t, entity_count, SAVED | RESET, 0) \
    X(PackedInt32Array, _free_slots, SAVED | RESET, {}) \
    X(int32_t, _high_water, SAVED | RESET, 0)           /* Always within 0..MAX_ENTITIES. */ \
    X(int32_t, _repaths_this_tick, SAVED | RESET, 0) \
    X(double, _max_crowd_radius, KEPT, 0.0)             /* Of any definition that is no building. */ \
    X(PackedFloat32Array, _live_crowd_radius, KEPT, PackedFloat32Array::filled(LAYER_COUNT)) \
    X(bool, live_crowd_bound_enabled, KEPT, true) \
    X(bool, builders_split, RESET, false) \
    X(int32_t, _open_margin, KEPT, 0)                   /* The widest ground clearance, in cells. */ \
    X(Array, visibility, SAVED, {})                     /* Per team, a VisionState per cell; empty without fog. */ \
    X(int32_t, vision_version, SAVED, 0) \
    X(PackedByteArray, _cell_level, SAVED, {})          /* The highest level under each vision cell. */ \
    X(int32_t, _vision_countdown, SAVED | RESET, 0) \
    X(Array, radar_seen, SAVED | RESET, {})             /* Per team, a byte per entity. */ \
    X(PackedInt32Array, _active_shields, SAVED | RESET, {})
// clang-format on

struct MatchState {
#define RTS_MEMBER(Type, name, traits, initial) Type name = initial;
    RTS_MATCH_MEMBERS(RTS_MEMBER)
#undef RTS_MEMBER
};

/// Calls visit(name, pointer to member), in order, for the members that have all the wanted traits.
template <uint32_t WANTED = 0>
void for_each_member(auto visit) {
#define RTS_MEMBER(Type, name, traits, initial)                                                              \
    if constexpr (((traits)&WANTED) == WANTED)                                                               \
        visit(#name, &MatchState::name);
    RTS_MATCH_MEMBERS(RTS_MEMBER)
#undef RTS_MEMBER
}

} // namespace rts
