// Where a structure may stand. New structures always face +z.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr double DEPOSIT_SNAP_DISTANCE = 10.0;
constexpr double ON_DEPOSIT_DISTANCE = 0.6;
constexpr double DEPOSIT_MARGIN = 1.0;

/// An apron is the strip in front of a ground factory that its units leave by, as wide as the factory.
constexpr double APRON_DEPTH = 12.0;
constexpr double NEIGHBOUR_SEARCH_MARGIN = 16.0;

constexpr double UPGRADE_SEARCH_MARGIN = 4.0;
constexpr double FACTORY_UPGRADE_DISTANCE = 0.4;
constexpr double EXTRACTOR_UPGRADE_DISTANCE = 1.0;

/// A footprint of an odd number of cells is centred on a cell, any other on a corner between cells.
double snap_coordinate(double coordinate, int32_t footprint) {
    const double cells = coordinate / Cells::SIZE;
    return footprint % 2 == 1 ? std::floor(cells) * Cells::SIZE + Cells::SIZE / 2
                              : std::round(cells) * Cells::SIZE;
}

Vector3 _apron_centre(double radius, Vector3 at, float yaw) {
    return at + heading(yaw) * (APRON_DEPTH / 2 + radius);
}

/// The heading of a new structure: sin_cos(0.0).
constexpr SinCos<double> FACING_Z{0.0, 1.0};

/// Whether the circle around `point` overlaps the apron of a factory at `at` with that heading. Touching is
/// no hit.
bool _apron_hits(double radius, Vector3 at, Vector3 point, SinCos<double> heading, double reach) {
    const Vector3 offset = point - at;
    const auto [sin, cos] = heading;
    const double forward = sin * offset.x + cos * offset.z;
    const double lateral = cos * offset.x - sin * offset.z;
    const double beyond_ends = std::abs(forward - (radius + APRON_DEPTH / 2)) - APRON_DEPTH / 2;
    const double beyond_sides = std::abs(lateral) - radius;
    return square(reach) > square(at_least(beyond_ends, 0.0)) + square(at_least(beyond_sides, 0.0));
}

} // namespace

Vector3 SimNative::snap_to_grid(int32_t definition, Vector3 at) const {
    const int32_t footprint = _d_footprint[definition];
    if (footprint < 1)
        return at;
    if (_d_kind[definition] == KIND_EXTRACTOR) {
        if (const int32_t deposit = terrain().nearest_deposit(at, DEPOSIT_SNAP_DISTANCE); deposit >= 0)
            return terrain().deposit(deposit);
    }
    return terrain().ground_at(
        Vector3(snap_coordinate(at.x, footprint), at.y, snap_coordinate(at.z, footprint)));
}

String SimNative::placement_problem(int32_t definition, Vector3 at, int32_t by_team) {
    const char* problem =
        _is_definition(definition) ? _placement_problem(definition, at, by_team, Wanted::FIRST) : nullptr;
    return problem ? problem : "";
}

bool SimNative::is_placement_clear(int32_t definition, Vector3 at, int32_t by_team) {
    return _is_definition(definition) && !_placement_problem(definition, at, by_team, Wanted::ANY);
}

/// The message of a rule that fails, or null.
const char* SimNative::_placement_problem(int32_t definition, Vector3 at, int32_t by_team, Wanted wanted) {
    const double radius = _d_radius[definition];
    if (!(std::abs(at.x) <= FIELD_EXTENT && std::abs(at.z) <= FIELD_EXTENT))
        return "OFF THE MAP";
    if (!terrain().is_buildable(at, radius))
        return "UNEVEN GROUND";
    if (_d_kind[definition] == KIND_EXTRACTOR) {
        if (terrain().nearest_deposit(at, ON_DEPOSIT_DISTANCE) < 0)
            return "REQUIRES METAL DEPOSIT";
    } else if (terrain().nearest_deposit(at, radius + DEPOSIT_MARGIN) >= 0) {
        return "DEPOSIT RESERVED";
    }
    if (_has_apron(definition) && !terrain().is_buildable(_apron_centre(radius, at, 0.0f), APRON_DEPTH / 2))
        return "APRON ON UNEVEN GROUND";
    return _neighbour_problem(definition, at, by_team, wanted);
}

