#pragma once

#include "binding/column.h"
#include "binding/object.h"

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
        if (float* out = _instance(part, cursor)) {
            const auto& [rows] = transform.basis;
            _put(out, rows[0], transform.origin.x);
            _put(out + 4, rows[1], transform.origin.y);
            _put(out + 8, rows[2], transform.origin.z);
            _put(out + 12, {color.r, color.g, color.b}, color.a);
        }
    }

    /// An instance of all zeros, which draws nothing.
    void write_blank(int32_t part, int32_t cursor) {
        if (float* out = _instance(part, cursor))
            std::fill_n(out, FLOATS_PER_INSTANCE, 0.0f);
    }

private:
    /// A PartInstance: the three rows of its transform, then its colour.
    static constexpr int32_t FLOATS_PER_INSTANCE = 16;

    static void _put(float* out, Vector3 first_three, float fourth) {
        out[0] = first_three.x;
        out[1] = first_three.y;
        out[2] = first_three.z;
        out[3] = fourth;
    }

    /// Null for an instance that the buffer does not have.
    float* _instance(int32_t part, int32_t cursor) {
        const int64_t first = int64_t{cursor} * FLOATS_PER_INSTANCE;
        return in_range(first, size(part)) ? &_buffers[part][static_cast<int32_t>(first)] : nullptr;
    }

    std::vector<Column<float>> _buffers;
};

} // namespace rts
