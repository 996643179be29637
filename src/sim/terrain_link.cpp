// Calls into the game's terrain script, which searches routes and keeps the footprints. Without one,
// every route is a straight line.

#include "sim/sim_native.h"

namespace rts {

void SimNative::_p_set_terrain_object(const Object& value) {
    const LetGoLast previous{terrain_object}; // Its script must find the link made.
    _reported_terrain_methods.clear();
    terrain_object = value;
    _terrain_native = {};
    const Ref<TerrainNative> native(value.get("native"));
    // The script's getter may have linked another object meanwhile.
    if (terrain_object.pointer() == value.pointer())
        _terrain_native = native;
}

/// Gives nothing when no terrain is linked, or when it has no method that takes these arguments.
template <typename T>
std::optional<T> SimNative::_call_terrain(const char* method, const char* parameters, const auto&... args) {
    // The script's answer is let go of before anything goes on, since that may run script code too.
    std::optional<T> answer;
    if (std::optional<Variant> result = terrain_object.call(method, args...))
        answer = result->to<T>();
    else if (terrain_object && _reported_terrain_methods.insert(method).second)
        refuse("Sim", "terrain_object", std::string("a method ") + method + parameters, "none like it");
    _after_script();
    return answer;
}

PackedVector3Array SimNative::_find_path(Vector3 from, Vector3 to, double clearance) {
    const auto route =
        _call_terrain<PackedVector3Array>("find_path", "(from, to, clearance)", from, to, clearance);
    return route ? *route : PackedVector3Array::filled(1, to);
}

Vector3 SimNative::_reachable_destination(Vector3 from, Vector3 to) {
    return _call_terrain<Vector3>("reachable_destination", "(from, to)", from, to).value_or(to);
}

/// The stamping methods' answers mean nothing.
void SimNative::_set_structure(Vector3 at, double radius, bool present) {
    _call_terrain<bool>("set_structure", "(centre, radius, present)", at, radius, present);
}

void SimNative::_clear_structures() {
    _call_terrain<bool>("clear_structures", "()");
}

} // namespace rts
