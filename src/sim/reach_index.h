#pragma once

#include "sim/spatial_grid.h"
#include "terrain/field.h"

#include <bit>
#include <map>
#include <optional>
#include <unordered_map>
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
    bool is_listed(int32_t id) const { return _latest_of[id] != NONE; }
    /// Visits each of the id's listings, the newest first.
    void for_each_of(int32_t id, auto visit) const {
        for (int32_t entry = _latest_of[id]; entry != NONE; entry = _entries[entry].earlier)
            visit(_entries[entry].listing);
    }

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

/// What can meet a site: each entity held by a circle beyond which it meets none, and filed by its centre in
/// one of several levels of square cells, each level's cells at least as wide as the circles in it, so that
/// a search meets what its own box can touch, and little else, however large or small the circles are. Each
/// cell is a list linked through the ids in it, so that one entity's change is followed in place. One at no
/// finite place, or with no finite circle, is held by its listings alone: it is met only where the coarse
/// grid's own search would meet it.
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
    ReachIndex(int32_t capacity, int32_t first_cell);

    /// Holds no entity.
    void clear();
    /// Holds the entity by the circle of that reach around its centre, or by its listings alone where the
    /// reach is NaN; without a circle, not at all. Whatever held it before gives way.
    void hold(const Listings& listings, int32_t id, std::optional<std::pair<Vector3, double>> circle);
    /// Follows the id's newest listing.
    void listed_again(const Listings& listings, int32_t id);

    /// Visits `visit(id)` once for each entity that may reach into the box, and each that is held by its
    /// listings alone where one lies in the block. Stops when `visit` answers true, and tells whether it did.
    /// `visit` must not change this index.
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
    static constexpr int32_t NONE = -1;
    static constexpr int32_t LEVELS = 20;
    static constexpr int32_t EVERYWHERE = LEVELS; // The level of circles too large for any other.

    struct Circle {
        Vector3 centre;
        float reach = NAN; // Widened for rounding; NaN where the entity is held by its listings alone.
        bool held = false;
    };

    /// Where an id is filed, and its neighbours in that cell's list.
    struct Link {
        int32_t level = NONE;
        int32_t cell = NONE;
        int32_t previous = NONE;
        int32_t next = NONE;
    };

    /// Cells of one width over the field, by column and then row. Those beyond it are filed in the nearest.
    struct Level {
        explicit Level(double width);

        double width;
        double per_unit; // Its inverse, exact for a power of two.
        int32_t side;
        int32_t words;                 // Of a column's bits.
        std::vector<int32_t> first_in; // By cell: the first id of its list.
        std::vector<uint64_t> filled;  // By column, a bit for each row: whether that cell's list holds any.
        int32_t count = 0;
        double reach = 0.0; // At least that of every circle filed since the last clear.

        int32_t line_at(double coordinate) const {
            return truncate_into((coordinate + FIELD_EXTENT) * per_unit, 0, side - 1);
        }
        void mark(int32_t cell, bool is_filled) {
            uint64_t& word = filled[cell / side * words + cell % side / 64];
            const uint64_t bit = uint64_t{1} << (cell % side % 64);
            word = is_filled ? word | bit : word & ~bit;
        }
        /// Visits the cells of the block that hold any, until `visit(cell)` answers true.
        bool any_filled(int32_t first_column, int32_t last_column, int32_t first_row, int32_t last_row,
                        auto visit) const {
            for (int32_t column = first_column; column <= last_column; ++column) {
                for (int32_t word = first_row / 64; word <= last_row / 64; ++word) {
                    uint64_t bits = filled[column * words + word];
                    if (word == first_row / 64)
                        bits &= ~uint64_t{0} << (first_row % 64);
                    if (word == last_row / 64)
                        bits &= ~uint64_t{0} >> (63 - last_row % 64);
                    for (; bits != 0; bits &= bits - 1) {
                        if (visit(column * side + word * 64 + std::countr_zero(bits)))
                            return true;
                    }
                }
            }
            return false;
        }
    };

    void _file(int32_t id);
    void _take_out(int32_t id);
    void _file_listings(const Listings& listings, int32_t id);
    void _take_out_listings(const Listings& listings, int32_t id);

    std::vector<Circle> _circles; // By id.
    std::vector<Link> _links;     // By id.
    std::vector<Level> _levels;
    uint32_t _filled_levels = 0;            // A bit for each level that holds any.
    std::vector<int32_t> _everywhere;       // The ids of circles too large for any level.
    std::map<Listing, int32_t> _by_listing; // Ids of what is held by its listings alone, in the grid's order.
    // One held by its listings alone is visited once in a search, however often it is listed.
    mutable std::vector<uint32_t> _met_in; // By id: the last search that visited it.
    mutable uint32_t _searches = 0;
};

