/*
 * Sorts ids into one flat array by cell and cuts blocks out of it for searches. A rebuild lays the
 * array out afresh and an insert shifts it by one id; both keep the starts and the sorted strays
 * in step, as any_run behind gather relies on them. Positions are not kept, so an id that moves
 * stays under its old cell until it is listed again.
 */
#include "sim/spatial_grid.h"

#include "terrain/field.h"

#include <numeric>

namespace rts {

SpatialGrid::SpatialGrid(int32_t cell_size)
    : _cells_per_unit(1.0 / cell_size), _side(truncate(2 * FIELD_EXTENT) / cell_size),
      _starts(_side * _side + 1) {}

SpatialGrid::Cell SpatialGrid::cell_at(double x, double z) const {
    const auto line = [this](double coordinate) {
        // With cells of 8, -0.5 floors to -1 and 0.5 to 0; truncation alone would put both in one
        // cell.
        return truncate(std::floor(coordinate * _cells_per_unit)) + _side / 2;
    };
    return {line(x), line(z)};
}

/// A counting sort: each cell's start begins at its end, and is walked back as the cell fills. Room comes
/// first, so that a rebuild which runs out of memory leaves the grid as it was.
void SpatialGrid::rebuild(std::span<const int32_t> ids, std::span<const Vector3> positions) {
    reserve_at_least(_ids, ids.size());
    reserve_at_least(_strays, ids.size());
    std::ranges::fill(_starts, 0);
    _strays.clear();
    for (const int32_t id : ids) {
        const Cell cell = cell_at(positions[id]);
        if (_is_on_field(cell))
            ++_starts[_index(cell)];
        else
            _strays.push_back({cell, id});
    }
    // any_run finds strays by binary search, so they must lie in cell order.
    std::ranges::stable_sort(_strays, {}, &Stray::cell);

    // Counts 2, 0, 1 become ends 2, 2, 3, which the walk below turns into starts 0, 2, 2.
    std::partial_sum(_starts.begin(), _starts.end(), _starts.begin());
    _ids.resize(_starts.back());
    // Backwards, so that ids of one cell keep their order of listing.
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        const Cell cell = cell_at(positions[*id]);
        if (_is_on_field(cell))
            _ids[--_starts[_index(cell)]] = *id;
    }
}

void SpatialGrid::insert(int32_t id, Vector3 position) {
    const Cell cell = cell_at(position);
    if (!_is_on_field(cell)) {
        _strays.insert(std::ranges::upper_bound(_strays, cell, {}, &Stray::cell), {cell, id});
        return;
    }
    // The next cell's start is this cell's end; the extra last entry serves the last cell.
    const std::span<uint32_t> later_starts = std::span(_starts).subspan(_index(cell) + 1);
    _ids.insert(_ids.begin() + later_starts.front(), id);
    for (uint32_t& start : later_starts)
        ++start;
}

SpatialGrid::Block SpatialGrid::block_around(Vector3 point, double reach) const {
    const int64_t cells = truncate(std::ceil(reach * _cells_per_unit));
    const Cell centre = cell_at(point);
    if (cells < 0)
        return {{0, 0}, {-1, -1}};
    return {{centre.x - cells, centre.z - cells}, {centre.x + cells, centre.z + cells}};
}

void SpatialGrid::gather(const Block& block, std::vector<int32_t>& hits) const {
    hits.clear();
    any_run(block, [&](std::span<const int32_t> run) {
        hits.insert(hits.end(), run.begin(), run.end());
        return false;
    });
}

} // namespace rts
