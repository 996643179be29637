// Heights, normals, and whether ground is level enough to build on.

#include "terrain/terrain_native.h"

#include "math/quick.h"

namespace rts {

namespace {

constexpr double LEVEL_TOLERANCE = 0.05;
constexpr double RELIEF_SLOPE_STEP = 0.1;

/// A little over the highest that the relief can be.
constexpr double RELIEF_BOUND = 0.56;

/// How far across its tile a coordinate lies, from 0 to 1.
double tile_fraction(double coordinate, int32_t line) {
    return clamp((coordinate - Tiles::start(line)) * (1.0 / Tiles::SIZE), 0.0, 1.0);
}

/// Long dunes that meander along z, with ripples across them.
double relief(double x, double z, auto sin) {
    const double meander = sin(z * 0.041);
    const double ripple = sin(x * 0.033 + z * 0.13);
    return sin(meander * 1.7 + x * 0.075) * 0.38 + ripple * 0.17;
}

double quick_relief(double x, double z) {
    return relief(x, z, [](double angle) { return quick_sin(angle); });
}

bool is_uneven(double a, double b) {
    return std::abs(a - b) > LEVEL_TOLERANCE;
}

} // namespace

double TerrainNative::surface_relief(double x, double z) {
    return relief(x, z, [](double angle) { return std::sin(angle); });
}

double TerrainNative::_blend_at(Vector3 world) const {
    const Vector2i tile = Tiles::at(world);
    const auto [c0, c1, c2, c3] = _corners(tile);
    const double fx = tile_fraction(world.x, tile.x);
    const double near_edge = c0 + (c1 - c0) * fx;
    const double far_edge = c3 + (c2 - c3) * fx;
    return near_edge + (far_edge - near_edge) * tile_fraction(world.z, tile.y);
}

double TerrainNative::height_at(Vector3 world) const {
    const double blend = _blend_at(world);
    return relief_enabled ? blend + surface_relief(world.x, world.z) : blend;
}

/// height_at within 1e-12 up to 50,000 from the centre of the field, for drawing only. Farther out the error
/// grows with the distance, to about 1e-8 at 1e9.
double TerrainNative::quick_height_at(Vector3 world) const {
    const double blend = _blend_at(world);
    return relief_enabled ? blend + quick_relief(world.x, world.z) : blend;
}

/// The same for four points, whose relief is taken together.
std::array<double, 4> TerrainNative::quick_heights_at(const std::array<Vector3, 4>& points) const {
    std::array<double, 4> heights, x, z;
    for (size_t i = 0; i < points.size(); ++i) {
        heights[i] = _blend_at(points[i]);
        x[i] = points[i].x;
        z[i] = points[i].z;
    }
    if (relief_enabled) {
        for (size_t i = 0; i < points.size(); ++i)
            heights[i] += quick_relief(x[i], z[i]);
    }
    return heights;
}

/// The height for a caller that only cares about ground within `margin` below the point, or above it.
/// Ground that is certainly lower gives minus infinity, which spares the relief's three sines.
double TerrainNative::height_if_near(Vector3 world, double margin) const {
    return _blend_at(world) + RELIEF_BOUND + margin < world.y ? -INF : height_at(world);
}

Vector3 TerrainNative::surface_normal_at(Vector3 at) const {
    const Vector2i tile = Tiles::at(at);
    const auto [c0, c1, c2, c3] = _corners(tile);
    const float fx = tile_fraction(at.x, tile.x);
    const float fz = tile_fraction(at.z, tile.y);
    double slope_x = ((c1 - c0) + ((c2 - c3) - (c1 - c0)) * fz) / Tiles::SIZE;
    double slope_z = ((c3 - c0) + ((c2 - c1) - (c3 - c0)) * fx) / Tiles::SIZE;
    if (relief_enabled) {
        constexpr double STEP = RELIEF_SLOPE_STEP;
        constexpr double PER_UNIT = 0.5 / STEP;
        slope_x += (surface_relief(at.x + STEP, at.z) - surface_relief(at.x - STEP, at.z)) * PER_UNIT;
        slope_z += (surface_relief(at.x, at.z + STEP) - surface_relief(at.x, at.z - STEP)) * PER_UNIT;
    }
    return Vector3(-slope_x, 1.0f, -slope_z).normalized();
}

bool TerrainNative::is_flat(int32_t tx, int32_t tz) const {
    if (!Tiles::contains({tx, tz}))
        return false;
    const auto [c0, c1, c2, c3] = _corners({tx, tz});
    return !is_uneven(c1, c0) && !is_uneven(c2, c0) && !is_uneven(c3, c0);
}

bool TerrainNative::is_buildable(Vector3 centre, double radius) const {
    const double base = height_at(centre) - (relief_enabled ? surface_relief(centre.x, centre.z) : 0.0);
    return !Tiles::under(centre, radius).any_of([&](Vector2i tile) {
        return !is_flat(tile.x, tile.y) || _is_blocked(tile) || is_uneven(_corners(tile).c0, base);
    });
}

} // namespace rts
