// How much room a point has to spare from structures and from edges that cannot be crossed.

#include "terrain/terrain_native.h"

namespace rts {

namespace {

// A full cache is dropped whole. It fills with keys, or with cells, since one key can list the whole field.
constexpr size_t MAX_ROOM_KEYS = 8192;
constexpr size_t MAX_ROOM_CELLS = 1 << 20;

/// Under half a tile, so that any unit fits through a gap one tile wide.
constexpr double MAX_CLIFF_PAD = 3.6;

/// How far a coordinate lies outside a column or row of cells.
double gap_to(double coordinate, int32_t line) {
    const double low = Cells::start(line);
    return std::max({low - coordinate, coordinate - low - Cells::SIZE, 0.0});
}

} // namespace

size_t TerrainNative::RoomKeyHasher::operator()(const RoomKey& key) const noexcept {
    return (static_cast<uint32_t>(key.cx) * 73856093u) ^ (static_cast<uint32_t>(key.cz) * 19349663u) ^
           (static_cast<uint32_t>(key.reach) * 83492791u);
}

/// The occupied cells of a key's square.
const std::vector<Vector2i>& TerrainNative::_cached_cells(const RoomKey& key) const {
    if (const auto found = _room_cache.find(key); found != _room_cache.end())
        return found->second;
    if (_room_cache.size() >= MAX_ROOM_KEYS || _room_cache_cells > MAX_ROOM_CELLS)
        _forget_room();
    // Listed apart and stored whole, so that a list cut short by a failed allocation is never kept.
    std::vector<Vector2i> cells;
    Cells::around({key.cx, key.cz}, key.reach).for_each([&](Vector2i cell) {
        if (_is_occupied(cell))
            cells.push_back(cell);
    });
    const std::vector<Vector2i>& stored = _room_cache.emplace(key, std::move(cells)).first->second;
    _room_cache_cells += stored.size();
    return stored;
}

void TerrainNative::_forget_room() const {
    _room_cache.clear();
    _room_cache_cells = 0;
}

double TerrainNative::_structure_room(Vector3 point, double structure_need) const {
    const Vector2i centre = Cells::at(point);
    const int32_t reach = truncate(std::ceil(structure_need / Cells::SIZE));
    double room = INF;
    const auto keep_clear_of = [&](Vector2i cell) {
        const double distance = std::sqrt(square(gap_to(point.x, cell.x)) + square(gap_to(point.z, cell.y)));
        room = std::min(room, distance - structure_need);
    };

    if (room_cache_enabled) {
        std::ranges::for_each(_cached_cells({centre.x, centre.y, reach}), keep_clear_of);
    } else {
        Cells::around(centre, reach).for_each([&](Vector2i cell) {
            if (_is_occupied(cell))
                keep_clear_of(cell);
        });
    }
    return room;
}

double TerrainNative::_edge_room(Vector3 point, double cliff_need) const {
    const Vector2i tile = Tiles::at(point);
    const uint8_t mask = edge_mask[Tiles::index(tile)];
    if (mask == 0)
        return INF;

    const double x = point.x - Tiles::start(tile.x);
    const double z = point.z - Tiles::start(tile.y);
    const auto to_edge = [](double offset, int32_t side) { return side < 0 ? offset : Tiles::SIZE - offset; };
    double nearest = INF;
    for (const auto [dx, dz, bit] : STRAIGHT_MOVES) {
        if (mask & bit)
            nearest = std::min(nearest, dx != 0 ? to_edge(x, dx) : to_edge(z, dz));
    }
    for (const auto [dx, dz, bit] : DIAGONAL_MOVES) {
        if (mask & bit)
            nearest = std::min(nearest, std::sqrt(square(to_edge(x, dx)) + square(to_edge(z, dz))));
    }
    return nearest - std::min(cliff_need, MAX_CLIFF_PAD);
}

/// Negative by as much as a unit with these needs would overlap an obstacle; infinite far from any.
double TerrainNative::spare_room(Vector3 point, double structure_need, double cliff_need) const {
    return std::min(_structure_room(point, structure_need), _edge_room(point, cliff_need));
}

int32_t TerrainNative::room_cache_size() const {
    return static_cast<int32_t>(_room_cache.size());
}

int32_t TerrainNative::room_cache_entries(int32_t cx, int32_t cz, int32_t reach) const {
    const auto found = _room_cache.find({cx, cz, reach});
    return found == _room_cache.end() ? -1 : static_cast<int32_t>(found->second.size());
}

} // namespace rts
