// The ruins of buildings, which last until they age away or are built over.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr double WRECK_SECONDS = 300.0;
constexpr double SAME_SPOT_DISTANCE = 0.5;

/// Where a wreck stands in the list now, or -1.
int64_t index_of(const StructureWreck& wreck, const Array& wrecks) {
    for (int64_t i = 0; const Variant* record = wrecks.peek(i); ++i) {
        const std::optional<StructureWreck> listed = StructureWreck::read(*record);
        if (listed && listed->id == wreck.id && listed->position == wreck.position)
            return i;
    }
    return -1;
}

} // namespace

/// Gives the new wreck's id.
int32_t SimNative::_leave_wreck(int32_t building) {
    const int32_t id = _next_wreck_id++;
    const StructureWreck wreck{id, def_id[building], pos[building], _radius_of(building), WRECK_SECONDS};
    structure_wrecks.append(wreck.to_array());
    return id;
}

void SimNative::_age_wrecks(double delta) {
    for (int64_t i = 0; const Variant* record = structure_wrecks.peek(i); ++i) {
        const std::optional<StructureWreck> wreck = StructureWreck::read(*record);
        if (!wreck)
            continue;
        const double remaining = wreck->remaining - delta;
        record->to<Array>().set(StructureWreck::REMAINING, remaining);
        if (remaining <= 0.0 && structure_wrecks.remove_at(i))
            --i;
    }
}

/// Removes the wrecks under a new site, and tells whether it rebuilds one of them.
bool SimNative::_clear_wrecks_at(int32_t definition, Vector3 at) {
    const double radius = _d_radius[definition];
    const uint32_t epoch = _epoch;
    bool rebuilds = false;
    // Handlers may change the list, so the walk is over a copy, and each wreck is looked up again.
    const Array wrecks = structure_wrecks.duplicate();
    for (int64_t i = 0; const Variant* record = wrecks.peek(i); ++i) {
        const std::optional<StructureWreck> wreck = StructureWreck::read(*record);
        if (!wreck || !(at.distance_squared_to(wreck->position) < square(radius + wreck->radius)) ||
            index_of(*wreck, structure_wrecks) < 0)
            continue;
        rebuilds |= wreck->definition == definition && at.distance_to(wreck->position) < SAME_SPOT_DISTANCE;
        _emit("wreck_cleared", wreck->id);
        if (epoch != _epoch)
            break;
        structure_wrecks.remove_at(index_of(*wreck, structure_wrecks));
    }
    return rebuilds;
}

} // namespace rts
