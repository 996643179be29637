// The grids through which every rule finds the entities near a point.

#include "sim/sim_native.h"

namespace rts {

void SimNative::_rebuild_hashes() {
    _live_crowd_radius.fill(0.0f);
    std::vector<int32_t>& listed = _cell_hits;
    listed.clear();
    for (int32_t id = 0; id < _high_water; ++id) {
        if (_is_occupied(id)) {
            listed.push_back(id);
            _note_crowd_radius(def_id[id]);
        }
    }
    _fine_grid.rebuild(listed, pos.elements());
    _coarse_grid.rebuild(listed, pos.elements());
    _building_grids.stale = true;
}

void SimNative::_grid_insert(int32_t id) {
    _fine_grid.insert(id, pos[id]);
    _coarse_grid.insert(id, pos[id]);
    // Listed as the coarse grid lists it, at the end of its cell.
    _follow([&] {
        _hold(id);
        _building_grids.listings.add(id, _coarse_grid.cell_at(pos[id]));
        for (ReachIndex* index : _building_grids.indexes())
            index->listed_again(_building_grids.listings, id);
    });
}

/// Current only once all is whole, so that a derivation which runs out of memory is made again next time.
const SimNative::BuildingGrids& SimNative::_current_building_grids() {
    BuildingGrids& grids = _building_grids;
    if (grids.stale) {
        grids.listings.clear();
        _coarse_grid.for_each_listed(
            [&](SpatialGrid::Cell cell, int32_t id) { grids.listings.add(id, cell); });
        grids.sites.clear();
        for (ReachIndex* index : grids.indexes())
            index->clear();
        for (int32_t id = 0; id < _high_water; ++id)
            _hold(id);
        grids.stale = false;
    }
    return grids;
}

/// As the entity in the slot stands now. A slot that takes another entity between two rebuilds is still
/// listed where the last one stood, and is held by the new one's circle under that listing too.
void SimNative::_hold(int32_t id) {
    BuildingGrids& grids = _building_grids;
    const bool live = _is_live(id);
    const auto circle = [&](bool held, double reach) {
        return held ? std::optional(std::pair(pos[id], reach)) : std::nullopt;
    };
    const bool site = live && progress[id] < 1.0f;
    const bool placed = std::isfinite(pos[id].x) && std::isfinite(pos[id].z);
    grids.sites.hold(id, site && placed
                             ? std::optional(std::pair(SiteIndex::kind_of(def_id[id], team[id]), pos[id]))
                             : std::nullopt);
    grids.placeless_sites.hold(grids.listings, id, circle(site && !placed, 0.0));
    if (live && _has_apron(def_id[id]))
        grids.headings[id] = sin_cos(double{yaw[id]});
    grids.structures.hold(grids.listings, id, circle(live && _is_structure(id), _reach_of(id)));
    grids.replaceable.hold(grids.listings, id, circle(live && _is_replaceable(id), 0.0));
}

void SimNative::_note_crowd_radius(int32_t definition) {
    const int32_t layer = _d_air[definition];
    if (_d_is_building[definition] == 0 && _d_radius[definition] > _live_crowd_radius.get(layer))
        _live_crowd_radius.set(layer, _d_radius[definition]);
}

/// Filters nothing: the dead are listed until the next rebuild. The next gathering overwrites the
/// result, so a caller that runs script code copies it first.
SimNative::Ids SimNative::_gather_cells(const SpatialGrid& grid, Vector3 p, double reach) {
    grid.gather(p, reach, _cell_hits);
    return _cell_hits;
}

PackedInt32Array SimNative::_query_fine(Vector3 p, double reach) {
    return PackedInt32Array(_gather_cells(_fine_grid, p, reach));
}

PackedInt32Array SimNative::_query_coarse(Vector3 p, double reach) {
    return PackedInt32Array(_gather_cells(_coarse_grid, p, reach));
}

int32_t SimNative::pick_entity(Vector3 at, double reach, int32_t for_team) {
    int32_t nearest = NONE;
    double nearest_distance = INF;
    for (const int32_t id : _gather_cells(_coarse_grid, at, reach)) {
        if (!_is_occupied(id) || (for_team >= 0 && team[id] != for_team))
            continue;
        const double distance = pos[id].distance_to(at);
        if (distance <= _radius_of(id) + reach && distance < nearest_distance) {
            nearest = id;
            nearest_distance = distance;
        }
    }
    return nearest;
}

} // namespace rts
