// The ruins of buildings, which last until they age away or are built over.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr double WRECK_SECONDS = 300.0;
constexpr double SAME_SPOT_DISTANCE = 0.5;

/// A shorter list is read anew for every site, and loses each wreck right after its signal. Both take
/// time in proportion to the list, so a longer one is read once, and loses a site's wrecks together.
constexpr int64_t LONG_LIST = 1024;

} // namespace

/// A wreck, and where it stood in the list before any handler ran.
struct SimNative::ListedWreck : StructureWreck {
    int64_t index;

    /// Where it stands now, or -1. `shift` is how far the wreck before it had moved, and is kept up.
    int64_t find_in(const Array& wrecks, int64_t& shift) const {
        const int64_t count = wrecks.size();
        const int64_t guess = clamp<int64_t>(index + shift, 0, count);
        for (int64_t distance = 0; distance <= count; ++distance) {
            for (const int64_t i : {guess - distance, guess + distance}) {
                const std::optional<StructureWreck> listed = read(wrecks[i]);
                if (listed && listed->id == id && listed->position == position) {
                    shift = i - index;
                    return i;
                }
            }
        }
        return -1;
    }
};

/// Gives the new wreck's id.
int32_t SimNative::_leave_wreck(int32_t building) {
    const int32_t id = _next_wreck_id++;
    const StructureWreck wreck{id, def_id[building], pos[building], _radius_of(building), WRECK_SECONDS};
    structure_wrecks.append(wreck.to_array());
    return id;
}

void SimNative::_age_wrecks(double delta) {
    std::vector<int64_t> expired;
    for (int64_t i = 0; const Variant* record = structure_wrecks.peek(i); ++i) {
        const std::optional<StructureWreck> wreck = StructureWreck::read(*record);
        if (!wreck)
            continue;
        const double remaining = wreck->remaining - delta;
        record->to<Array>().set(StructureWreck::REMAINING, remaining);
        if (remaining <= 0.0)
            expired.push_back(i);
    }
    structure_wrecks.remove_all(expired);
}

/// Removes the wrecks under a new site, and tells whether it rebuilds one of them.
bool SimNative::_clear_wrecks_at(int32_t definition, Vector3 at) {
    const uint32_t epoch = _epoch;
    bool rebuilds = false;
    std::vector<ListedWreck> cleared;
    int64_t shift = 0;
    // Handlers may change the list, so each wreck is looked up again.
    for (const ListedWreck& wreck : _wrecks_under(at, _d_radius[definition])) {
        if (wreck.find_in(structure_wrecks, shift) < 0)
            continue;
        rebuilds |= wreck.definition == definition && at.distance_to(wreck.position) < SAME_SPOT_DISTANCE;
        _emit("wreck_cleared", wreck.id);
        if (epoch != _epoch)
            return rebuilds;
        cleared.push_back(wreck);
        if (structure_wrecks.size() < LONG_LIST)
            _remove_wrecks(std::exchange(cleared, {}), shift);
    }
    _remove_wrecks(cleared, shift);
    return rebuilds;
}

std::vector<SimNative::ListedWreck> SimNative::_wrecks_under(Vector3 at, double radius) {
    std::vector<WreckCircle>& circles = _site_memory.wrecks;
    if (structure_wrecks.size() < LONG_LIST || structure_wrecks.size() != std::ssize(circles)) {
        circles.clear();
        for (int64_t i = 0; const Variant* record = structure_wrecks.peek(i); ++i) {
            const std::optional<StructureWreck> wreck = StructureWreck::read(*record);
            circles.push_back(wreck ? WreckCircle{wreck->position, wreck->radius} : WreckCircle{{}, NAN});
        }
    }
    // The circles that go here match the list again once the caller has removed their wrecks.
    std::vector<ListedWreck> covered;
    int64_t index = -1;
    std::erase_if(circles, [&](const WreckCircle& circle) {
        ++index;
        if (!(at.distance_squared_to(circle.centre) < square(radius + circle.radius)))
            return false;
        const std::optional<StructureWreck> wreck = StructureWreck::read(structure_wrecks[index]);
        if (wreck && wreck->position == circle.centre)
            covered.push_back({*wreck, index});
        return true;
    });
    return covered;
}

void SimNative::_remove_wrecks(std::span<const ListedWreck> wrecks, int64_t& shift) {
    std::vector<int64_t> indices;
    for (const ListedWreck& wreck : wrecks) {
        if (const int64_t index = wreck.find_in(structure_wrecks, shift); index >= 0)
            indices.push_back(index);
    }
    std::ranges::sort(indices);
    indices.erase(std::ranges::unique(indices).begin(), indices.end());
    if (structure_wrecks.remove_all(indices))
        shift -= std::ssize(indices);
}

} // namespace rts
