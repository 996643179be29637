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
    int32_t id_of(int32_t entry) const { return _entries[entry].id; }
    const Listing& listing(int32_t entry) const { return _entries[entry].listing; }

    void for_each_of(int32_t id, auto visit) const {
        for (int32_t entry = _latest_of[id]; entry != NONE; entry = _entries[entry].earlier)
            visit(entry);
    }
    /// The first of the id's listings that lies in the block: where the grid's own search meets it first.
    std::optional<Listing> first_in(int32_t id, const SpatialGrid::Block& block) const;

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
    ReachIndex(int32_t capacity, int32_t first_cell) : _circles(capacity), _first_cell(first_cell) {
        _unfiled.reserve(capacity); // So that holding an entity cannot fail.
    }

    /// Holds no entity, until filed again.
    void clear();
    /// Holds the entity by the circle of that reach around its centre: NaN for none, or by none.
    void hold(int32_t id, std::optional<std::pair<Vector3, double>> circle);
    /// Files what is held in the levels. Until then, a search looks at each entity held or listed anew.
    void file(const Listings& listings);
    size_t unfiled() const { return _unfiled.size(); }

    /// Visits `visit(id, listing)` for each entity that may reach into the box, and each that is held by its
    /// listings alone where one lies in the block, with the first of its listings in the block, if any. Stops
    /// when `visit` answers true, and tells whether it did.
    bool any_of(const Listings& listings, const Box& box, const SpatialGrid::Block& block, auto visit) const;

    /// Of those that `any_of` visits, the one that `accepts(id, listing)` takes and that comes first in the
    /// coarse grid's order, or -1. With `any`, the first one found.
    int32_t first(const Listings& listings, const Box& box, const SpatialGrid::Block& block, auto accepts,
                  bool any = false) const {
        int32_t found = -1;
        Listing first_listing{};
        any_of(listings, box, block, [&](int32_t id, const Listing& listing) {
            if ((found < 0 || listing < first_listing) && accepts(id, listing)) {
                found = id;
                first_listing = listing;
            }
            return any && found >= 0;
        });
        return found;
    }

    /// Notes that the id is listed anew.
    void listed_again(int32_t id) { _note_unfiled(id); }

private:
    static constexpr int32_t LEVELS = 20;

    struct Circle {
        Vector3 centre;
        float reach = NAN; // Widened for rounding; NaN where the entity is held by its listings alone.
        uint32_t version = 0;
        bool held = false;
        bool unfiled = false;
    };

    void _note_unfiled(int32_t id);

    std::vector<Circle> _circles; // By id.
    std::vector<int32_t> _unfiled;
    int32_t _first_cell;
    std::vector<SpatialGrid> _levels;     // Of listings.
    std::vector<double> _level_reach;     // The largest reach filed in each level.
    std::vector<int32_t> _everywhere;     // Listings of circles too large for any level.
    std::vector<int32_t> _by_listing;     // Listings of what is held by them alone, in the grid's order.
    std::vector<uint32_t> _filed_version; // By listing: the version of its circle that was filed.
};

bool ReachIndex::any_of(const Listings& listings, const Box& box, const SpatialGrid::Block& block,
                        auto visit) const {
    const auto consider = [&](int32_t entry) {
        const int32_t id = listings.id_of(entry);
        const Circle& circle = _circles[id];
        const bool near = std::isnan(circle.reach) ? block.contains(listings.listing(entry).cell)
                                                   : box.meets(circle.centre, circle.reach);
        return near && visit(id, listings.first_in(id, block).value_or(listings.listing(entry)));
    };
    // What was filed under a circle that the entity holds no more is passed over.
    const auto filed = [&](int32_t entry) {
        const Circle& circle = _circles[listings.id_of(entry)];
        return circle.held && !circle.unfiled && _filed_version[entry] == circle.version && consider(entry);
    };
    if (box.is_unbounded()) {
        // A reach beyond every level's: each listing is looked at once.
        for (int32_t entry = 0; entry < listings.size(); ++entry) {
            if (_circles[listings.id_of(entry)].held && consider(entry))
                return true;
        }
        return false;
    }

    for (size_t level = 0; level < _levels.size(); ++level) {
        const SpatialGrid& cells = _levels[level];
        const double reach = _level_reach[level];
        if (cells.size() == 0)
            continue;
        if (cells.any_run({cells.cell_at(box.west - reach, box.south - reach),
                           cells.cell_at(box.east + reach, box.north + reach)},
                          [&](std::span<const int32_t> run) { return std::ranges::any_of(run, filed); }))
            return true;
    }
    if (std::ranges::any_of(_everywhere, filed))
        return true;
    const auto in_order = [&](int32_t entry) { return listings.listing(entry).cell; };
    for (auto entry = std::ranges::lower_bound(_by_listing, block.first, {}, in_order);
         entry != _by_listing.end() && in_order(*entry) <= block.last; ++entry) {
        if (filed(*entry))
            return true;
    }
    for (const int32_t id : _unfiled) {
        bool stopped = false;
        if (_circles[id].held)
            listings.for_each_of(id, [&](int32_t entry) { stopped = stopped || consider(entry); });
        if (stopped)
            return true;
    }
    return false;
}

} // namespace rts
