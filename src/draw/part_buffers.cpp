/*
 * Keeps one column of floats per part, which the drawer sizes for a frame and fills instance by
 * instance, and which scripts can fetch as a packed array. The number of parts must be set before
 * a part can be given room, and a write needs that room: one that falls outside it does nothing.
 */
#include "draw/part_buffers.h"

#include "binding/class_db.h"

namespace rts {

void PartBuffers::_bind_methods(ClassBinder<PartBuffers>& bind) {
    bind.method("reset", &PartBuffers::reset, {"part_count"});
    bind.method("part_count", &PartBuffers::part_count);
    bind.method("set_size", &PartBuffers::set_size, {"part", "instances"});
    bind.method("size", &PartBuffers::size, {"part"});
    bind.method("buffer", &PartBuffers::buffer, {"part"});
    bind.method("write", &PartBuffers::write, {"part", "cursor", "bx", "by", "bz", "origin", "color"});
}

bool PartBuffers::allows(int64_t count, const char* things, const char* owner, const char* call) {
    return within_limit(count, MAX_COUNT, things, owner, call);
}

// Replaces all the columns, so each part is empty until set_size gives it room again.
void PartBuffers::reset(int32_t part_count) {
    if (allows(part_count, "parts", CLASS_NAME, "reset"))
        _buffers = std::vector<Column<float>>(std::max(part_count, 0));
}

/// Even at an unchanged size this takes the buffer back from any copy that a script still holds.
void PartBuffers::set_size(int32_t part, int32_t instances) {
    // At MAX_COUNT this is 1,048,576 * 16 = 16,777,216 floats, which still fits an int32_t.
    if (in_range(part, part_count()) && allows(instances, "instances", CLASS_NAME, "set_size"))
        _buffers[part].resize(std::max(instances, 0) * FLOATS_PER_INSTANCE);
}

PackedFloat32Array PartBuffers::buffer(int32_t part) const {
    return in_range(part, part_count()) ? _buffers[part].array() : PackedFloat32Array();
}

void PartBuffers::write(int32_t part, int32_t cursor, Vector3 bx, Vector3 by, Vector3 bz, Vector3 origin,
                        Color color) {
    // The caller gives axes but the buffer holds rows, so the basis is built first.
    write_transform(part, cursor, {Basis::from_axes(bx, by, bz), origin}, color);
}

} // namespace rts
