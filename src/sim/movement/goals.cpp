// Where a unit wants to go in this tick, when it has arrived, and when it is getting nowhere.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr double WAYPOINT_REACHED = 2.0;
constexpr double CORNER_CUT_DISTANCE = 4.8;
constexpr double ARRIVAL_MARGIN = 0.5;
constexpr double HOLD_SLACK_RADII = 0.9;

constexpr double SETTLE_WITHIN_RADII = 6.0;
constexpr double PARKED_SPEED_SQUARED = 1.0;
constexpr double PARKED_OVERLAP = 0.9;
constexpr double MIN_WAY = 0.001;

constexpr double LEASH_PER_REACH = 1.6;
constexpr double FIRING_DISTANCE_SHARE = 0.85;
constexpr float PURSUIT_COOLDOWN = 1.5f;
constexpr int32_t WALK_TEST_INTERVAL = 6;

constexpr double MIN_PROGRESS_SHARE = 0.25;
constexpr double STUCK_SECONDS = 0.6;
constexpr float STUCK_TIMER_AFTER_REPATH = -1.5f;

} // namespace

/// May run the terrain script.
SimNative::Goal SimNative::_move_goal(int32_t id, int32_t def) {
    // Building comes before the order state. In range the builder has no goal and stands;
    // otherwise it follows its path, or heads straight for the site when there is none.
    if (const int32_t work = build_target[id]; _is_live(work))
        return _in_build_range(id, work) ? Goal() : _path_goal(id).value_or(pos[work]);

    switch (state[id]) {
    case ORDER_IDLE:
        return hold[id] == 1 ? _hold_goal(id, def) : Goal();
    case ORDER_MOVE:
        return _travel_goal(id, def);
    case ORDER_ATTACK_MOVE:
        return _is_live(attack_target[id]) ? _pursue_goal(id, def) : _travel_goal(id, def);
    case ORDER_ATTACK:
        return _pursue_goal(id, def);
    default:
        return {};
    }
}

SimNative::Goal SimNative::_hold_goal(int32_t id, int32_t def) {
    if (const Goal waypoint = _path_goal(id))
        return waypoint;
    if (pos[id].flat_distance_to(order_pos[id]) <= HOLD_SLACK_RADII * _d_radius[def])
        return {};
    // For a ground unit, crowded still holds the answer of its previous step, as _yield_to_crowd
    // runs after the goal is chosen. When parked units fill the place, the unit makes its present
    // position the one to hold, so it stops pushing against them.
    if (crowded[id] == 1 && _blocked_by_parked(id, def, order_pos[id])) {
        order_pos[id] = pos[id];
        return {};
    }
    return order_pos[id];
}

SimNative::Goal SimNative::_travel_goal(int32_t id, int32_t def) {
    // Arrival is not tested while waypoints remain, so a path that passes near the order position
    // is still followed to its end.
    if (const Goal waypoint = _path_goal(id))
        return waypoint;
    const double radius = _d_radius[def];
    const double distance = pos[id].flat_distance_to(order_pos[id]);
    // A unit of radius 1 arrives at 1.5 or nearer.
    if (distance <= radius + ARRIVAL_MARGIN) {
        state[id] = ORDER_IDLE;
        return {};
    }
    // The cheap tests come first, so the search through the neighbours runs only for a crowded
    // unit within six radii of its place. It then settles where it stands.
    if (crowded[id] == 1 && distance <= SETTLE_WITHIN_RADII * radius &&
        _blocked_by_parked(id, def, order_pos[id])) {
        state[id] = ORDER_IDLE;
        order_pos[id] = pos[id];
        return {};
    }
    return order_pos[id];
}

/// The first waypoint that is not yet passed. A path ends with its last one.
SimNative::Goal SimNative::_path_goal(int32_t id) {
    const Variant entry = paths.get(id);
    const PackedVector3Array* path = entry.peek<PackedVector3Array>();
    if (!path)
        return {};

    const std::span<const Vector3> waypoints = path->view();
    // Several waypoints can be passed in one tick, and a negative index starts at the first one.
    for (int32_t k = std::max(path_index[id], 0); k < std::ssize(waypoints); ++k) {
        const double distance = pos[id].flat_distance_to(waypoints[k]);
        // Within 2 a waypoint counts as reached. Within 4.8 it is skipped as well if the next one
        // can be walked to directly with the unit's clearance. The last has no successor, so it
        // must really be reached.
        const bool passed = distance <= WAYPOINT_REACHED ||
                            (distance <= CORNER_CUT_DISTANCE && k + 1 < std::ssize(waypoints) &&
                             terrain().has_clear_walk(pos[id], waypoints[k + 1], _clearance(def_id[id])));
        if (!passed) {
            path_index[id] = k;
            return waypoints[k];
        }
    }
    // Dropping the finished path lets the callers go on to their own final goal.
    _set_path(id, {});
    return {};
}

