// Which tile edges a walker can cross, and whether a straight walk is clear.

#include "terrain/terrain_native.h"

namespace rts {

namespace {

constexpr double SEAM_TOLERANCE = 0.05;
constexpr double MIN_WALK = 0.001;
constexpr double MIN_WIDE_WALK_SQUARED = 1e-6;
constexpr float SAMPLES_PER_UNIT = 0.5f;

/// A walk may start off the field; this bounds the time it takes, far beyond any real one.
constexpr float MAX_WALK = 16384.0f;

/// So many samples of a long walk are passed over at once where they lie on plain ground.
constexpr int32_t LEAP = 16;

bool meet(double a, double b) {
    return std::abs(a - b) < SEAM_TOLERANCE;
}

} // namespace

/// The ground is continuous across the shared edge, and the tile entered is not blocked.
bool TerrainNative::_connects(Vector2i a, Vector2i b) const {
    if (_is_blocked(b))
        return false;
    const Corners from = _corners(a);
    const Corners to = _corners(b);
    if (b.x - a.x == 1)
        return meet(from.c1, to.c0) && meet(from.c2, to.c3);
    if (b.x - a.x == -1)
        return meet(from.c0, to.c1) && meet(from.c3, to.c2);
    if (b.y - a.y == 1)
        return meet(from.c3, to.c0) && meet(from.c2, to.c1);
    return meet(from.c0, to.c3) && meet(from.c1, to.c2);
}

/// A corner can be cut only when both ways around it are open.
bool TerrainNative::_connects_diagonally(Vector2i a, Vector2i b) const {
    const Vector2i along_x{b.x, a.y};
    const Vector2i along_z{a.x, b.y};
    return _connects(a, along_x) && _connects(along_x, b) && _connects(a, along_z) && _connects(along_z, b);
}

bool TerrainNative::connects(int32_t ax, int32_t az, int32_t bx, int32_t bz) const {
    return Tiles::contains({ax, az}) && Tiles::contains({bx, bz}) && _connects({ax, az}, {bx, bz});
}

uint8_t TerrainNative::_forbidden_moves(Vector2i tile) const {
    const auto can_step = [&](int32_t dx, int32_t dz) {
        return connects(tile.x, tile.y, tile.x + dx, tile.y + dz);
    };
    uint8_t mask = 0;
    for (const auto [dx, dz, bit] : STRAIGHT_MOVES) {
        if (!can_step(dx, dz))
            mask |= bit;
    }
    // A diagonal that a straight bit already rules out gets no bit of its own.
    for (const auto [dx, dz, bit] : DIAGONAL_MOVES) {
        if (can_step(dx, 0) && can_step(0, dz) && !_connects_diagonally(tile, {tile.x + dx, tile.y + dz}))
            mask |= bit;
    }
    return mask;
}

void TerrainNative::build_edge_masks() {
    edge_mask.refresh();
    Tiles::ALL.for_each([this](Vector2i tile) { edge_mask[Tiles::index(tile)] = _forbidden_moves(tile); });
    forget_open_tiles();
}

/// Whether a patch has no structure in it, and every move out of each of its tiles is allowed.
bool TerrainNative::_is_plain(Vector2i patch) const {
    Openness& known = _plain_patches[Patches::index(patch)];
    if (known == Openness::UNKNOWN) {
        const auto is_obstacle = [this](Vector2i tile) {
            return _forbidden_moves(tile) != 0 ||
                   cells_of_tile(tile).any_of([this](Vector2i cell) { return _is_built_over(cell); });
        };
        const Tiles::Block tiles = Tiles::under(Patches::centre(patch), (Patches::SIZE - Tiles::SIZE) / 2);
        known = tiles.any_of(is_obstacle) ? Openness::CLOSED : Openness::OPEN;
    }
    return known == Openness::OPEN;
}

bool TerrainNative::_is_plain_between(Vector3 a, Vector3 b) const {
    const Patches::Block patches{Patches::at({std::min(a.x, b.x), 0.0f, std::min(a.z, b.z)}),
                                 Patches::at({std::max(a.x, b.x), 0.0f, std::max(a.z, b.z)})};
    return !patches.any_of([this](Vector2i patch) { return !_is_plain(patch); });
}

bool TerrainNative::_walk_line_clear(Vector3 from, Vector3 to, bool ignore_structures) const {
    if (std::abs(to.x) >= FIELD_EXTENT || std::abs(to.z) >= FIELD_EXTENT)
        return false;
    const Vector3 way = to - from;
    const float length = way.flat_length();
    if (length < MIN_WALK)
        return true;
    Vector2i tile = Tiles::at(from);
    if (!(length <= MAX_WALK) || _is_blocked(tile))
        return false;

    const int32_t steps = truncate(std::ceil(length * SAMPLES_PER_UNIT));
    const auto sample = [&](int32_t i) {
        return from + way * (static_cast<float>(i) / static_cast<float>(steps));
    };
    for (int32_t i = 1; i <= steps; ++i) {
        if (i % LEAP == 1 && steps > LEAP) {
            const int32_t last = std::min(i + LEAP - 1, steps);
            const Vector3 here = sample(i - 1);
            const Vector3 there = sample(last);
            // Off the field, one cell of the border stands for all the ground beyond it.
            if (_is_plain_between(here, there) || (i > 1 && Cells::at(here) == Cells::at(there))) {
                tile = Tiles::at(there);
                i = last;
                continue;
            }
        }
        const Vector2i cell = Cells::at(sample(i));
        if (!ignore_structures && _is_built_over(cell))
            return false;
        const Vector2i next = tile_of_cell(cell);
        if (next == tile)
            continue;
        const bool diagonal = next.x != tile.x && next.y != tile.y;
        if (!(diagonal ? _connects_diagonally(tile, next) : _connects(tile, next)))
            return false;
        tile = next;
    }
    return true;
}

bool TerrainNative::has_clear_walk(Vector3 from, Vector3 to, double radius) const {
    // Whoever stands inside a footprint may walk out of it.
    const bool ignore_structures = is_built_over(from);
    if (!_walk_line_clear(from, to, ignore_structures))
        return false;
    const Vector3 way = to - from;
    if (!(radius > 0.0 && way.flat_length_squared() >= MIN_WIDE_WALK_SQUARED))
        return true;
    const Vector3 side = Vector3(-way.z, 0.0f, way.x).normalized() * radius;
    return _walk_line_clear(from + side, to + side, ignore_structures) &&
           _walk_line_clear(from - side, to - side, ignore_structures);
}

} // namespace rts
