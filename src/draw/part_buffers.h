#pragma once

#include "binding/column.h"
#include "binding/object.h"

#include <cstring>
#include <vector>

namespace rts {

template <typename T>
class ClassBinder;

/// One buffer per drawable part, in the layout of a MultiMesh with 3D transforms and colours.
class PartBuffers final : public Instance {
public:
    static constexpr const char* CLASS_NAME = "PartBuffers";
    static constexpr const char* BASE_CLASS = "RefCounted";

    /// The most parts, and the most instances of one.
    static constexpr int32_t MAX_COUNT = 1 << 20;

    /// Whether a count is within MAX_COUNT. If not, the call is reported as refused.
    static bool allows(int64_t count, const char* things, const char* owner, const char* call);

    static void _bind_methods(ClassBinder<PartBuffers>& bind);

    void reset(int32_t part_count);
    int32_t part_count() const { return static_cast<int32_t>(_buffers.size()); }
    void set_size(int32_t part, int32_t instances);
    int32_t size(int32_t part) const { return in_range(part, part_count()) ? _buffers[part].size() : 0; }
    PackedFloat32Array buffer(int32_t part) const;
    void write(int32_t part, int32_t cursor, Vector3 bx, Vector3 by, Vector3 bz, Vector3 origin, Color color);

    void write_transform(int32_t part, int32_t cursor, const Transform3D& transform, Color color) {
        const auto& [rows] = transform.basis;
        const Vector3 origin = transform.origin;
        _store(part, cursor, {{{rows[0], origin.x}, {rows[1], origin.y}, {rows[2], origin.z}}, color});
    }

    /// An instance of all zeros, which draws nothing.
    void write_blank(int32_t part, int32_t cursor) { _store(part, cursor, {{}, {0.0f, 0.0f, 0.0f, 0.0f}}); }

private:
    struct PartInstance {
        struct Row {
            Vector3 basis;
            float origin;
        };
        Row rows[3];
        Color color;
    };
    static constexpr int32_t FLOATS_PER_INSTANCE = 16;
    static_assert(sizeof(PartInstance) == FLOATS_PER_INSTANCE * sizeof(float));

    void _store(int32_t part, int32_t cursor, const PartInstance& instance) {
        if (in_range(cursor, size(part) / FLOATS_PER_INSTANCE))
            std::memcpy(&_buffers[part][cursor * FLOATS_PER_INSTANCE], &instance, sizeof(instance));
    }

    std::vector<Column<float>> _buffers;
};

} // namespace rts
