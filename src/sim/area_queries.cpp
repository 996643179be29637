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
    _building_grids.stale = true;
}

/// Current only once both are whole, so that one which runs out of memory is derived again next time.
const SimNative::BuildingGrids& SimNative::_current_building_grids() {
    if (_building_grids.stale) {
        _building_grids.near.clear();
        _building_grids.near_size = 0;
        _building_grids.sites.select_from(_coarse_grid, [this](int32_t id) { return progress[id] < 1.0f; });
        _building_grids.structures.select_from(_coarse_grid, [this](int32_t id) {
            return _d_is_building[def_id[id]] != 0 || _is_kind(id, KIND_FACTORY) ||
                   _is_kind(id, KIND_EXTRACTOR);
        });
        _building_grids.stale = false;
    }
    return _building_grids;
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

/// What a search of one of the building grids around `p` gives, in its order, less the structures that stand
/// too far from the fine cell of `p` for their claim to come within `within` of it. So the jobs of one place
/// share a search, as long as the grids hold: only units move without deriving them again. Valid until the
/// next search.
SimNative::Ids SimNative::_gather_near(const SpatialGrid& grid, Vector3 p, double reach, double within) {
    // The ids and searches kept at the most. Jobs all over the field, or that reach far, would fill the
    // memory.
    constexpr size_t MOST_KEPT = size_t{1} << 22;
    if (!(std::abs(p.x) <= FIELD_EXTENT && std::abs(p.z) <= FIELD_EXTENT))
        return _gather_cells(grid, p, reach);
    const Vector3 corner(std::floor(p.x / FINE_CELL_SIZE) * FINE_CELL_SIZE, 0.0f,
                         std::floor(p.z / FINE_CELL_SIZE) * FINE_CELL_SIZE);
    const NearKey key{&grid, std::bit_cast<uint64_t>(reach), std::bit_cast<uint64_t>(within),
                      truncate(corner.x), truncate(corner.z)};
    std::map<NearKey, std::vector<int32_t>>& kept = _building_grids.near;
    if (const auto known = kept.find(key); known != kept.end())
        return known->second;
    size_t& kept_size = _building_grids.near_size;

    // Rounding is left a margin.
    constexpr double SLACK = 1.0;
    const auto may_come_near = [&](int32_t id) {
        const double beyond_x =
            std::max({corner.x - pos[id].x, 0.0f, pos[id].x - (corner.x + FINE_CELL_SIZE)});
        const double beyond_z =
            std::max({corner.z - pos[id].z, 0.0f, pos[id].z - (corner.z + FINE_CELL_SIZE)});
        return _is_mobile(id) ||
               square(beyond_x) + square(beyond_z) <= square(within + _claim(def_id[id]) + SLACK);
    };
    std::vector<int32_t> near;
    std::ranges::copy_if(_gather_cells(grid, p, reach), std::back_inserter(near), may_come_near);
    if (kept_size + near.size() >= MOST_KEPT) {
        kept.clear();
        kept_size = 0;
    }
    kept_size += near.size() + 1;
    return kept.emplace(key, std::move(near)).first->second;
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