const char* SimNative::_neighbour_problem(int32_t definition, Vector3 at, int32_t by_team, Wanted wanted) {
    // Found only once a structure that an upgrade may replace is asked about.
    int32_t replaced = NONE;
    const double radius = _d_radius[definition];
    const bool apron = _has_apron(definition);
    const BuildingGrids& grids = _current_building_grids();
    const auto problem_with = [&](int32_t other) -> const char* {
        if (!_is_live(other) || _d_is_building[def_id[other]] == 0 || other == replaced)
            return nullptr;
        const double other_radius = _radius_of(other);
        if (at.distance_squared_to(pos[other]) < square(radius + other_radius))
            return "OBSTRUCTION";
        if (apron && _apron_hits(radius, at, pos[other], FACING_Z, other_radius))
            return "APRON BLOCKED";
        if (_has_apron(def_id[other]) &&
            _apron_hits(other_radius, pos[other], at, grids.headings[other], radius))
            return "ON A FACTORY APRON";
        return nullptr;
    };
    const double reach = radius + APRON_DEPTH + NEIGHBOUR_SEARCH_MARGIN;
    if (!(radius >= 0.0)) {
        replaced = upgrade_target(definition, at, by_team);
        // A negative radius makes the rules' tests measure no distance: they meet what the coarse grid lists.
        for (const int32_t other : _gather_cells(_coarse_grid, at, reach)) {
            if (const char* problem = problem_with(other))
                return problem;
        }
        return nullptr;
    }
    // A structure meets the new one where its reach meets the new one's circle or apron.
    const auto box = ReachIndex::Box::around(at, radius, radius, apron ? radius + APRON_DEPTH : radius);
    const SpatialGrid::Block block = _coarse_grid.block_around(at, reach);
    // Jobs that are dropped together are mostly in the way of the same few structures, which are asked about
    // first when any problem will do. Each is asked as the search would ask it, so none gives another answer.
    std::array<int32_t, BuildingGrids::BLOCKERS>& blockers = _building_grids.blockers;
    const auto asked = [&](int32_t other) {
        return other != NONE && grids.structures.may_visit(grids.listings, other, block) &&
               problem_with(other);
    };
    // Those that this upgrade cannot replace are asked about before the one that it replaces is looked for.
    if (wanted == Wanted::ANY) {
        const auto is_kept = [&](int32_t other) {
            return other != NONE && !_may_replace(definition, at, by_team, other);
        };
        if (const auto known =
                std::ranges::find_if(blockers, [&](int32_t other) { return is_kept(other) && asked(other); });
            known != blockers.end())
            return problem_with(*known);
    }
    replaced = upgrade_target(definition, at, by_team);
    if (wanted == Wanted::ANY) {
        if (const auto known = std::ranges::find_if(blockers, asked); known != blockers.end())
            return problem_with(*known);
    }
    const int32_t first = grids.structures.first(
        grids.listings, box, block, [&](int32_t other) { return problem_with(other) != nullptr; },
        wanted == Wanted::ANY);
    if (first == NONE)
        return nullptr;
    std::shift_right(blockers.begin(), std::ranges::find(blockers, first), 1);
    blockers.front() = first;
    return problem_with(first);
}

/// How far from its centre a structure can meet a site: by its circle, or the far corners of its apron at any
/// finite yaw. A negative radius, or an apron at no finite yaw, makes the rules' tests measure no distance:
/// such a structure is met only where the coarse grid's own search would meet it.
double SimNative::_reach_of(int32_t structure) const {
    const double radius = _radius_of(structure);
    if (!(radius >= 0.0) || (_has_apron(def_id[structure]) && !std::isfinite(yaw[structure])))
        return NAN;
    return _has_apron(def_id[structure]) ? std::hypot(radius + APRON_DEPTH, radius) : radius;
}

/// A factory replaces the one of the tier below on the very same spot; an extractor replaces any
/// lower one on the same deposit.
bool SimNative::_may_replace(int32_t definition, Vector3 at, int32_t by_team, int32_t old) const {
    const int32_t kind = _d_kind[definition];
    if (by_team < 0 || !_is_definition(definition) || !_is_active(old) || team[old] != by_team ||
        !_is_kind(old, kind))
        return false;
    const double distance = pos[old].distance_to(at);
    const int32_t tier = _d_tier[def_id[old]];
    if (kind == KIND_EXTRACTOR)
        return tier < _d_tier[definition] && distance <= EXTRACTOR_UPGRADE_DISTANCE;
    return kind == KIND_FACTORY && _has_apron(def_id[old]) == _has_apron(definition) &&
           tier + 1 == _d_tier[definition] && distance <= FACTORY_UPGRADE_DISTANCE;
}

int32_t SimNative::upgrade_target(int32_t definition, Vector3 at, int32_t by_team) {
    const int32_t kind = _d_kind[definition];
    const bool is_factory = kind == KIND_FACTORY;
    if (by_team < 0 || !_is_definition(definition) || !(is_factory || kind == KIND_EXTRACTOR))
        return NONE;

    const double reach =
        _d_radius[definition] + (is_factory ? 0.0 : ON_DEPOSIT_DISTANCE) + UPGRADE_SEARCH_MARGIN;
    const double within = is_factory ? FACTORY_UPGRADE_DISTANCE : EXTRACTOR_UPGRADE_DISTANCE;
    // Only what the coarse grid's own search would meet.
    const SpatialGrid::Block block = _coarse_grid.block_around(at, reach);
    const BuildingGrids& grids = _current_building_grids();
    return grids.replaceable.first(
        grids.listings, ReachIndex::Box::around(at, within), block, [&](int32_t id) {
            return _may_replace(definition, at, by_team, id) && grids.listings.any_in(id, block);
        });
}

} // namespace rts
