// Which enemy an armed entity shoots at.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr float RETARGET_SECONDS = 0.5f;

} // namespace

SimNative::TargetClass SimNative::_target_class(int32_t viewer, int32_t candidate) const {
    const int32_t def = def_id[candidate];
    if (_d_build_power[def] > 0.0f && _d_is_building[def] == 0)
        return TargetClass::BUILDER;
    if (progress[candidate] < 1.0f || !can_engage(candidate, viewer))
        return TargetClass::OTHER;
    return _is_building(candidate) ? TargetClass::ARMED_BUILDING : TargetClass::THREAT;
}

/// The nearest enemy of the best class; of equally near ones, the first found.
int32_t SimNative::_find_target(int32_t id, double reach) {
    if (!_is_live(id))
        return NONE;
    const int32_t own_team = team[id];
    const Vector3 here = pos[id];
    const Sight sight = sight_of(own_team);
    double limit_squared = square(reach);
    int32_t best = NONE;
    std::pair best_rank(TargetClass::NOTHING, 0.0f);
    const auto is_enemy = [&](int32_t other) { return team[other] != own_team; };
    for (const int32_t other : _gather_cells(_coarse_grid, here, reach, is_enemy)) {
        const float distance_squared = here.distance_squared_to(pos[other]);
        if (!(distance_squared <= limit_squared) || !_is_live(other) || !_can_target(sight, other) ||
            !can_engage(id, other))
            continue;
        if (const std::pair rank(_target_class(id, other), distance_squared); rank < best_rank) {
            best = other;
            best_rank = rank;
            // No class is better than this one, so from here on only nearer enemies matter.
            if (rank.first == TargetClass::THREAT)
                limit_squared = distance_squared;
        }
    }
    return best;
}

bool SimNative::_auto_engages(int32_t id) const {
    return _d_aggro[def_id[id]] > 0.0f &&
           (state[id] == ORDER_IDLE || state[id] == ORDER_ATTACK_MOVE || state[id] == ORDER_ATTACK);
}

/// Keeps, replaces or drops the entity's attack target, and gives it.
int32_t SimNative::_choose_target(int32_t id, int32_t d) {
    const double reach = _auto_engages(id) ? std::max(_d_range[d], _d_aggro[d]) : _d_range[d];
    int32_t& target = attack_target[id];
    if (_is_live(forced_target[id]))
        return target = forced_target[id];
    if (forced_target[id] >= 0)
        _drop_forced_target(id);
    if (!_is_live(target) || pos[id].distance_to(pos[target]) > reach)
        target = NONE;

    if (retarget_timer[id] > 0.0f)
        return target;
    retarget_timer[id] = RETARGET_SECONDS;
    const int32_t found = _find_target(id, reach);
    if (found == NONE)
        return target;
    if (target != NONE) {
        // Merely being nearer is no reason to switch.
        return _target_class(id, found) < _target_class(id, target) ? target = found : target;
    }

    if (state[id] == ORDER_IDLE && _d_aggro[d] > 0.0f) {
        guard_pos[id] = pos[id];
        state[id] = ORDER_ATTACK;
    }
    return target = found;
}

/// The ordered target is gone: the unit stays where the chase has taken it.
void SimNative::_drop_forced_target(int32_t id) {
    forced_target[id] = attack_target[id] = NONE;
    if (state[id] == ORDER_ATTACK) {
        guard_pos[id] = pos[id];
        state[id] = ORDER_IDLE;
    }
}

} // namespace rts
