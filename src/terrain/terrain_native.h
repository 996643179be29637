#pragma once

#include "binding/column.h"
#include "binding/object.h"
#include "terrain/field.h"

#include <unordered_map>
#include <vector>

namespace rts {

template <typename T>
class ClassBinder;

/// The ground of a match: grids that the scripts fill, and the queries on them. Tiles and cells
/// outside the grids answer false or 0; world points outside the field are clamped onto it.
class TerrainNative final : public Instance {
public:
    static constexpr const char* CLASS_NAME = "TerrainNative";
    static constexpr const char* BASE_CLASS = "RefCounted";

    // terrain_native.cpp
    static void _bind_methods(ClassBinder<TerrainNative>& bind);
    bool is_ramp(int32_t tx, int32_t tz) const;
    bool is_blocked(int32_t tx, int32_t tz) const;
    int32_t cell_value(int32_t cx, int32_t cz) const;
    int32_t edge_mask_at(int32_t tx, int32_t tz) const;
    bool is_built_over(Vector3 world) const { return _is_built_over(Cells::at(world)); }
    uint8_t level_of(Vector2i tile) const { return level[Tiles::index(tile)]; }
    Vector3 deposit(int32_t index) const { return deposits.get(index); }

    // surface.cpp
    static double surface_relief(double x, double z);
    double height_at(Vector3 world) const;
    Vector3 ground_at(Vector3 world) const { return Vector3(world.x, height_at(world), world.z); }
    std::array<double, 4> quick_heights_at(const std::array<Vector3, 4>& points) const;
    double quick_height_at(Vector3 world) const;
    double height_if_near(Vector3 world, double margin) const;
    Vector3 surface_normal_at(Vector3 at) const;
    bool is_flat(int32_t tx, int32_t tz) const;
    bool is_buildable(Vector3 centre, double radius) const;

    // walking.cpp
    bool connects(int32_t ax, int32_t az, int32_t bx, int32_t bz) const;
    void build_edge_masks();
    bool has_clear_walk(Vector3 from, Vector3 to, double radius) const;

    // structures.cpp
    PackedInt32Array set_structure(Vector3 centre, double radius, bool present);
    void clear_structures();
    bool tile_open(int32_t tx, int32_t tz, int32_t margin) const;
    void forget_open_tiles();
    Vector3 nearest_open_ground(Vector3 world) const;
    int32_t nearest_deposit(Vector3 world, double max_distance) const;

    // room.cpp
    double spare_room(Vector3 point, double structure_need, double cliff_need) const;
    int32_t room_cache_size() const;
    int32_t room_cache_entries(int32_t cx, int32_t cz, int32_t reach) const;

private:
    static constexpr uint8_t NO_RAMP = 255;

    /// A way out of a tile, and its bit in the tile's edge mask: set when the move is forbidden.
    struct Move {
        int32_t dx;
        int32_t dz;
        uint8_t bit;
    };
    static constexpr Move STRAIGHT_MOVES[] = {{-1, 0, 1}, {1, 0, 2}, {0, -1, 4}, {0, 1, 8}};
    static constexpr Move DIAGONAL_MOVES[] = {{-1, -1, 16}, {1, -1, 32}, {-1, 1, 64}, {1, 1, 128}};

    /// A tile's corner heights, going round from (x0, z0) through (x1, z0) and (x1, z1) to (x0, z1).
    struct Corners {
        double c0, c1, c2, c3;
    };

    using Patches = FieldGrid<4 * TILE_SIZE>;

    enum class Openness : uint8_t { UNKNOWN, OPEN, CLOSED };

    struct RoomKey {
        int32_t cx;
        int32_t cz;
        int32_t reach;

        bool operator==(const RoomKey&) const = default;
    };
    struct RoomKeyHasher {
        size_t operator()(const RoomKey& key) const noexcept;
    };

    // A value of exactly 1 stops a walker. Any nonzero value counts against openness and free room.
    bool _is_blocked(Vector2i tile) const { return blocked[Tiles::index(tile)] == 1; }
    bool _is_built_over(Vector2i cell) const { return structure_cells[Cells::index(cell)] == 1; }
    bool _is_occupied(Vector2i cell) const { return structure_cells[Cells::index(cell)] != 0; }

    Corners _corners(Vector2i tile) const {
        const int32_t first = 4 * Tiles::index(tile);
        return {corner[first], corner[first + 1], corner[first + 2], corner[first + 3]};
    }

    double _blend_at(Vector3 world) const;
    bool _connects(Vector2i a, Vector2i b) const;
    bool _connects_diagonally(Vector2i a, Vector2i b) const;
    uint8_t _forbidden_moves(Vector2i tile) const;
    bool _is_plain(Vector2i patch) const;
    bool _is_plain_between(Vector3 a, Vector3 b) const;
    void _forget_plain_patches() { _plain_patches.fill(Openness::UNKNOWN); }
    bool _walk_line_clear(Vector3 from, Vector3 to, bool ignore_structures) const;
    bool _is_open(Vector2i tile, int32_t margin) const;
    void _forget_structures();
    double _structure_room(Vector3 point, double structure_need) const;
    const std::vector<Vector2i>& _cached_cells(const RoomKey& key) const;
    void _forget_room() const;
    double _edge_room(Vector3 point, double cliff_need) const;

    Column<uint8_t> level{Tiles::COUNT};
    Column<uint8_t> ramp{Tiles::COUNT, NO_RAMP};
    Column<float> corner{4 * Tiles::COUNT};
    Column<uint8_t> blocked{Tiles::COUNT};
    Column<uint8_t> structure_cells{Cells::COUNT};
    Column<uint8_t> edge_mask{Tiles::COUNT};
    PackedVector3Array deposits;
    bool relief_enabled = false;
    bool room_cache_enabled = true;

    // Both caches outlive the assignment of a grid: only the methods that stamp or forget empty them.
    mutable std::unordered_map<RoomKey, std::vector<Vector2i>, RoomKeyHasher> _room_cache;
    mutable size_t _room_cache_cells = 0; // In all its lists.
    mutable std::array<Openness, Tiles::COUNT> _open_tiles{};
    mutable int32_t _open_tiles_margin = -1;

    // Where nothing can stop a walker. Unlike the other two, this follows every change of a grid.
    mutable std::array<Openness, Patches::COUNT> _plain_patches{};
};

} // namespace rts