/// Unfinished entities at finite places, by their kind (definition and team) and then by the square cell of
/// their centres, so that a job meets the sites of its own kind near it and none of the others, however many
/// stand there.
class SiteIndex {
public:
    using Kind = uint64_t;
    using Box = ReachIndex::Box;

    SiteIndex(int32_t capacity, int32_t cell)
        : _held(capacity), _per_unit(1.0 / cell), _side(static_cast<int32_t>(2 * FIELD_EXTENT) / cell) {}

    static Kind kind_of(int32_t definition, int32_t team) {
        return Kind{static_cast<uint32_t>(definition)} << 32 | static_cast<uint32_t>(team);
    }
    /// Holds no entity.
    void clear();
    /// Holds the entity as a site of that kind with that centre, or, without one, not at all.
    void hold(int32_t id, std::optional<std::pair<Kind, Vector3>> site);

    /// Of the sites of the kind in the box that `accepts(id)` takes, the one that the coarse grid's own
    /// search around the block meets first, or else lists first; -1 for none. One not listed yet is not met.
    int32_t first(const Listings& listings, Kind kind, const Box& box, const SpatialGrid::Block& block,
                  auto accepts) const {
        const auto filed = _by_kind.find(kind);
        if (filed == _by_kind.end())
            return -1;
        const std::vector<Entry>& entries = filed->second;
        int32_t found = -1;
        Listings::Listing first_listing{};
        const int32_t first_row = _line_at(box.south);
        const int32_t last_row = _line_at(box.north);
        const int32_t last_column = _line_at(box.east);
        for (int32_t column = _line_at(box.west); column <= last_column; ++column) {
            for (auto entry = std::ranges::lower_bound(entries, Entry{column, first_row, -1});
                 entry != entries.end() && entry->column == column && entry->row <= last_row; ++entry) {
                const int32_t id = entry->id;
                if (!listings.is_listed(id) || !box.meets(_held[id].centre, 0.0))
                    continue;
                if ((found < 0 || listings.first_of(id, block) < first_listing) && accepts(id)) {
                    found = id;
                    first_listing = listings.first_of(id, block);
                }
            }
        }
        return found;
    }

private:
    struct Entry {
        int32_t column;
        int32_t row;
        int32_t id;

        auto operator<=>(const Entry&) const = default;
    };
    struct Held {
        Kind kind = 0;
        Vector3 centre;
        std::optional<Entry> entry;
    };

    int32_t _line_at(double coordinate) const {
        return truncate_into((coordinate + FIELD_EXTENT) * _per_unit, 0, _side - 1);
    }

    std::vector<Held> _held;                               // By id.
    std::unordered_map<Kind, std::vector<Entry>> _by_kind; // Each kind's in the order of their cells.
    double _per_unit;
    int32_t _side;
};

bool ReachIndex::any_of(const Listings& listings, const Box& box, const SpatialGrid::Block& block,
                        auto visit) const {
    const auto meets = [&](int32_t id) {
        const Circle& circle = _circles[id];
        return listings.is_listed(id) &&
               (std::isnan(circle.reach) ? listings.any_in(id, block)
                                         : box.meets(circle.centre, circle.reach)) &&
               visit(id);
    };
    if (box.is_unbounded()) {
        // A reach beyond every level's: each entity is looked at once.
        for (int32_t id = 0; id < std::ssize(_circles); ++id) {
            if (_circles[id].held && meets(id))
                return true;
        }
        return false;
    }

    for (uint32_t levels = _filled_levels; levels != 0; levels &= levels - 1) {
        const Level& level = _levels[std::countr_zero(levels)];
        const auto any_in_cell = [&](int32_t cell) {
            for (int32_t id = level.first_in[cell]; id != NONE; id = _links[id].next) {
                if (meets(id))
                    return true;
            }
            return false;
        };
        if (level.any_filled(level.line_at(box.west - level.reach), level.line_at(box.east + level.reach),
                             level.line_at(box.south - level.reach), level.line_at(box.north + level.reach),
                             any_in_cell))
            return true;
    }
    if (std::ranges::any_of(_everywhere, meets))
        return true;

    if (++_searches == 0)
        std::ranges::fill(_met_in, _searches++);
    // The listings of each column of the block that holds any, from the first row of the block to its last.
    for (auto entry = _by_listing.lower_bound({block.first, 0});
         entry != _by_listing.end() && entry->first.cell <= block.last;) {
        const SpatialGrid::Cell cell = entry->first.cell;
        if (!block.contains(cell)) {
            const SpatialGrid::Cell next = cell.z < block.first.z
                                               ? SpatialGrid::Cell{cell.x, block.first.z}
                                               : SpatialGrid::Cell{cell.x + 1, block.first.z};
            entry = _by_listing.lower_bound({next, 0});
            continue;
        }
        const int32_t id = (entry++)->second;
        if (_met_in[id] == _searches)
            continue;
        _met_in[id] = _searches;
        if (visit(id))
            return true;
    }
    return false;
}

} // namespace rts
