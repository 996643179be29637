// The ruins of buildings, which last until they age away or are built over.

#include "sim/sim_native.h"

#include <set>

namespace rts {

namespace {

constexpr double WRECK_SECONDS = 300.0;
constexpr double SAME_SPOT_DISTANCE = 0.5;

/// A shorter list is walked as each handler leaves it, and loses each wreck right after its signal. Both
/// take time in proportion to the list, so a longer one is read once, and loses a site's wrecks together.
constexpr int64_t LONG_LIST = 1024;

bool overlaps(Vector3 at, double radius, Vector3 centre, double other_radius) {
    return WreckCircle{centre, other_radius}.overlaps(at, radius);
}

/// Whether a listed record may be a wreck under the site. Most are not, and are passed over without reading
/// the rest of them: one whose place or radius is malformed is no wreck.
bool may_lie_under(const Variant& record, Vector3 at, double radius) {
    const Array* fields = record.peek<Array>();
    const Variant* centre = fields ? fields->peek(StructureWreck::POSITION) : nullptr;
    const Variant* reach = fields ? fields->peek(StructureWreck::RADIUS) : nullptr;
    return centre && reach && centre->is<Vector3>() && reach->is_number() &&
           overlaps(at, radius, centre->to<Vector3>(), reach->to<double>());
}

bool is_rebuilt(const StructureWreck& wreck, int32_t definition, Vector3 at) {
    return wreck.definition == definition && at.distance_to(wreck.position) < SAME_SPOT_DISTANCE;
}

/// Tells one wreck from another, in whatever record a handler has copied it to.
using WreckKey = std::optional<std::pair<int64_t, Vector3::Bits>>;

WreckKey key_of(const StructureWreck& wreck) {
    return {{wreck.id, wreck.position.bits()}};
}

WreckKey key_at(const Array& wrecks, int64_t index) {
    const std::optional<StructureWreck> wreck = StructureWreck::read(wrecks[index]);
    return wreck ? key_of(*wreck) : std::nullopt;
}

/// Where a record that was announced at this index stands now, itself or else a copy, the nearest first;
/// -1 once neither is listed.
int64_t find_again(const Array& wrecks, const Array& record, const StructureWreck& wreck, int64_t index) {
    const WreckKey key = key_of(wreck);
    const int64_t count = wrecks.size();
    index = std::min(index, count);
    int64_t copy = -1;
    for (int64_t distance = 0; distance <= std::max(index, count - index); ++distance) {
        for (const int64_t at : {index - distance, index + distance}) {
            const Variant* listed = wrecks.peek(at);
            if (!listed)
                continue;
            if (const Array* found = listed->peek<Array>(); found && found->is_same(record))
                return at;
            if (copy < 0 && key_at(wrecks, at) == key)
                copy = at;
        }
    }
    return copy;
}

/// Finds wrecks again, front to back, in a list that signal handlers may be changing.
class WreckFinder {
public:
    explicit WreckFinder(Array& wrecks) : _wrecks(wrecks) {}

    /// Where a wreck stands now, or -1. The search starts where it would be had it moved like the last.
    int64_t find(const ListedWreck& wreck) {
        if (_left && !_left->contains(key_of(wreck)))
            return -1;
        const int64_t count = _wrecks.size();
        const int64_t guess = clamp<int64_t>(wreck.index + _shift, 0, count);
        for (int64_t distance = 0; distance <= count; ++distance) {
            for (const int64_t index : {guess - distance, guess + distance}) {
                if (key_at(_wrecks, index) == key_of(wreck)) {
                    _shift = index - wreck.index;
                    return index;
                }
            }
        }
        // A handler has removed it, and maybe many more, which must not each cost a whole search.
        _left.emplace();
        for (int64_t index = 0; index < count; ++index)
            _left->insert(key_at(_wrecks, index));
        return -1;
    }

