#include "sim/reach_index.h"

#include <algorithm>
#include <utility>

namespace rts {

namespace {

/// The share by which the rules' single-precision tests may round a distance down, and a good deal more.
constexpr double ROUNDING = 1.0 / (1 << 16);

double widened(double reach) {
    return reach * (1.0 + ROUNDING) + ROUNDING;
}

} // namespace

void Listings::clear() {
    for (const Entry& entry : _entries)
        _latest_of[entry.id] = NONE;
    _entries.clear();
    _turns = 0;
}

void Listings::add(int32_t id, SpatialGrid::Cell cell) {
    _entries.push_back({{cell, _turns++}, id, _latest_of[id]});
    _latest_of[id] = size() - 1;
}

bool Listings::any_in(int32_t id, const SpatialGrid::Block& block) const {
    for (int32_t entry = _latest_of[id]; entry != NONE; entry = _entries[entry].earlier) {
        if (block.contains(_entries[entry].listing.cell))
            return true;
    }
    return false;
}

Listings::Listing Listings::first_of(int32_t id, const SpatialGrid::Block& block) const {
    std::optional<Listing> first;
    bool in_block = false;
    for (int32_t entry = _latest_of[id]; entry != NONE; entry = _entries[entry].earlier) {
        const Listing& listing = _entries[entry].listing;
        const bool inside = block.contains(listing.cell);
        if (!first || (inside && !in_block) || (inside == in_block && listing < *first)) {
            first = listing;
            in_block = inside;
        }
    }
    return first.value_or(Listing{});
}

ReachIndex::Box ReachIndex::Box::around(Vector3 point, double across, double behind, double ahead) {
    return {point.x - widened(across), point.x + widened(across), point.z - widened(behind),
            point.z + widened(ahead)};
}

void ReachIndex::clear() {
    std::ranges::fill(_circles, Circle{});
    _unfiled.clear();
}

void ReachIndex::hold(int32_t id, std::optional<std::pair<Vector3, double>> circle) {
    Circle& held = _circles[id];
    held.held = circle.has_value();
    if (circle) {
        const auto [centre, reach] = *circle;
        const bool placed = std::isfinite(centre.x) && std::isfinite(centre.z) && reach >= 0.0;
        held.centre = Vector3(centre.x, 0.0f, centre.z);
        held.reach = placed ? static_cast<float>(widened(reach)) : NAN;
    }
    _note_unfiled(id);
}

void ReachIndex::_note_unfiled(int32_t id) {
    if (!std::exchange(_circles[id].unfiled, true))
        _unfiled.push_back(id);
}

void ReachIndex::file(const Listings& listings) {
    std::vector<std::vector<int32_t>> levels(_levels.size());
    std::vector<Vector3> centres(_circles.size());
    std::vector<int32_t> everywhere;
    std::vector<int32_t> by_listing;
    for (int32_t entry = 0; entry < listings.size(); ++entry) {
        const Circle& circle = _circles[listings.id_of(entry)];
        if (circle.held && std::isnan(circle.reach))
            by_listing.push_back(entry);
    }
    // Entities listed since the grid was read come after it, whatever their cells.
    std::ranges::stable_sort(by_listing, {}, [&](int32_t entry) { return listings.listing(entry); });
    for (int32_t id = 0; id < std::ssize(_circles); ++id) {
        const Circle& circle = _circles[id];
        centres[id] = circle.centre;
        if (!circle.held || std::isnan(circle.reach) || !listings.is_listed(id))
            continue;
        // The first level whose cells are as wide as the circle.
        size_t level = 0;
        while (level < LEVELS && _first_cell * double(1 << level) < 2.0 * circle.reach)
            ++level;
        if (level == LEVELS) {
            everywhere.push_back(id);
            continue;
        }
        while (_levels.size() <= level)
            _levels.emplace_back(_first_cell << _levels.size());
        levels.resize(_levels.size());
        levels[level].push_back(id);
    }

    std::vector<double> level_reach(_levels.size());
    for (size_t level = 0; level < _levels.size(); ++level) {
        for (const int32_t id : levels[level])
            level_reach[level] = std::max(level_reach[level], double{_circles[id].reach});
        if (!levels[level].empty() || _levels[level].size() != 0)
            _levels[level].rebuild(levels[level], centres);
    }
    _level_reach = std::move(level_reach);
    _everywhere = std::move(everywhere);
    _by_listing = std::move(by_listing);
    for (const int32_t id : _unfiled)
        _circles[id].unfiled = false;
    _unfiled.clear();
}

} // namespace rts
