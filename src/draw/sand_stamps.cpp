#include "draw/sand_stamps.h"

#include "binding/class_db.h"
#include "binding/globals.h"
#include "binding/room.h"

namespace rts {

namespace {

/// Segments reach this many pixels past their ends, so that a chain of them shows no gaps.
constexpr double SEGMENT_OVERLAP = 0.35;

constexpr int32_t FAN_TRIANGLES = 20;
constexpr Vector2 FAN_UV{0.2f, 0.5f};

} // namespace

void SandStamps::_bind_methods(ClassBinder<SandStamps>& bind) {
    bind.method("configure", &SandStamps::configure, {"px_per_unit", "extent"});
    bind.method("segment", &SandStamps::segment, {"a", "b", "width", "depth", "travel"}, {0.0});
    bind.method("disc", &SandStamps::disc, {"at", "radius", "depth"});
    bind.method("scorch", &SandStamps::scorch, {"at", "radius", "strength"});
    bind.method("pending", &SandStamps::pending);
    bind.method("flush", &SandStamps::flush, {"item", "texture"});
    bind.method("clear", &SandStamps::clear);
}

void SandStamps::configure(double px_per_unit, double extent) {
    _px_per_unit = px_per_unit;
    _extent = extent;
}

Vector2 SandStamps::_pixel_at(Vector3 world) const {
    return Vector2(world.x + _extent, world.z + _extent) * _px_per_unit;
}

/// Gives the index of the stamp's first vertex. Room for all of it is made first, so that a stamp which runs
/// out of memory queues nothing, and the lists stay of one length.
int32_t SandStamps::_begin_stamp(size_t vertices, size_t indices) {
    make_room(_points, vertices);
    make_room(_colors, vertices);
    make_room(_uvs, vertices);
    make_room(_indices, indices);
    ++_pending;
    return static_cast<int32_t>(_points.size());
}

void SandStamps::_add_vertex(Vector2 point, Color color, Vector2 uv) {
    _points.push_back(point);
    _colors.push_back(color);
    _uvs.push_back(uv);
}

/// Along the quad, u runs on from `travel` in world units; across it, v runs from 0 to 1.
void SandStamps::segment(Vector3 a, Vector3 b, double width, double depth, double travel) {
    const Vector2 start = _pixel_at(a);
    const Vector2 end = _pixel_at(b);
    const Vector2 way = end - start;
    const float length = way.length();
    const auto [sin, cos] = sin_cos(std::atan2(way.y, way.x));

    const Vector2 middle = (start + end) * 0.5f;
    const Vector2 along = Vector2{cos, sin} * (length / 2.0 + SEGMENT_OVERLAP);
    const Vector2 across = Vector2{-sin, cos} * (width * _px_per_unit * 0.5);
    const float first_u = travel - SEGMENT_OVERLAP / _px_per_unit;
    const float last_u = travel + (length + SEGMENT_OVERLAP) / _px_per_unit;
    const Color color(depth, depth, depth, 1.0f);

    const int32_t base = _begin_stamp(4, 6);
    _add_vertex(middle - along - across, color, {first_u, 0.0f});
    _add_vertex(middle + along - across, color, {last_u, 0.0f});
    _add_vertex(middle + along + across, color, {last_u, 1.0f});
    _add_vertex(middle - along + across, color, {first_u, 1.0f});
    _indices.insert(_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void SandStamps::disc(Vector3 at, double radius, double depth) {
    _fan(_pixel_at(at), Color(depth, 0.0f, 1.0f, 1.0f), {0.0f, 0.0f, 1.0f, 1.0f}, FAN_UV,
         radius * _px_per_unit);
}

void SandStamps::scorch(Vector3 at, double radius, double strength) {
    _fan(_pixel_at(at), Color(0.0f, 0.0f, strength, 0.0f), {0.0f, 0.0f, 0.0f, 0.0f}, FAN_UV,
         radius * _px_per_unit);
}

void SandStamps::_fan(Vector2 centre, Color centre_color, Color rim_color, Vector2 uv, double radius_px) {
    const int32_t base = _begin_stamp(FAN_TRIANGLES + 2, 3 * FAN_TRIANGLES);
    _add_vertex(centre, centre_color, uv);
    for (int32_t k = 0; k <= FAN_TRIANGLES; ++k) {
        const auto [sin, cos] = sin_cos(k * TAU / FAN_TRIANGLES);
        _add_vertex(centre + Vector2(cos, sin) * radius_px, rim_color, uv);
    }
    for (int32_t i = 0; i < FAN_TRIANGLES; ++i)
        _indices.insert(_indices.end(), {base, base + 1 + i, base + 2 + i});
}

void SandStamps::flush(RID item, RID texture) {
    if (_pending > 0) {
        canvas_item_add_triangle_array(item, PackedInt32Array(_indices), PackedVector2Array(_points),
                                       PackedColorArray(_colors), PackedVector2Array(_uvs), texture);
    }
    clear();
}

void SandStamps::clear() {
    _points.clear();
    _colors.clear();
    _uvs.clear();
    _indices.clear();
    _pending = 0;
}

} // namespace rts