    /// Tells whether letting go of them may have run script code.
    bool remove(std::span<const ListedWreck> wrecks) {
        std::set<int64_t> found;
        for (const ListedWreck& wreck : wrecks)
            found.insert(find(wreck));
        found.erase(-1);
        const bool runs_script =
            std::ranges::any_of(found, [&](int64_t at) { return can_run_script(_wrecks[at]); });
        if (!_wrecks.remove_all(std::vector(found.begin(), found.end())))
            return false;
        _shift -= std::ssize(found);
        return runs_script;
    }

private:
    Array& _wrecks;
    int64_t _shift = 0;
    std::optional<std::set<WreckKey>> _left;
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
    const double radius = _d_radius[definition];
    bool rebuilds = false;
    int64_t index = 0;
    // A handler may leave a wreck under the site for each one it hears of, so the walk hears of no more than
    // a long list would hold.
    for (int64_t heard = 0; structure_wrecks.size() < LONG_LIST && heard < LONG_LIST;) {
        _site_memory.wrecks = {}; // Should a handler make the list long, it is read anew.
        // No script code runs while the wrecks clear of the site are passed over.
        const Variant* listed = structure_wrecks.peek(index);
        while (listed && !may_lie_under(*listed, at, radius))
            listed = structure_wrecks.peek(++index);
        if (!listed)
            return rebuilds;
        LetGoLast record{*listed};
        const std::optional<StructureWreck> wreck = StructureWreck::read(record.value());
        if (!wreck || !overlaps(at, radius, wreck->position, wreck->radius)) {
            ++index;
            continue;
        }
        rebuilds |= is_rebuilt(*wreck, definition, at);
        _emit("wreck_cleared", wreck->id);
        ++heard;
        if (epoch != _epoch)
            return rebuilds;
        // The walk goes on from the announced record, wherever the handler has left it, and passes it
        // when the list is read-only. One that the handler has removed may have taken others before it
        // along, so the list is then walked again from its start.
        const int64_t now = find_again(structure_wrecks, *record.value().peek<Array>(), *wreck, index);
        index = now < 0 ? 0 : structure_wrecks.remove_at(now) ? now : now + 1;
        if (record.let_go())
            _after_script();
        if (epoch != _epoch)
            return rebuilds;
    }
    rebuilds |= _clear_long_list(definition, at, index); // A handler may have made it long.
    return rebuilds;
}

/// Clears a long list from this index on.
bool SimNative::_clear_long_list(int32_t definition, Vector3 at, int64_t from) {
    const uint32_t epoch = _epoch;
    bool rebuilds = false;
    std::vector<ListedWreck> cleared;
    WreckFinder finder(structure_wrecks);
    for (const ListedWreck& wreck : _wrecks_under(at, _d_radius[definition], from)) {
        if (finder.find(wreck) < 0)
            continue;
        rebuilds |= is_rebuilt(wreck, definition, at);
        _emit("wreck_cleared", wreck.id);
        if (epoch != _epoch)
            return rebuilds;
        cleared.push_back(wreck);
        if (structure_wrecks.size() < LONG_LIST) {
            if (finder.remove(std::exchange(cleared, {})))
                _after_script();
            if (epoch != _epoch)
                return rebuilds;
        }
    }
    if (finder.remove(cleared))
        _after_script();
    return rebuilds;
}

std::vector<ListedWreck> SimNative::_wrecks_under(Vector3 at, double radius, int64_t from) {
    WreckCircles& circles = _site_memory.wrecks;
    if (structure_wrecks.size() != circles.size()) {
        std::vector<WreckCircle> read;
        read.reserve(structure_wrecks.size());
        for (int64_t i = 0; const Variant* record = structure_wrecks.peek(i); ++i) {
            const std::optional<StructureWreck> wreck = StructureWreck::read(*record);
            read.push_back(wreck ? WreckCircle{wreck->position, wreck->radius} : WreckCircle{{}, NAN});
        }
        circles = WreckCircles(std::move(read));
    }
    // The circles taken here match the list again once the caller has removed their wrecks.
    std::vector<ListedWreck> covered;
    for (const WreckCircles::Taken& circle : circles.take_under(at, radius, from)) {
        const std::optional<StructureWreck> wreck = StructureWreck::read(structure_wrecks[circle.index]);
        if (wreck && wreck->position == circle.centre)
            covered.push_back({*wreck, circle.index});
    }
    return covered;
}

} // namespace rts
