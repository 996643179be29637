// Formations of actual units: who stands where, a preview of it, and a place for a latecomer.

#include "sim/sim_native.h"

#include "sim/orders/formation_layout.h"

#include <bitset>

namespace rts {

namespace {

/// Within a tier, front first.
enum Role { DIRECT_FIRE, ANTI_AIR_ONLY, BALLISTIC, UNARMED, ROLE_COUNT };

constexpr int32_t TOP_TIER = 3;
constexpr int32_t BUILDER_CLASS_BASE = 11;

constexpr int32_t JOIN_ROWS = 4;
constexpr double TAKEN_WITHIN_SPACINGS = 0.75;

/// The places where members stand or are heading, sorted into squares a little wider than the reach, so that
/// a slot is held only against those in its own square and the eight around it.
class TakenPlaces {
public:
    TakenPlaces(std::span<const Vector3> places, double reach)
        : _reach(reach), _side(reach * SIDE_PER_REACH + MIN_SIDE) {
        // A place that is not finite, or a reach that is not above 0, is near nothing.
        for (const Vector3 place : places) {
            if (reach > 0.0 && place.is_finite())
                _places.push_back({_square_of(place), place});
        }
        std::ranges::sort(_places, {}, &Entry::square);
    }

    bool near(Vector3 point) const {
        if (!point.is_finite())
            return false;
        const auto [x, z] = _square_of(point);
        for (int64_t column = x - 1; column <= x + 1; ++column) {
            const auto first = std::ranges::lower_bound(_places, Square{column, z - 1}, {}, &Entry::square);
            for (auto entry = first; entry != _places.end() && entry->square <= Square{column, z + 1};
                 ++entry) {
                if (point.distance_to(entry->place) < _reach)
                    return true;
            }
        }
        return false;
    }

private:
    using Square = std::pair<int64_t, int64_t>;
    struct Entry {
        Square square;
        Vector3 place;
    };

    // A distance in floats can come out a little short, and by all its bits where its squares underflow. The
    // margin keeps every place that tests near within one square of the point.
    static constexpr double SIDE_PER_REACH = 1.01;
    static constexpr double MIN_SIDE = 1e-18;

    Square _square_of(Vector3 point) const {
        return {truncate(std::floor(point.x / _side)), truncate(std::floor(point.z / _side))};
    }

    double _reach;
    double _side;
    std::vector<Entry> _places;
};

} // namespace

int32_t SimNative::formation_class(int32_t id) const {
    const int32_t def = _def_of(id);
    if (!_is_definition(def))
        return 0;
    if (_is_kind(id, KIND_ENGINEER) || _is_kind(id, KIND_COMMANDER))
        return _d_tier[def] + BUILDER_CLASS_BASE;

    Role role = DIRECT_FIRE;
    if (_d_damage[def] <= 0.0f)
        role = UNARMED;
    else if (_d_ballistic[def] == 1)
        role = BALLISTIC;
    else if (_d_anti_air[def] == 1 && _d_ground_attack[def] == 0)
        role = ANTI_AIR_ONLY;
    return (TOP_TIER - _d_tier[def]) * ROLE_COUNT + role;
}

std::vector<int32_t> SimNative::_mobile_units(const PackedInt32Array& ids) const {
    return _select(ids, [this](int32_t id) { return _is_live(id) && _is_mobile(id); });
}

Vector3 SimNative::_centroid(Ids ids) const {
    Vector3 sum;
    for (const int32_t id : ids)
        sum += pos[id];
    return sum / static_cast<float>(ids.size());
}

double SimNative::_largest_radius(Ids ids) const {
    float largest = 0.0f;
    for (const int32_t id : ids)
        largest = std::max(largest, _radius_of(id));
    return largest;
}

/// One slot per id, all at the destination's height.
std::vector<Vector3> SimNative::_formation_slots(Ids ids, Vector3 from, Vector3 destination, Vector3 facing,
                                                 double spread, int32_t ring) const {
    const FormationFrame frame{destination, _formation_forward(from, destination, facing),
                               _formation_spacing(_largest_radius(ids), spread)};
    std::vector<FormationMember> members;
    for (const int32_t id : ids)
        members.push_back({id, formation_class(id), pos[id]});
    return ring == ROWS ? _formation_rows(members, frame) : _formation_rings(members, _centroid(ids), frame);
}

Array SimNative::formation_preview(const PackedInt32Array& ids, Vector3 destination, Vector3 facing,
                                   double spread, int32_t ring) const {
    Array preview;
    const std::vector<int32_t> units = _mobile_units(ids);
    if (units.empty())
        return preview;

    const Vector3 centroid = _centroid(units);
    const double row_yaw = yaw_of(_formation_forward(centroid, destination, facing));
    const std::vector<Vector3> slots = _formation_slots(units, centroid, destination, facing, spread, ring);
    for (size_t i = 0; i < units.size(); ++i) {
        const double slot_yaw = ring == ROWS ? row_yaw : _formation_yaw(slots[i], destination, ring);
        const Vector3 place = terrain().has_clear_walk(destination, slots[i], 0.0) ? slots[i] : destination;
        preview.append(Array::of(units[i], terrain().ground_at(place), slot_yaw));
    }
    return preview;
}

Vector3 SimNative::formation_join_slot(const PackedInt32Array& ids, int32_t newcomer, Vector3 destination,
                                       Vector3 facing, double spread) const {
    if (!_is_live(newcomer))
        return Vector3(INF, INF, INF);
    std::vector<int32_t> members = _mobile_units(ids);
    std::erase(members, newcomer);
    if (members.empty())
        return destination;

    const double radius = std::max<double>(_largest_radius(members), _radius_of(newcomer));
    const FormationFrame frame{destination, _formation_forward(pos[members.front()], destination, facing),
                               _formation_spacing(radius, spread)};
    const int32_t count = static_cast<int32_t>(members.size()) + 1;
    const int32_t columns = _formation_columns(count);

    // A member listed again widens the rows, but takes no more places.
    int32_t deepest_row = 0;
    std::bitset<MAX_ENTITIES> listed;
    std::vector<Vector3> places;
    for (const int32_t id : members) {
        if (listed[id])
            continue;
        listed[id] = true;
        const double depth = frame.forward.dot(destination - order_pos[id]);
        deepest_row = std::max(deepest_row, truncate(std::round(depth / frame.spacing)));
        places.insert(places.end(), {pos[id], order_pos[id]});
    }
    const int32_t first_row = std::min(deepest_row, (count + columns - 1) / columns);

    const TakenPlaces taken(places, TAKEN_WITHIN_SPACINGS * frame.spacing);
    const std::vector<double> offsets = lateral_offsets(frame, columns);
    for (int32_t row = first_row; row < first_row + JOIN_ROWS; ++row) {
        for (const double offset : offsets) {
            const Vector3 slot = frame.row_slot(row, offset);
            if (!taken.near(slot) && terrain().has_clear_walk(destination, slot, 0.0))
                return slot;
        }
    }
    return destination;
}

} // namespace rts