SimNative::Goal SimNative::_pursue_goal(int32_t id, int32_t def) {
    const int32_t target = attack_target[id];
    if (!_is_live(target))
        return {};

    // Only a chase that the unit took up by itself has a leash.
    const double leash = LEASH_PER_REACH * std::max(_d_range[def], _d_aggro[def]);
    // With a range of 10 and an aggro of 15 the leash is 24, measured from the guard position and
    // not from the target.
    if (state[id] == ORDER_ATTACK && forced_target[id] < 0 &&
        pos[id].flat_distance_to(guard_pos[id]) > leash) {
        attack_target[id] = NONE;
        _return_to_guard(id);
        return {};
    }
    // Stops at 0.85 of the range, 8.5 for a range of 10, which leaves some slack before the target
    // is out of reach. A blocked shot keeps the unit closing in.
    if (pos[id].flat_distance_to(pos[target]) <= FIRING_DISTANCE_SHARE * _d_range[def] &&
        blocked_shot[id] == 0)
        return {};
    // Aircraft need no walk test or path. Against another aircraft the empty goal lets
    // _air_direction choose the dogfight course.
    if (is_air(id))
        return is_air(target) ? Goal() : pos[target];

    if (!_cached_walk_blocked(id, target))
        return pos[target];
    if (const Goal waypoint = _path_goal(id))
        return waypoint;
    // _take_repath is asked only once the unit's own cooldown is over. Until a new route is
    // allowed, the unit has no goal and waits.
    if (pursuit_cooldown[id] > 0.0f || !_take_repath())
        return {};
    const Handle unit = _handle(id);
    // Set before routing, since the script may remove the unit and the slot must not be written
    // afterwards.
    pursuit_cooldown[id] = PURSUIT_COOLDOWN;
    _route_toward(id, pos[target]);
    return _survives(unit) ? _path_goal(id) : Goal();
}

/// The answer stands for some ticks, even when the target changes. First refreshes are spread by id.
bool SimNative::_cached_walk_blocked(int32_t id, int32_t target) {
    const bool first_test = _pursuit_walk_tick[id] < 0;
    if (first_test || match_ticks >= _pursuit_walk_tick[id]) {
        _pursuit_walk_clear[id] = terrain().has_clear_walk(pos[id], pos[target], 0.0);
        // Unit 8 is tested again 4 ticks after its first test (6 - 8 % 6), and every 6 ticks from
        // then on. This keeps units that start together from all testing in the same tick.
        _pursuit_walk_tick[id] =
            match_ticks + WALK_TEST_INTERVAL - (first_test ? id % WALK_TEST_INTERVAL : 0);
    }
    return _pursuit_walk_clear[id] == 0;
}

/// Whether parked units occupy both the goal and the way to it.
bool SimNative::_blocked_by_parked(int32_t id, int32_t def, Vector3 goal) {
    const Vector3 start = pos[id];
    const double radius = _d_radius[def];
    const Vector3 way = (goal - start).flat();
    const float length = way.length();
    // At the goal itself the direction is zero, so no unit counts as being on the way and the
    // result is false.
    const Vector3 direction = length > MIN_WAY ? way / length : Vector3();

    bool at_goal = false;
    bool on_way = false;
    for (const int32_t other :
         _gather_cells(_coarse_grid, start + way * 0.5f, radius + length / 2.0 + _max_crowd_radius)) {
        const bool parked = other != id && state[other] == ORDER_IDLE && _is_active(other) &&
                            _is_mobile(other) && !is_air(other) &&
                            velocity[other].length_squared() <= PARKED_SPEED_SQUARED;
        if (!parked)
            continue;
        // Two units of radius 1 overlap below 1.8, not 2, so a light touch does not count as
        // occupying the place.
        const double overlap_squared = square(PARKED_OVERLAP * (_radius_of(other) + radius));
        // A unit that holds some other place has only been pushed here, and will leave.
        if (hold[other] == 1 && !(order_pos[other].distance_squared_to(goal) < overlap_squared))
            continue;

        at_goal |= pos[other].distance_squared_to(goal) < overlap_squared;
        // Units behind the start are ignored. For the others the nearest point is kept on the
        // stretch between start and goal, and one unit may fill both conditions.
        if (const float along = direction.dot((pos[other] - start).flat()); along > 0.0f) {
            const Vector3 nearest = start + direction * std::min(along, length);
            on_way |= pos[other].flat_distance_squared_to(nearest) < overlap_squared;
        }
        if (at_goal && on_way)
            return true;
    }
    return false;
}

/// May run the terrain script.
void SimNative::_check_stuck(int32_t id, Vector3 old_pos, Goal goal, double speed, double delta) {
    // Progress is the distance gained on the goal, not the distance moved, so sliding sideways
    // counts as being stuck. At speed 10 and a tick of 0.1 s the unit must come closer by more
    // than 0.25.
    if (!goal || double{old_pos.flat_distance_to(*goal)} - pos[id].flat_distance_to(*goal) >
                     speed * delta * MIN_PROGRESS_SHARE) {
        stuck_timer[id] = 0.0f;
        return;
    }
    stuck_timer[id] += delta;
    // If no repath is granted, the timer stays above the limit and the request is repeated in the
    // next tick without progress.
    if (!(stuck_timer[id] >= STUCK_SECONDS) || !_take_repath())
        return;
    // Starting below zero gives the new route 2.1 s without progress before another is asked for.
    // It is written before routing, which may run the script.
    stuck_timer[id] = STUCK_TIMER_AFTER_REPATH;

    const bool attacking = state[id] == ORDER_ATTACK_MOVE || state[id] == ORDER_ATTACK;
    // The same precedence as in _move_goal: the building site, then the target, then the order
    // position.
    if (_is_live(build_target[id]))
        _route_toward(id, pos[build_target[id]]);
    else if (attacking && _is_live(attack_target[id]))
        _route_toward(id, pos[attack_target[id]]);
    else
        _route_toward(id, order_pos[id]);
}

} // namespace rts
