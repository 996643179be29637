// Radar lets a powered team target what it cannot see, unless the radar is jammed.

#include "sim/sim_native.h"

namespace rts {

void SimNative::_update_radar() {
    const LetGoLast previous{radar_seen.duplicate()};
    const std::vector<int32_t> radars = _working_radars();
    for (int32_t team_id = 0; team_id < TEAM_COUNT; ++team_id) {
        PackedByteArray seen = PackedByteArray::filled(_high_water);
        const std::span<uint8_t> contacts = seen.edit();
        for (const int32_t radar : radars) {
            if (team[radar] != team_id)
                continue;
            const double range = _d_radar[def_id[radar]];
            for (const int32_t id : _gather_cells(_coarse_grid, pos[radar], range)) {
                if (id < std::ssize(contacts) && !contacts[id] && team[id] != team_id && _is_live(id))
                    contacts[id] = pos[radar].distance_squared_to(pos[id]) <= square(range);
            }
        }
        if (team_id < radar_seen.size())
            radar_seen.set(team_id, seen);
        else
            radar_seen.append(seen);
    }
}

/// Gives the radars that are powered and not jammed, and notes for each radar whether it is jammed.
std::vector<int32_t> SimNative::_working_radars() {
    std::vector<int32_t> jammers;
    for (int32_t id = 0; id < _high_water; ++id) {
        if (_d_jam[def_id[id]] > 0.0f && _is_active(id) && is_powered(team[id]))
            jammers.push_back(id);
    }

    std::vector<int32_t> radars;
    for (int32_t id = 0; id < _high_water; ++id) {
        if (!(_d_radar[def_id[id]] > 0.0f) || !_is_active(id))
            continue;
        const auto jams = [&](int32_t jammer) {
            return team[jammer] != team[id] &&
                   pos[jammer].distance_squared_to(pos[id]) <= square(_d_jam[def_id[jammer]]);
        };
        const bool powered = is_powered(team[id]);
        radar_jammed[id] = powered && _d_omni[def_id[id]] == 0 && std::ranges::any_of(jammers, jams);
        if (powered && !radar_jammed[id])
            radars.push_back(id);
    }
    return radars;
}

bool SimNative::is_radar_contact(int32_t for_team, int32_t id) const {
    return sight_of(for_team).has_contact(id);
}

} // namespace rts
