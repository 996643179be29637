/*
 * Files entities by place, so that a search looks at few that cannot touch its box. Circles go
 * into the cells of a level that suits their width, sites into sorted lists by kind, and entities
 * with no usable circle under the places where the coarse grid lists them. `hold` takes out what
 * an id had before it files it anew. The listings also settle which match comes first, and removal
 * looks them up again, so the reach index has to be cleared whenever they are.
 */
#include "sim/reach_index.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rts {

namespace {

/// The share by which the rules' single-precision tests may round a distance down, and a good deal more.
constexpr double ROUNDING = 1.0 / (1 << 16);

// The added constant matters for small reaches, where the share alone gives almost nothing: 0
// becomes 1/65536, and 10 becomes about 10.00017. Infinity and NaN stay as they are.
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
    // The new entry takes the old head of the id's chain before the next line replaces it. With
    // listings at entries 0 and 3, `_latest_of` is 3, whose `earlier` is 0, whose `earlier` is
    // NONE.
    _entries.push_back({{cell, _turns++}, id, _latest_of[id]});
    _latest_of[id] = static_cast<int32_t>(_entries.size()) - 1;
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
        // A listing inside the block beats one outside it, even one in an earlier cell; otherwise
        // the lower cell wins, and then the lower turn. The chain runs from the newest, so it is
        // walked to its end.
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

// The words round up: 64 rows take one word and 65 take two. Members are computed from those
// declared before them, so their order in the class matters.
ReachIndex::Level::Level(double width)
    : width(width), per_unit(1.0 / width),
      side(std::max(1, static_cast<int32_t>(std::ceil(2 * FIELD_EXTENT / width)))), words((side + 63) / 64),
      first_in(static_cast<size_t>(side) * side, NONE), filled(static_cast<size_t>(side) * words) {}

/// Made whole at once, so that holding an entity by its circle cannot fail.
ReachIndex::ReachIndex(int32_t capacity, int32_t first_cell)
    : _circles(capacity), _links(capacity), _met_in(capacity) {
    for (int32_t level = 0; level < LEVELS; ++level)
        _levels.emplace_back(first_cell * double(1 << level));
    _everywhere.reserve(capacity);
}

void ReachIndex::clear() {
    std::ranges::fill(_circles, Circle{});
    std::ranges::fill(_links, Link{});
    for (Level& level : _levels) {
        std::ranges::fill(level.first_in, NONE);
        std::ranges::fill(level.filled, 0);
        level.count = 0;
        // Nothing else lowers this reach. After a large circle leaves, searches look through more
        // cells than they need, but miss none.
        level.reach = 0.0;
    }
    _filled_levels = 0;
    _everywhere.clear();
    _by_listing.clear();
}

void ReachIndex::hold(const Listings& listings, int32_t id,
                      std::optional<std::pair<Vector3, double>> circle) {
    Circle& held = _circles[id];
    const bool by_listings = held.held && std::isnan(held.reach);
    _take_out(id);
    held = {};
    if (circle) {
        const auto [centre, reach] = *circle;
        // A NaN or negative reach fails the comparison and leaves the entity to its listings,
        // whereas an infinite one passes and ends in `_everywhere`.
        const bool placed = std::isfinite(centre.x) && std::isfinite(centre.z) && reach >= 0.0;
        held = {Vector3(centre.x, 0.0f, centre.z), placed ? static_cast<float>(widened(reach)) : NAN, true};
    }
    // What is held by its listings alone keeps them while it stays so.
    if (by_listings && !(held.held && std::isnan(held.reach)))
        _take_out_listings(listings, id);
    else if (!by_listings && held.held && std::isnan(held.reach))
        _file_listings(listings, id);
    _file(id);
}

void ReachIndex::listed_again(const Listings& listings, int32_t id) {
    if (_circles[id].held && std::isnan(_circles[id].reach))
        _file_listings(listings, id);
}

/// In the first level whose cells are as wide as the circle.
void ReachIndex::_file(int32_t id) {
    const Circle& circle = _circles[id];
    if (!circle.held || std::isnan(circle.reach))
        return;
    int32_t level = 0;
    // With a first width of 8, a reach of 5 needs 10 and so goes to the level of 16. A circle
    // exactly as wide as the cells still fits.
    while (level < LEVELS && _levels[level].width < 2.0 * circle.reach)
        ++level;
    if (level == EVERYWHERE) {
        _everywhere.push_back(id);
        _links[id] = {EVERYWHERE};
        return;
    }

    Level& cells = _levels[level];
    const int32_t cell = cells.line_at(circle.centre.x) * cells.side + cells.line_at(circle.centre.z);
    const int32_t next = std::exchange(cells.first_in[cell], id);
    if (next != NONE)
        _links[next].previous = id;
    _links[id] = {level, cell, NONE, next};
    cells.mark(cell, true);
    if (cells.count++ == 0)
        _filled_levels |= 1u << level;
    cells.reach = std::max(cells.reach, double{circle.reach});
}

void ReachIndex::_take_out(int32_t id) {
    const Link link = std::exchange(_links[id], Link{});
    if (link.level == EVERYWHERE) {
        std::erase(_everywhere, id);
    } else if (link.level != NONE) {
        // The head of a list has no previous, so its cell is pointed at the next id instead. The
        // cell's bit goes out only once that leaves the list empty.
        Level& cells = _levels[link.level];
        (link.previous != NONE ? _links[link.previous].next : cells.first_in[link.cell]) = link.next;
        if (link.next != NONE)
            _links[link.next].previous = link.previous;
        cells.mark(link.cell, cells.first_in[link.cell] != NONE);
        if (--cells.count == 0)
            _filled_levels &= ~(1u << link.level);
    }
}

void ReachIndex::_file_listings(const Listings& listings, int32_t id) {
    // `emplace` leaves a listing already filed as it is, so filing an id again adds only its new
    // ones.
    listings.for_each_of(id, [&](const Listing& listing) { _by_listing.emplace(listing, id); });
}

void ReachIndex::_take_out_listings(const Listings& listings, int32_t id) {
    listings.for_each_of(id, [&](const Listing& listing) { _by_listing.erase(listing); });
}

/// Keeps the lists of the kinds that it held, and their storage, but none of those that had none.
void SiteIndex::clear() {
    std::ranges::fill(_held, Held{});
    std::erase_if(_by_kind, [](const auto& kind) { return kind.second.empty(); });
    for (auto& [kind, entries] : _by_kind)
        entries.clear();
}

void SiteIndex::hold(int32_t id, std::optional<std::pair<Kind, Vector3>> site) {
    Held& held = _held[id];
    if (held.entry) {
        std::vector<Entry>& entries = _by_kind[held.kind];
        entries.erase(std::ranges::lower_bound(entries, *held.entry));
        held.entry.reset();
    }
    if (!site)
        return;
    const auto [kind, centre] = *site;
    const Entry entry{_line_at(centre.x), _line_at(centre.z), id};
    std::vector<Entry>& entries = _by_kind[kind];
    // Keeps the list sorted by column, row and id, since both `first` and the removal above find
    // their place by binary search.
    entries.insert(std::ranges::lower_bound(entries, entry), entry);
    held = {kind, Vector3(centre.x, 0.0f, centre.z), entry};
}

} // namespace rts
