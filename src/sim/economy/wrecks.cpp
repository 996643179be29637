// The ruins of buildings, which last until they age away or are built over.

#include "sim/sim_native.h"

#include <set>

namespace rts {

namespace {

constexpr double WRECK_SECONDS = 300.0;
constexpr double SAME_SPOT_DISTANCE = 0.5;

/// A shorter list is read anew for every site, and loses each wreck right after its signal. Both take
/// time in proportion to the list, so a longer one is read once, and loses a site's wrecks together.
constexpr int64_t LONG_LIST = 1024;

/// Finds wrecks again, front to back, in a list that signal handlers may be changing.
class WreckFinder {
public:
    explicit WreckFinder(Array& wrecks) : _wrecks(wrecks) {}

    /// Where a wreck stands now, or -1. The search starts where it would be had it moved like the last.
    int64_t find(const ListedWreck& wreck) {
        if (_left && !_left->contains(_key_of(wreck)))
            return -1;
        const int64_t count = _wrecks.size();
        const int64_t guess = clamp<int64_t>(wreck.index + _shift, 0, count);
        for (int64_t distance = 0; distance <= count; ++distance) {
            for (const int64_t index : {guess - distance, guess + distance}) {
                if (_key_at(index) == _key_of(wreck)) {
                    _shift = index - wreck.index;
                    return index;
                }
            }
        }
        // A handler has removed it, and maybe many more, which must not each cost a whole search.
        _left.emplace();
        for (int64_t index = 0; index < count; ++index)
            _left->insert(_key_at(index));
        return -1;
    }

    void remove(std::span<const ListedWreck> wrecks) {
        std::set<int64_t> found;
        for (const ListedWreck& wreck : wrecks)
            found.insert(find(wreck));
        found.erase(-1);
        if (_wrecks.remove_all(std::vector(found.begin(), found.end())))
            _shift -= std::ssize(found);
    }

private:
    using Key = std::optional<std::pair<int64_t, Vector3::Bits>>;

    static Key _key_of(const StructureWreck& wreck) { return {{wreck.id, wreck.position.bits()}}; }
    Key _key_at(int64_t index) const {
        const std::optional<StructureWreck> wreck = StructureWreck::read(_wrecks[index]);
        return wreck ? _key_of(*wreck) : std::nullopt;
    }

    Array& _wrecks;
    int64_t _shift = 0;
    std::optional<std::set<Key>> _left;
};

} // namespace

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
    WreckFinder finder(structure_wrecks);
    for (const ListedWreck& wreck : _wrecks_under(at, _d_radius[definition])) {
        if (finder.find(wreck) < 0)
            continue;
        rebuilds |= wreck.definition == definition && at.distance_to(wreck.position) < SAME_SPOT_DISTANCE;
        _emit("wreck_cleared", wreck.id);
        if (epoch != _epoch)
            return rebuilds;
        cleared.push_back(wreck);
        if (structure_wrecks.size() < LONG_LIST)
            finder.remove(std::exchange(cleared, {}));
    }
    finder.remove(cleared);
    return rebuilds;
}

std::vector<ListedWreck> SimNative::_wrecks_under(Vector3 at, double radius) {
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

} // namespace rts
