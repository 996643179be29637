#pragma once

#include "sim/spatial_grid.h"

#include <optional>
#include <vector>

namespace rts {

/// Where the coarse grid lists each entity, in the order in which its searches give them. A slot that takes
/// another entity between two rebuilds is listed again, where the new one stands.
class Listings {
public:
    struct Listing {
        SpatialGrid::Cell cell;
        uint64_t turn; // Rises through the grid's order, and then with each entity that it lists later.

        auto operator<=>(const Listing&) const = default;
    };

    explicit Listings(int32_t capacity) : _latest_of(capacity, NONE) {}

    void clear();
    /// Lists the id after every listing so far.
    void add(int32_t id, SpatialGrid::Cell cell);
    int32_t size() const { return static_cast<int32_t>(_entries.size()); }
    bool is_listed(int32_t id) const { return _latest_of[id] != NONE; }
    int32_t id_of(int32_t entry) const { return _entries[entry].id; }
    const Listing& listing(int32_t entry) const { return _entries[entry].listing; }

    /// Whether one of the id's listings lies in the block: whether the grid's own search there meets it.
    bool any_in(int32_t id, const SpatialGrid::Block& block) const;
    /// Where the grid's own search around the block meets the id first, or, where it does not meet it at all,
    /// the first of its listings.
    Listing first_of(int32_t id, const SpatialGrid::Block& block) const;

private:
    static constexpr int32_t NONE = -1;

    struct Entry {
        Listing listing;
        int32_t id;
        int32_t earlier; // The id's listing before this one.
    };

    std::vector<Entry> _entries;
    std::vector<int32_t> _latest_of; // By id.
    uint64_t _turns = 0;
};

/// What can meet a site: each entity held by a circle beyond which it meets none, and its listings filed in
/// levels of square cells at least as wide as the circles in them, so that a search meets what its own box
/// can touch, and little else, however large or small the circles are. One at no finite place, or with no
/// finite circle, is held by its listings alone: it is met only where the coarse grid's own search would
/// meet it.
class ReachIndex {
public:
    using Listing = Listings::Listing;

    /// A rectangle of the x/z plane, widened a little for the rounding of the tests that it stands for.
    struct Box {
        double west, east, south, north;

        /// Reaching `across` to either side of the point in x, `behind` it towards -z and `ahead` towards +z.
        static Box around(Vector3 point, double across, double behind, double ahead);
        static Box around(Vector3 point, double reach) { return around(point, reach, reach, reach); }
        bool meets(Vector3 centre, double reach) const {
            return centre.x >= west - reach && centre.x <= east + reach && centre.z >= south - reach &&
                   centre.z <= north + reach;
        }
        bool is_unbounded() const {
            return std::isinf(west) || std::isinf(east) || std::isinf(south) || std::isinf(north);
        }
    };

    /// The first level's cells are this wide, and each level's twice as wide as the last's.
    ReachIndex(int32_t capacity, int32_t first_cell)
        : _circles(capacity), _first_cell(first_cell), _met_in(capacity) {
        _unfiled.reserve(capacity); // So that holding an entity cannot fail.
    }

    /// Holds no entity, until filed again.
    void clear();
    /// Holds the entity by the circle of that reach around its centre, or by its listings alone where the
    /// reach is NaN; without a circle, not at all.
    void hold(int32_t id, std::optional<std::pair<Vector3, double>> circle);
    /// Files what is held in the levels. Until then, a search looks at each entity held or listed anew.
    void file(const Listings& listings);
    size_t unfiled() const { return _unfiled.size(); }
    /// Notes that the id is listed anew.
    void listed_again(int32_t id) { _note_unfiled(id); }

    /// Visits `visit(id)` once for each entity that may reach into the box, and each that is held by its
    /// listings alone where one lies in the block. Stops when `visit` answers true, and tells whether it did.
    /// `visit` must not search this index.
    bool any_of(const Listings& listings, const Box& box, const SpatialGrid::Block& block, auto visit) const;

    /// Whether `any_of` around the block may visit the entity, if it reaches into the box.
    bool may_visit(const Listings& listings, int32_t id, const SpatialGrid::Block& block) const {
        const Circle& circle = _circles[id];
        return circle.held && listings.is_listed(id) &&
               (!std::isnan(circle.reach) || listings.any_in(id, block));
    }

