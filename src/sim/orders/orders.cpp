// Move, attack and assist orders. They only set a unit's order state; the phases act on it.

#include "sim/sim_native.h"

#include "sim/orders/formation_layout.h"

namespace rts {

namespace {

/// A unit this near its post, beyond its radius, does not bother to walk back.
constexpr double GUARD_SLACK = 1.5;

} // namespace

/// What all units of one move order have in common.
struct SimNative::GroupMove {
    OrderState order;
    Vector3 destination;
    Vector3 reach; // As near to the destination as the leader can walk.
    PackedVector3Array route;
    int32_t ring;
    std::optional<double> row_yaw;
};

void SimNative::order_move(const PackedInt32Array& ids, Vector3 destination, bool attack_move, Vector3 facing,
                           double spread, int32_t ring) {
    // Letting go of their plans may run script code, after which only the same units move.
    const PackedInt32Array survivors = _drop_plans(_handles(_mobile_units(ids)));
    const Ids units = survivors.view();
    if (units.empty())
        return;
    const std::vector<Handle> handles = _handles(units);

    double clearance = 0.0;
    for (const int32_t id : units) {
        forced_target[id] = NONE;
        if (_d_air[def_id[id]] == 0)
            clearance = std::max(clearance, _clearance(def_id[id]));
    }

    const Vector3 centroid = _centroid(units);
    const int32_t leader =
        std::ranges::min(units, {}, [&](int32_t id) { return pos[id].distance_squared_to(centroid); });
    const Vector3 start = _route_start(leader);
    const Vector3 reach = _reachable_destination(start, destination);
    const GroupMove move{.order = attack_move ? ORDER_ATTACK_MOVE : ORDER_MOVE,
                         .destination = destination,
                         .reach = reach,
                         .route = _find_path(start, reach, clearance),
                         .ring = ring,
                         .row_yaw = has_facing(facing) ? std::optional(yaw_of(facing)) : std::nullopt};

    const std::vector<Vector3> slots = _formation_slots(units, start, reach, facing, spread, ring);
    for (size_t i = 0; i < units.size(); ++i) {
        if (_survives(handles[i]))
            _send_to_slot(handles[i], slots[i], move);
    }
}

void SimNative::_send_to_slot(Handle unit, Vector3 slot, const GroupMove& move) {
    const int32_t id = unit.id;
    state[id] = move.order;
    build_target[id] = NONE;
    hold[id] = 1;
    hold_face[id] = move.ring != ROWS || move.row_yaw;
    hold_yaw[id] =
        move.ring != ROWS ? _formation_yaw(slot, move.reach, move.ring) : move.row_yaw.value_or(0.0);

    if (is_air(id)) {
        order_pos[id] = move.destination + (slot - move.reach);
        return _set_path(id, {});
    }

    order_pos[id] = terrain().has_clear_walk(move.reach, slot, 0.0) ? slot : move.reach;
    const Vector3 from = _route_start(id); // Which may let go of what a script stored for the unit.
    if (!_survives(unit))
        return;
    if (terrain().has_clear_walk(from, move.route.is_empty() ? move.reach : move.route.get(0), 0.0))
        return _set_path(id, _exit_path(id), move.route);

    // Cut off from the group's route, the unit needs one of its own.
    const Vector3 own_reach = _reachable_destination(from, order_pos[id]);
    if (!_survives(unit))
        return;
    order_pos[id] = own_reach;
    const PackedVector3Array own_route = _find_path(from, own_reach, _clearance(def_id[id]));
    if (_survives(unit))
        _set_path(id, _exit_path(id), own_route);
}

void SimNative::order_attack(const PackedInt32Array& ids, int32_t target) {
    if (!_is_live(target))
        return;
    const Handle victim = _handle(target);
    const auto is_foe = [&](int32_t id) { return _is_live(id) && team[id] != team[target]; };

    std::vector<Handle> followers;
    for (const Handle unit : _handles(_select(ids, is_foe))) {
        if (!_survives(unit) || !_survives(victim))
            continue;
        if (can_engage(unit.id, target))
            _attack(unit.id, target);
        else if (!is_air(target))
            followers.push_back(unit);
    }

    // Those that cannot hurt the target go along with the others.
    if (_survives(victim))
        order_move(_survivors(followers), pos[target], true);
}

/// Lets go of the plans of each entity that still stands, and gives those that stand afterwards. What is let
/// go of may run script code, and once that has renewed the match, none of them stands.
PackedInt32Array SimNative::_drop_plans(std::span<const Handle> entities) {
    for (const Handle entity : entities) {
        if (_survives(entity))
            build_queue.erase(entity.id);
    }
    return _survivors(entities);
}

void SimNative::_attack(int32_t id, int32_t target) {
    const Handle unit = _handle(id);
    build_queue.erase(id); // Which lets go of what the plans held.
    if (!_survives(unit))
        return;
    build_target[id] = NONE;
    forced_target[id] = attack_target[id] = target;
    retarget_timer[id] = 0.0f;
    if (!_is_mobile(id))
        return;

    state[id] = ORDER_ATTACK;
    guard_pos[id] = pos[id];
    hold[id] = 0;
    if (is_air(id)) {
        order_pos[id] = pos[target];
        _set_path(id, {});
    } else {
        _route_toward(id, pos[target]);
    }
}

int32_t SimNative::order_assist(const PackedInt32Array& ids, int32_t target) {
    if (!_is_live(target))
        return 0;
    const bool repair = is_complete(target);
    if (repair && health[target] >= _d_health[def_id[target]])
        return 0;

    const Handle work = _handle(target);
    const auto can_help = [&](int32_t id) {
        return _is_active(id) && team[id] == team[target] &&
               (repair ? can_repair(id, target) : can_build(id, def_id[target]));
    };
    int32_t sent = 0;
    for (const Handle builder : _handles(_select(ids, can_help))) {
        if (_survives(builder) && _survives(work)) {
            _send_to_work(builder.id, target, pos[target], repair ? ORDER_REPAIR : ORDER_BUILD);
            ++sent;
        }
    }
    return sent;
}

void SimNative::_send_to_work(int32_t builder, int32_t target, Vector3 at, OrderState order) {
    build_target[builder] = target;
    forced_target[builder] = NONE;
    order_pos[builder] = at;
    state[builder] = order;
    hold[builder] = 0;
    _route_to(builder, at);
}

void SimNative::_return_to_guard(int32_t id) {
    if (!(pos[id].flat_distance_to(guard_pos[id]) >= _radius_of(id) + GUARD_SLACK)) {
        state[id] = ORDER_IDLE;
        return;
    }
    order_pos[id] = guard_pos[id];
    state[id] = ORDER_MOVE;
    if (is_air(id))
        _set_path(id, {});
    else
        _route_to(id, guard_pos[id]);
}

} // namespace rts
