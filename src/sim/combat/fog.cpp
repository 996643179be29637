// Fog of war. It is off, and everything is visible, until _prepare_vision is called.

#include "sim/sim_native.h"

namespace rts {

namespace {

/// A team's entry in `visibility` or `radar_seen`; empty when there is none.
std::span<const uint8_t> bytes_of(const Array& per_team, int32_t team) {
    // The returned span owns nothing: it is good only while the team's entry stays in place
    // unchanged.
    const Variant* entry = per_team.peek(team);
    const PackedByteArray* bytes = entry ? entry->peek<PackedByteArray>() : nullptr;
    return bytes ? bytes->view() : std::span<const uint8_t>();
}

/// The fog grids while they are being updated.
class FogUpdate {
public:
    FogUpdate(const Array& visibility, const PackedByteArray& cell_levels, const TerrainNative& ground)
        : _ground(ground) {
        // With any other size the levels stay 0, and height then hides nothing.
        if (cell_levels.size() == VisionCells::COUNT)
            std::ranges::copy(cell_levels.view(), _levels.begin());
        for (int32_t team = 0; team < TEAM_COUNT; ++team) {
            const std::span<const uint8_t> cells = bytes_of(visibility, team);
            // A team whose entry is missing or of the wrong size can still be passed to reveal,
            // but store leaves its entry alone.
            _has_grid[team] = cells.size() == VisionCells::COUNT;
            // What was visible drops to explored, so each update has to earn sight anew while
            // explored ground is kept.
            if (_has_grid[team])
                std::ranges::replace_copy(cells, _grids[team].begin(), VISIBLE, EXPLORED);
        }
    }

    /// Higher ground than the viewer's stays hidden, apart from its own cell.
    void reveal(int32_t team, Vector3 viewer, double radius) {
        if (!in_range(team, TEAM_COUNT))
            return;
        const Vector2i own = VisionCells::at(viewer);
        // The level of the viewer's tile, whereas a cell has that of its highest tile. A viewer at
        // the foot of a step may thus stand in a cell above its own level, which is why that cell
        // is exempt from the height test, though not from the distance test.
        const uint8_t level = _ground.level_of(Tiles::at(viewer));
        // Rounded up to whole cells: a radius of 2.5 cells searches 3 out, and the distance to
        // each cell's centre then trims the block to a circle.
        VisionCells::around(own, truncate(std::ceil(radius / VisionCells::SIZE)))
            .for_each([&](Vector2i cell) {
                const int32_t index = VisionCells::index(cell);
                uint8_t& state = _grids[team][index];
                if (state != VISIBLE &&
                    viewer.flat_distance_squared_to(VisionCells::centre(cell)) <= square(radius) &&
                    (_levels[index] <= level || cell == own))
                    state = VISIBLE;
            });
    }

    // Until this is called the update touches only its own copies, and `visibility` keeps the
    // state of the last one.
    void store(Array& visibility) const {
        for (int32_t team = 0; team < TEAM_COUNT; ++team) {
            if (_has_grid[team])
                visibility.set(team, PackedByteArray(_grids[team]));
        }
    }

private:
    using Grid = std::array<uint8_t, VisionCells::COUNT>;

    // A reference, so the update must not outlive the terrain.
    const TerrainNative& _ground;
    Grid _levels{};
    std::array<Grid, TEAM_COUNT> _grids{};
    std::array<bool, TEAM_COUNT> _has_grid{};
};

} // namespace

Vector2i SimNative::vision_cell(Vector3 world) {
    return VisionCells::at(world);
}

void SimNative::_prepare_vision() {
    // Holds the old grids through the clearing. Declared first, it is destroyed last, when the new
    // grids, levels and version are all in place.
    const LetGoLast previous{visibility.duplicate()};
    visibility.clear();
    for (int32_t team_id = 0; team_id < TEAM_COUNT; ++team_id)
        visibility.append(PackedByteArray::filled(VisionCells::COUNT, UNEXPLORED));

    // Each cell takes the highest level among the tiles whose centres lie in it: tiles at 0, 1 and
    // 2 make it 2, hidden from a viewer at 1.
    std::array<uint8_t, VisionCells::COUNT> levels{};
    Tiles::ALL.for_each([&](Vector2i tile) {
        uint8_t& highest = levels[VisionCells::index_at(Tiles::centre(tile))];
        highest = std::max(highest, terrain().level_of(tile));
    });
    _cell_level = PackedByteArray(levels);
    ++vision_version;
}

void SimNative::_update_vision() {
    if (visibility.is_empty())
        return;
    FogUpdate fog(visibility, _cell_level, terrain());
    for (int32_t id = 0; id < _high_water; ++id) {
        if (_is_active(id))
            fog.reveal(team[id], pos[id], _d_vision[def_id[id]]);
    }
    // Only noted here, since removing during the walk would shift the indices still to come.
    std::vector<int64_t> expired;
    for (int64_t i = 0; const Variant* entry = _death_vision.peek(i); ++i) {
        const std::optional<DeathVisionRecord> record = DeathVisionRecord::read(*entry);
        // A record that expires at tick 100 reveals for the last time at 99.
        if (record && record->expiry <= match_ticks)
            expired.push_back(i);
        else if (record)
            fog.reveal(record->team, record->position, record->radius);
    }
    fog.store(visibility);
    ++vision_version;
    _death_vision.remove_all(expired); // Last, since letting go of the records may run script code.
}

Sight SimNative::sight_of(int32_t for_team) const {
    const std::span<const uint8_t> cells = bytes_of(visibility, for_team);
    // Fog counts as on once any team has a grid. A team without a full one gets no cells rather
    // than a span of the wrong length. The spans point into the arrays, so a Sight is for use at
    // once, not for keeping.
    return {.fog = !visibility.is_empty(),
            .cells = cells.size() == VisionCells::COUNT ? cells : cells.first(0),
            .contacts = bytes_of(radar_seen, for_team)};
}

bool SimNative::is_visible_to(int32_t for_team, Vector3 world) const {
    return sight_of(for_team).sees(world);
}

bool SimNative::is_explored_by(int32_t for_team, Vector3 world) const {
    // Ground in view now counts as explored too.
    return sight_of(for_team).state_at(world) != UNEXPLORED;
}

bool SimNative::can_target(int32_t for_team, int32_t id) const {
    // Looks the team's sight up on each call; a loop over many ids can take it once and pass it to
    // _can_target.
    return _can_target(sight_of(for_team), id);
}

} // namespace rts
