// Calls into the game's terrain script, which searches routes and keeps the footprints. Without one,
// every route is a straight line.

#include "sim/sim_native.h"

namespace rts {

void SimNative::_p_set_terrain_object(const Object& value) {
    terrain_object = value;
    _terrain_native = {};
    const Ref<TerrainNative> native(value.get("native"));
    // The script's getter may have linked another object meanwhile.
    if (terrain_object.pointer() == value.pointer())
        _terrain_native = native;
}

Variant SimNative::_call_terrain(const char* method, const auto&... args) {
    const Variant result = terrain_object.call(method, args...);
    _refresh_pointers();
    return result;
}

PackedVector3Array SimNative::_find_path(Vector3 from, Vector3 to, double clearance) {
    if (!terrain_object)
        return PackedVector3Array::filled(1, to);
    return _call_terrain("find_path", from, to, clearance).to<PackedVector3Array>();
}

Vector3 SimNative::_reachable_destination(Vector3 from, Vector3 to) {
    return terrain_object ? _call_terrain("reachable_destination", from, to).to<Vector3>() : to;
}

void SimNative::_set_structure(Vector3 at, double radius, bool present) {
    _call_terrain("set_structure", at, radius, present);
}

void SimNative::_clear_structures() {
    _call_terrain("clear_structures");
}

} // namespace rts
