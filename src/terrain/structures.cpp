// Structure footprints, the open ground between them, and metal deposits.

#include "terrain/terrain_native.h"

#include <bitset>
#include <optional>

namespace rts {

namespace {

/// How many rings of cells around a built-over point are searched for open ground.
constexpr int32_t OPEN_GROUND_RINGS = 5;

} // namespace

/// Drops what was derived from the structure cells, and makes the cells ready to be written.
void TerrainNative::_forget_structures() {
    _forget_room();
    forget_open_tiles();
    _forget_plain_patches();
    structure_cells.refresh();
}

/// Gives two entries per tile touched: its index, then whether all four of its cells are occupied. The lists
/// are made before any cell is written, so that a call which runs out of memory stamps nothing.
PackedInt32Array TerrainNative::set_structure(Vector3 centre, double radius, bool present) {
    const Footprint footprint{centre, radius};
    std::vector<Vector2i> touched;
    std::bitset<Tiles::COUNT> listed;
    footprint.for_each_cell([&](Vector2i cell) {
        const Vector2i tile = tile_of_cell(cell);
        if (!listed[Tiles::index(tile)])
            touched.push_back(tile);
        listed[Tiles::index(tile)] = true;
    });
    PackedInt32Array report;
    report.resize(2 * std::ssize(touched));

    _forget_structures();
    footprint.for_each_cell([&](Vector2i cell) { structure_cells[Cells::index(cell)] = present; });
    int32_t* entry = report.write_pointer();
    for (const Vector2i tile : touched) {
        *entry++ = Tiles::index(tile);
        *entry++ = !cells_of_tile(tile).any_of([this](Vector2i cell) { return !_is_occupied(cell); });
    }
    return report;
}

void TerrainNative::clear_structures() {
    _forget_structures();
    structure_cells.zero();
}

void TerrainNative::forget_open_tiles() {
    _open_tiles.fill(Openness::UNKNOWN);
}

bool TerrainNative::_is_open(Vector2i tile, int32_t margin) const {
    return blocked[Tiles::index(tile)] == 0 && edge_mask[Tiles::index(tile)] == 0 &&
           !cells_of_tile(tile).grown(margin).any_of([this](Vector2i cell) { return _is_occupied(cell); });
}

bool TerrainNative::tile_open(int32_t tx, int32_t tz, int32_t margin) const {
    if (!Tiles::contains({tx, tz}))
        return false;
    if (margin != _open_tiles_margin) {
        _open_tiles.fill(Openness::UNKNOWN);
        _open_tiles_margin = margin;
    }
    Openness& known = _open_tiles[Tiles::index({tx, tz})];
    if (known == Openness::UNKNOWN)
        known = _is_open({tx, tz}, margin) ? Openness::OPEN : Openness::CLOSED;
    return known == Openness::OPEN;
}

Vector3 TerrainNative::nearest_open_ground(Vector3 world) const {
    const Vector2i start = Cells::at(world);
    if (!_is_built_over(start))
        return world;
    for (int32_t ring = 1; ring <= OPEN_GROUND_RINGS; ++ring) {
        // The cells inside the ring were all refused before, so the whole block can be searched.
        std::optional<Vector3> best;
        Cells::around(start, ring).for_each([&](Vector2i cell) {
            if (_is_built_over(cell) || _is_blocked(tile_of_cell(cell)))
                return;
            const Vector3 centre = Cells::centre(cell);
            if (!best || world.flat_distance_squared_to(centre) < world.flat_distance_squared_to(*best))
                best = centre;
        });
        if (best)
            return ground_at(*best);
    }
    return world;
}

int32_t TerrainNative::nearest_deposit(Vector3 world, double max_distance) const {
    const std::span<const Vector3> points = deposits.view();
    double limit = square(max_distance);
    int32_t nearest = -1;
    for (int32_t i = 0; i < std::ssize(points); ++i) {
        const double distance_squared = world.flat_distance_squared_to(points[i]);
        if (distance_squared < limit) {
            limit = distance_squared;
            nearest = i;
        }
    }
    return nearest;
}

} // namespace rts