    /// Of those that `any_of` visits, the one that `accepts(id)` takes and that the coarse grid's own search
    /// around the block meets first, or else lists first; -1 for none. With `any`, the first one found.
    int32_t first(const Listings& listings, const Box& box, const SpatialGrid::Block& block, auto accepts,
                  bool any = false) const {
        int32_t found = -1;
        Listing first_listing{};
        any_of(listings, box, block, [&](int32_t id) {
            if (any) {
                found = accepts(id) ? id : found;
                return found >= 0;
            }
            // Once one is found, only one that comes before it needs asking.
            if ((found < 0 || listings.first_of(id, block) < first_listing) && accepts(id)) {
                found = id;
                first_listing = listings.first_of(id, block);
            }
            return false;
        });
        return found;
    }

private:
    static constexpr int32_t LEVELS = 20;

    struct Circle {
        Vector3 centre;
        float reach = NAN; // Widened for rounding; NaN where the entity is held by its listings alone.
        bool held = false;
        bool unfiled = false; // Held or listed anew since the last filing, which it may not follow.
    };

    void _note_unfiled(int32_t id);

    std::vector<Circle> _circles; // By id.
    std::vector<int32_t> _unfiled;
    int32_t _first_cell;
    std::vector<SpatialGrid> _levels; // Of ids.
    std::vector<double> _level_reach; // The largest reach filed in each level.
    std::vector<int32_t> _everywhere; // The ids of circles too large for any level.
    std::vector<int32_t> _by_listing; // Listings of what is held by them alone, in the grid's order.
    // One held by its listings alone is visited once in a search, however often it is listed.
    mutable std::vector<uint32_t> _met_in; // By id: the last search that visited it.
    mutable uint32_t _searches = 0;
};

bool ReachIndex::any_of(const Listings& listings, const Box& box, const SpatialGrid::Block& block,
                        auto visit) const {
    const auto near = [&](const Circle& circle) { return box.meets(circle.centre, circle.reach); };
    // What has been held or listed anew since the last filing is looked at apart.
    const auto filed = [&](int32_t id) {
        const Circle& circle = _circles[id];
        return circle.held && !circle.unfiled && near(circle) && visit(id);
    };
    const auto unfiled = [&](int32_t id) {
        const Circle& circle = _circles[id];
        // One not listed yet is not met, as the coarse grid does not meet it.
        return circle.held && listings.is_listed(id) &&
               (std::isnan(circle.reach) ? listings.any_in(id, block) : near(circle)) && visit(id);
    };
    if (box.is_unbounded()) {
        // A reach beyond every level's: each entity is looked at once.
        for (int32_t id = 0; id < std::ssize(_circles); ++id) {
            if (unfiled(id))
                return true;
        }
        return false;
    }

    for (size_t level = 0; level < _levels.size(); ++level) {
        const SpatialGrid& cells = _levels[level];
        const double reach = _level_reach[level];
        if (cells.size() != 0 &&
            cells.any_run({cells.cell_at(box.west - reach, box.south - reach),
                           cells.cell_at(box.east + reach, box.north + reach)},
                          [&](std::span<const int32_t> run) { return std::ranges::any_of(run, filed); }))
            return true;
    }
    if (std::ranges::any_of(_everywhere, filed))
        return true;

    if (++_searches == 0)
        std::ranges::fill(_met_in, _searches++);
    // The listings of each column of the block that holds any, from the first row of the block to its last.
    const auto in_order = [&](int32_t entry) { return listings.listing(entry).cell; };
    for (auto entry = std::ranges::lower_bound(_by_listing, block.first, {}, in_order);
         entry != _by_listing.end() && in_order(*entry) <= block.last;) {
        const SpatialGrid::Cell cell = in_order(*entry);
        if (!block.contains(cell)) {
            const SpatialGrid::Cell next = cell.z < block.first.z
                                               ? SpatialGrid::Cell{cell.x, block.first.z}
                                               : SpatialGrid::Cell{cell.x + 1, block.first.z};
            entry = std::ranges::lower_bound(entry, _by_listing.end(), next, {}, in_order);
            continue;
        }
        const int32_t id = listings.id_of(*entry++);
        if (_circles[id].unfiled || _met_in[id] == _searches)
            continue;
        _met_in[id] = _searches;
        if (visit(id))
            return true;
    }
    return std::ranges::any_of(_unfiled, unfiled);
}

} // namespace rts
