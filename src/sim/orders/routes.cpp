// Getting a unit its path. Route searches run the terrain script, which may remove the unit.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr int32_t MAX_REPATHS_PER_TICK = 24;

} // namespace

/// An empty path is stored as no entry at all. The old one goes last, since letting go of it may run script
/// code.
void SimNative::_set_path(int32_t id, const PackedVector3Array& path) {
    path_index[id] = 0;
    if (path.is_empty())
        paths.erase(id);
    else
        paths.set(id, path);
}

void SimNative::_set_path(int32_t id, std::optional<Vector3> exit, const PackedVector3Array& route) {
    if (!exit)
        return _set_path(id, route);
    std::vector<Vector3> waypoints{*exit};
    std::ranges::copy(route.view(), std::back_inserter(waypoints));
    _set_path(id, PackedVector3Array(waypoints));
}

void SimNative::_route_to(int32_t id, Vector3 destination) {
    const Handle unit = _handle(id);
    const PackedVector3Array route = _find_path(pos[id], destination, _clearance(def_id[id]));
    if (_survives(unit))
        _set_path(id, route);
}

/// Routes a unit to as near a point as it can get.
void SimNative::_route_toward(int32_t id, Vector3 wanted) {
    const Handle unit = _handle(id);
    const Vector3 destination = _reachable_destination(pos[id], wanted);
    if (_survives(unit))
        _route_to(id, destination);
}

/// The waypoint that takes a unit out of its factory, while it is still inside.
std::optional<Vector3> SimNative::_exit_path(int32_t unit) const {
    const int32_t factory = read_index(rolling_out.get(unit));
    if (_is_live(factory) && terrain().is_built_over(pos[unit]))
        return factory_exit(factory);
    return std::nullopt;
}

Vector3 SimNative::_route_start(int32_t unit) {
    if (const std::optional<Vector3> exit = _exit_path(unit))
        return *exit;
    rolling_out.erase(unit);
    return pos[unit];
}

/// Chasing and stuck units share one budget of route searches per tick.
bool SimNative::_take_repath() {
    if (_repaths_this_tick >= MAX_REPATHS_PER_TICK)
        return false;
    ++_repaths_this_tick;
    return true;
}

} // namespace rts
