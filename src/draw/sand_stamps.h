#pragma once

#include "binding/object.h"

#include <vector>

namespace rts {

template <typename T>
class ClassBinder;

/// Ground marks, queued as triangles in a ground texture's pixels and drawn in one renderer call.
class SandStamps final : public Instance {
public:
    static constexpr const char* CLASS_NAME = "SandStamps";
    static constexpr const char* BASE_CLASS = "RefCounted";

    static void _bind_methods(ClassBinder<SandStamps>& bind);

    void configure(double px_per_unit, double extent);
    void segment(Vector3 a, Vector3 b, double width, double depth, double travel);
    void disc(Vector3 at, double radius, double depth);
    void scorch(Vector3 at, double radius, double strength);
    int32_t pending() const { return _pending; }
    void flush(RID item, RID texture);
    void clear();

private:
    Vector2 _pixel_at(Vector3 world) const;
    int32_t _begin_stamp(size_t vertices, size_t indices);
    void _add_vertex(Vector2 point, Color color, Vector2 uv);
    void _fan(Vector2 centre, Color centre_color, Color rim_color, Vector2 uv, double radius_px);

    std::vector<Vector2> _points;
    std::vector<Color> _colors;
    std::vector<Vector2> _uvs;
    std::vector<int32_t> _indices;
    double _px_per_unit = 1.0;
    double _extent = 512.0;
    int32_t _pending = 0;
};

} // namespace rts
