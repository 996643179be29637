// When a team is out of the match, and how what is left of it falls apart.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr int32_t COLLAPSES_PER_TICK = 3;

} // namespace

void SimNative::_eliminate_team(int32_t team_id) {
    if (!in_range(team_id, eliminated.size()) || eliminated.get(team_id) == 1)
        return;
    eliminated.set(team_id, 1);
    _collapse_cursor.set(team_id, 0);
    _emit("team_eliminated", team_id);
}

void SimNative::_check_elimination() {
    std::vector<bool> has_entities(team_present.size());
    for (int32_t id = 0; id < _high_water; ++id) {
        if (is_alive(id) && in_range(team[id], std::ssize(has_entities)))
            has_entities[team[id]] = true;
    }
    const uint32_t epoch = _epoch;
    for (int32_t team_id = 0; team_id < std::ssize(has_entities) && epoch == _epoch; ++team_id) {
        if (team_present.get(team_id) == 1 && eliminated.get(team_id) == 0 && !has_entities[team_id])
            _eliminate_team(team_id);
    }
}

/// The cursor never goes back, so an entity that the team gains in a slot behind it is spared.
void SimNative::_collapse_eliminated() {
    const uint32_t epoch = _epoch;
    for (int32_t team_id = 0; team_id < eliminated.size(); ++team_id) {
        if (eliminated.get(team_id) == 0)
            continue;
        int32_t slot = std::max(_collapse_cursor.get(team_id), 0);
        for (int32_t removed = 0; slot < _high_water && removed < COLLAPSES_PER_TICK; ++slot) {
            if (!is_alive(slot) || team[slot] != team_id)
                continue;
            kill(slot);
            ++removed;
            if (epoch != _epoch)
                return;
        }
        _collapse_cursor.set(team_id, slot);
    }
}

} // namespace rts
