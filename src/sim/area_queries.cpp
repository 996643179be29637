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
        _building_grids.searches.clear();
        _building_grids.searches_size = 0;
        ++_building_grids.derivation;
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

std::optional<SimNative::FineSquare> SimNative::FineSquare::of(Vector3 point) {
    if (!(std::abs(point.x) <= FIELD_EXTENT && std::abs(point.z) <= FIELD_EXTENT))
        return std::nullopt;
    // In double precision, as the grids place a point: a float quotient could round to the next square.
    const auto line = [](double coordinate) {
        return truncate(std::floor(coordinate * (1.0 / FINE_CELL_SIZE)));
    };
    return FineSquare{line(point.x), line(point.z)};
}

bool SimNative::FineSquare::is_beyond(Vector3 point, double reach, double ahead) const {
    constexpr double ROUNDING = 1.0;
    // Nearer than this, the rules' rounding in single precision stays well within the margin.
    constexpr double MOST_REACH = 1 << 20;
    if (!(std::isfinite(point.x) && std::isfinite(point.z) && reach + ahead < MOST_REACH))
        return false;
    const double margin = reach + ROUNDING;
    const double x = column * double{FINE_CELL_SIZE};
    const double z = row * double{FINE_CELL_SIZE};
    return point.x < x - margin || point.x > x + FINE_CELL_SIZE + margin || point.z < z - margin ||
           point.z > z + FINE_CELL_SIZE + ahead + margin;
}

SimNative::KeptSearch* SimNative::_kept_search(const SearchKey& key) {
    const auto found = _building_grids.searches.find(key);
    return found == _building_grids.searches.end() ? nullptr : &found->second;
}

/// Notes a search as asked for, and tells whether it was already since the grids were derived. A slot forgets
/// its search when another takes it, which costs that one a walk more.
bool SimNative::_asked_before(const SearchKey& key) {
    const auto [search, definition, column, row] = key;
    const uint32_t mixed =
        (static_cast<uint32_t>(search) * 0x9e3779b1u) ^ (static_cast<uint32_t>(definition) * 0x85ebca6bu) ^
        (static_cast<uint32_t>(column) * 0xc2b2ae35u) ^ (static_cast<uint32_t>(row) * 0x27d4eb2fu);
    // The high bits of a product depend on all the bits of the factors.
    auto& [noted, derivation] =
        _building_grids.asked[(mixed * 0x9e3779b1u) >> (32 - BuildingGrids::ASKED_BITS)];
    const bool asked = noted == key && derivation == _building_grids.derivation;
    noted = key;
    derivation = _building_grids.derivation;
    return asked;
}

/// Past a bound on what they hold, the searches are all forgotten first: jobs all over the field, or that
/// reach far, would fill the memory.
SimNative::Gathered SimNative::_keep(const SearchKey& key, std::vector<int32_t> ids) {
    constexpr size_t MOST_KEPT = size_t{1} << 22;
    constexpr size_t SEARCH_WEIGHT = 32; // An entry weighs about as much as this many ids.
    if (_building_grids.searches_size >= MOST_KEPT) {
        _building_grids.searches.clear();
        _building_grids.searches_size = 0;
    }
    const size_t weight = SEARCH_WEIGHT + ids.size();
    KeptSearch& kept = _building_grids.searches.try_emplace(key, KeptSearch{std::move(ids)}).first->second;
    _building_grids.searches_size += weight;
    return {kept.ids, &kept.blocker};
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
