// Pushes ground units off the footprint of a new building.

#include "sim/sim_native.h"

namespace rts {

namespace {

/// Footprints are whole cells, so they can reach this far beyond the building's radius.
constexpr double FOOTPRINT_OVERHANG = 2.0;
constexpr double EVICTION_MARGIN = 0.5;
constexpr double AT_CENTRE_SQUARED = 0.01;

/// Straight out of the nearest side of the square, to `distance` from its centre.
Vector3 out_of_square(Vector3 offset, double distance) {
    if (std::abs(offset.x) >= std::abs(offset.z))
        return Vector3(offset.x < 0.0f ? -distance : distance, 0.0f, offset.z);
    return Vector3(offset.x, 0.0f, offset.z < 0.0f ? -distance : distance);
}

} // namespace

void SimNative::_evict_units(int32_t structure, Vector3 at, double radius) {
    const TerrainNative& ground = terrain();
    for (const int32_t id : _gather_cells(_coarse_grid, at, radius + _max_crowd_radius)) {
        if (id == structure || !_is_occupied(id) || _is_building(id) || is_air(id) || !_is_mobile(id))
            continue;
        Vector3 offset = pos[id] - at;
        const double extent = std::max(std::abs(offset.x), std::abs(offset.z));
        if (extent > radius + FOOTPRINT_OVERHANG || (extent > radius && !ground.is_built_over(pos[id])))
            continue;

        if (offset.flat_length_squared() < AT_CENTRE_SQUARED)
            offset = heading(yaw[id]);
        const Vector3 outside = at + out_of_square(offset, _radius_of(id) + radius + EVICTION_MARGIN);
        pos[id] = ground.ground_at(ground.nearest_open_ground(outside));
        _moved(id);
        if (hold[id] == 1 && ground.is_built_over(order_pos[id]))
            order_pos[id] = pos[id];
    }
}

} // namespace rts
