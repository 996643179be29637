#include "sim/orders/formation_layout.h"

#include <tuple>

namespace rts {

namespace {

constexpr double SPACING_PER_RADIUS = 2.6;
constexpr double SPACING_SLACK = 1.2;
constexpr double WIDTH_TO_DEPTH = 1.8;
constexpr double MIN_DIRECTION_SQUARED = 0.01;

/// Just under 1, because the squared length of a unit vector often rounds to that.
constexpr double MIN_FORWARD_SQUARED = 0.99999;

struct FormationRecord {
    double depth;
    double lateral;
    int32_t id;
    int32_t formation_class;
};

struct RingRecord {
    int32_t formation_class;
    double angle;
    int32_t id;
};

/// Sort keys. They end on the id, so that any sort gives the same sequence.
namespace FormationSort {
constexpr auto row_classes = [](const FormationRecord& r) {
    return std::tie(r.formation_class, r.depth, r.lateral, r.id);
};
constexpr auto row_pairs = [](const FormationRecord& r) { return std::tie(r.lateral, r.id); };
constexpr auto ring_classes = [](const RingRecord& r) { return std::tie(r.formation_class, r.angle, r.id); };
constexpr auto ring_pairs = [](const RingRecord& r) { return std::tie(r.angle, r.id); };
constexpr auto lateral_offsets = [](double offset) { return std::pair(std::abs(offset), offset); };
} // namespace FormationSort

/// A NaN key would break the ordering that sorting relies on.
double sortable(double key) {
    return std::isnan(key) ? 0.0 : key;
}

/// Slots are handed out by id, in ranked order; this turns them back into the members' order.
class SlotsById {
public:
    explicit SlotsById(std::span<const FormationMember> members) : _members(members) {
        if (members.empty())
            return;
        const auto [lowest, highest] = std::ranges::minmax(members, {}, &FormationMember::id);
        _lowest_id = lowest.id;
        _slots.resize(highest.id - lowest.id + 1);
    }

    void set(int32_t id, Vector3 slot) { _slots[id - _lowest_id] = slot; }

    std::vector<Vector3> in_member_order() const {
        std::vector<Vector3> slots;
        for (const FormationMember& member : _members)
            slots.push_back(_slots[member.id - _lowest_id]);
        return slots;
    }

private:
    std::span<const FormationMember> _members;
    std::vector<Vector3> _slots;
    int32_t _lowest_id = 0;
};

/// Rings count from 1, the innermost, which lies one spacing from the centre.
size_t ring_capacity(int32_t ring) {
    return static_cast<size_t>(ring * TAU);
}

/// Spreads the units evenly over one ring, turned by the whole number of steps that moves them least.
void place_ring(std::span<RingRecord> units, int32_t ring, const FormationFrame& frame, SlotsById& slots) {
    std::ranges::sort(units, {}, FormationSort::ring_pairs);
    const int32_t count = static_cast<int32_t>(units.size());
    const double step = TAU / count;

    SinCos<double> mean{};
    for (int32_t j = 0; j < count; ++j) {
        const auto [sin, cos] = sin_cos(units[j].angle - j * step);
        mean = {mean.sin + sin, mean.cos + cos};
    }
    const int32_t shift = truncate(std::round(std::atan2(mean.sin, mean.cos) / step));

    const float radius = ring * frame.spacing;
    for (int32_t j = 0; j < count; ++j) {
        const auto [sin, cos] = sin_cos((shift + j + count) % count * step);
        slots.set(units[j].id, (frame.forward * cos + frame.right() * sin) * radius + frame.destination);
    }
}

} // namespace

double _formation_spacing(double radius, double spread) {
    return radius * SPACING_PER_RADIUS * SPACING_SLACK * std::min(at_least(spread, MIN_SPREAD), MAX_SPREAD);
}

int32_t _formation_columns(int32_t count) {
    return std::max(1, truncate(std::ceil(std::sqrt(count * WIDTH_TO_DEPTH))));
}

bool has_facing(Vector3 facing) {
    return facing.flat_length_squared() >= MIN_DIRECTION_SQUARED;
}

Vector3 _formation_forward(Vector3 from, Vector3 to, Vector3 facing) {
    const Vector3 wanted = facing.flat_length_squared() < MIN_DIRECTION_SQUARED ? to - from : facing;
    return wanted.flat_length_squared() < MIN_FORWARD_SQUARED ? Vector3(0, 0, 1) : wanted.flat().normalized();
}

double _formation_yaw(Vector3 from, Vector3 to, int32_t ring) {
    const Vector3 inward = to - from;
    if (inward.length_squared() < MIN_DIRECTION_SQUARED)
        return 0.0;
    return yaw_of(ring == RING_FACING_OUT ? -inward : inward);
}

/// Rows fill front first by rank. Within a row, units keep their order from left to right.
std::vector<Vector3> _formation_rows(std::span<const FormationMember> members, const FormationFrame& frame) {
    std::vector<FormationRecord> records;
    for (const auto& [id, formation_class, position] : members) {
        records.push_back({sortable(-frame.forward.dot(position)), sortable(frame.right().dot(position)), id,
                           formation_class});
    }
    std::ranges::sort(records, {}, FormationSort::row_classes);

    SlotsById slots(members);
    const size_t columns = _formation_columns(static_cast<int32_t>(members.size()));
    std::span<FormationRecord> waiting = records;
    for (int32_t row = 0; !waiting.empty(); ++row) {
        const int32_t count = static_cast<int32_t>(std::min(columns, waiting.size()));
        std::ranges::sort(waiting.first(count), {}, FormationSort::row_pairs);
        for (int32_t column = 0; column < count; ++column)
            slots.set(waiting[column].id, frame.row_slot(row, frame.offset_of(column, count)));
        waiting = waiting.subspan(count);
    }
    return slots.in_member_order();
}

/// Rings fill from the outside in, so a group that does not fill them all stands hollow.
std::vector<Vector3> _formation_rings(std::span<const FormationMember> members, Vector3 centroid,
                                      const FormationFrame& frame) {
    if (members.size() == 1)
        return {frame.destination};

    std::vector<RingRecord> records;
    for (const auto& [id, formation_class, position] : members) {
        const Vector3 offset = position - centroid;
        const double angle = std::atan2(double{frame.right().dot(offset)}, double{frame.forward.dot(offset)});
        records.push_back({formation_class, sortable(wrap_phase(angle)), id});
    }
    std::ranges::sort(records, {}, FormationSort::ring_classes);

    int32_t ring = 0;
    for (size_t capacity = 0; capacity < records.size();)
        capacity += ring_capacity(++ring);

    SlotsById slots(members);
    for (std::span<RingRecord> waiting = records; !waiting.empty(); --ring) {
        const size_t count = std::min(ring_capacity(ring), waiting.size());
        place_ring(waiting.first(count), ring, frame, slots);
        waiting = waiting.subspan(count);
    }
    return slots.in_member_order();
}

std::vector<double> lateral_offsets(const FormationFrame& frame, int32_t columns) {
    std::vector<double> offsets;
    for (int32_t column = 0; column < columns; ++column)
        offsets.push_back(sortable(frame.offset_of(column, columns)));
    std::ranges::sort(offsets, {}, FormationSort::lateral_offsets);
    return offsets;
}

} // namespace rts
