#pragma once

#include "terrain/field.h"

#include <span>
#include <vector>

namespace rts {

/// A wreck as a site meets it. One whose record was malformed, or that a site has taken, overlaps nothing.
struct WreckCircle {
    Vector3 centre;
    double radius;

    bool overlaps(Vector3 at, double site_radius) const {
        return at.distance_squared_to(centre) < square(site_radius + radius);
    }
};

/// The circles of a long wreck list, read once, by the squares of the field that they reach, so that a site
/// meets only its neighbours. A circle keeps the place at which it was read, and taking one renumbers
/// nothing: where it stands in the list is its place less the circles taken before it.
class WreckCircles {
public:
    WreckCircles() = default;
    explicit WreckCircles(std::vector<WreckCircle> circles);

    /// The circles not taken, as many as the list holds while the two agree.
    int64_t size() const { return _left; }

    struct Taken {
        int64_t index; // In the list as it stood before these were taken.
        Vector3 centre;
    };
    /// Takes the circles from list index `from` on that overlap the site's, in list order.
    std::vector<Taken> take_under(Vector3 at, double radius, int64_t from);

private:
    /// A circle is listed by the finest of these grids in which it reaches at most MOST_SQUARES squares. The
    /// coarsest has no more than that.
    using Fine = FieldGrid<16>;
    using Middle = FieldGrid<64>;
    using Coarse = FieldGrid<256>;
    static constexpr int64_t MOST_SQUARES = Coarse::COUNT;

    /// The places of the circles that reach each square, in the order read.
    template <typename Grid>
    struct Squares {
        std::vector<size_t> starts; // Where each square's places begin, and where the last one's end.
        std::vector<uint32_t> places;

        void list(std::span<const WreckCircle> circles, auto is_listed);
        void for_each_near(Vector3 at, double reach, auto visit) const;
    };

    int64_t _taken_before(uint32_t place) const;
    void _take(uint32_t place);

    std::vector<WreckCircle> _circles;
    std::vector<uint32_t> _taken; // A Fenwick tree of the circles taken, by place.
    int64_t _left = 0;
    Squares<Fine> _fine;
    Squares<Middle> _middle;
    Squares<Coarse> _coarse;
};

} // namespace rts
