#pragma once

// The playing field and the square grids laid over it.

#include "math/vector.h"

namespace rts {

/// The field is the x/z square from -FIELD_EXTENT to FIELD_EXTENT.
inline constexpr double FIELD_EXTENT = 512.0;

/// A grid over the field, stored by rows. A Vector2i names a square by its column (x) and row (z).
template <int32_t SQUARE_SIZE>
struct FieldGrid {
    static constexpr double SIZE = SQUARE_SIZE;
    static constexpr int32_t SIDE = static_cast<int32_t>(2 * FIELD_EXTENT) / SQUARE_SIZE;
    static constexpr int32_t COUNT = SIDE * SIDE;

    static constexpr bool contains(Vector2i square) {
        return in_range(square.x, SIDE) && in_range(square.y, SIDE);
    }
    static constexpr int32_t index(Vector2i square) { return square.y * SIDE + square.x; }

    /// The column or row of a coordinate. Beyond the field it is the nearest one; for NaN, the first.
    static constexpr int32_t line_at(double coordinate) {
        return truncate_into((coordinate + FIELD_EXTENT) * (1.0 / SIZE), 0, SIDE - 1);
    }
    static constexpr Vector2i at(Vector3 world) { return {line_at(world.x), line_at(world.z)}; }
    static constexpr int32_t index_at(Vector3 world) { return index(at(world)); }

    /// The coordinate at which a column or row begins.
    static constexpr double start(int32_t line) { return line * SIZE - FIELD_EXTENT; }
    static constexpr Vector3 centre(Vector2i square) {
        return Vector3(start(square.x) + SIZE / 2, 0.0f, start(square.y) + SIZE / 2);
    }

    /// A rectangle of squares, both ends included. Empty when an end lies before its start.
    struct Block {
        Vector2i first;
        Vector2i last;

        /// Visits the squares row by row until `visit` answers true, and tells whether it did.
        bool any_of(auto visit) const {
            for (int32_t row = first.y; row <= last.y; ++row) {
                for (int32_t column = first.x; column <= last.x; ++column) {
                    if (visit(Vector2i{column, row}))
                        return true;
                }
            }
            return false;
        }

        void for_each(auto visit) const {
            any_of([&visit](Vector2i square) {
                visit(square);
                return false;
            });
        }

        /// Wider by a margin on every side, as far as the grid goes.
        constexpr Block grown(int32_t margin) const {
            margin = clamp(margin, -SIDE, SIDE);
            return {{std::max(first.x - margin, 0), std::max(first.y - margin, 0)},
                    {std::min(last.x + margin, SIDE - 1), std::min(last.y + margin, SIDE - 1)}};
        }
    };

    static constexpr Block ALL{{0, 0}, {SIDE - 1, SIDE - 1}};

    static constexpr Block around(Vector2i square, int32_t reach) {
        return Block{square, square}.grown(reach);
    }

    /// The squares under a footprint that reaches `radius` from its centre in x and z.
    static constexpr Block under(Vector3 centre, float radius) {
        const Vector3 corner(radius, 0.0f, radius);
        return {at(centre - corner), at(centre + corner)};
    }
};

inline constexpr int32_t TILE_SIZE = 8;
inline constexpr int32_t CELL_SIZE = 4;

using Tiles = FieldGrid<TILE_SIZE>; // Heights, levels and walk connectivity.
using Cells = FieldGrid<CELL_SIZE>; // Structure footprints.

/// A structure's square on the ground. It takes the cells whose centres lie inside it.
struct Footprint {
    Vector3 centre;
    double radius;

    bool contains(Vector3 point) const {
        return std::abs(point.x - centre.x) < radius && std::abs(point.z - centre.z) < radius;
    }
    bool covers(Vector2i cell) const { return contains(Cells::centre(cell)); }
    bool overlaps(const Footprint& other) const {
        return Footprint{centre, radius + other.radius}.contains(other.centre);
    }

    void for_each_cell(auto visit) const {
        Cells::under(centre, radius).for_each([&](Vector2i cell) {
            if (covers(cell))
                visit(cell);
        });
    }
};

constexpr Vector2i tile_of_cell(Vector2i cell) {
    return {cell.x / 2, cell.y / 2};
}

constexpr Cells::Block cells_of_tile(Vector2i tile) {
    return {{2 * tile.x, 2 * tile.y}, {2 * tile.x + 1, 2 * tile.y + 1}};
}

} // namespace rts
