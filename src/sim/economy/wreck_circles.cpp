#include "sim/economy/wreck_circles.h"

#include <algorithm>
#include <numeric>

namespace rts {

namespace {

/// Half the side of a square that holds a circle wherever the overlap test finds it, however that test's
/// float and double arithmetic rounds. Infinite for an infinite radius, and NaN for NaN.
double reach_of(double radius) {
    return std::abs(radius) * (1.0 + 0x1p-16) + 0x1p-16;
}

/// The squares under a square of that reach, as far as the grid goes: those beyond the field are its
/// edge's, and a huge or infinite reach takes the whole grid.
template <typename Grid>
typename Grid::Block block_of(Vector3 centre, double reach) {
    return {{Grid::line_at(centre.x - reach), Grid::line_at(centre.z - reach)},
            {Grid::line_at(centre.x + reach), Grid::line_at(centre.z + reach)}};
}

template <typename Block>
int64_t squares_in(Block block) {
    return (int64_t{block.last.x} - block.first.x + 1) * (int64_t{block.last.y} - block.first.y + 1);
}

} // namespace

/// Two circles overlap only where their squares do. Each circle takes at most sixteen squares of one grid,
/// and a site looks into the few squares of each grid that its own square reaches. A hostile list can crowd a
/// square with circles that reach none of its sites, and each site there then meets all of them: a square of
/// 16 units, or of 64 or 256 for circles that stretch further across the field.
WreckCircles::WreckCircles(std::vector<WreckCircle> circles)
    : _circles(std::move(circles)), _taken(_circles.size() + 1), _left(std::ssize(_circles)) {
    // One whose centre is not finite is at no finite distance, and one with a NaN radius reaches nothing.
    std::vector<int8_t> grids;
    grids.reserve(_circles.size());
    for (const WreckCircle& circle : _circles) {
        const double reach = reach_of(circle.radius);
        if (!circle.centre.is_finite() || std::isnan(reach))
            grids.push_back(-1);
        else if (squares_in(block_of<Fine>(circle.centre, reach)) <= MOST_SQUARES)
            grids.push_back(0);
        else
            grids.push_back(squares_in(block_of<Middle>(circle.centre, reach)) <= MOST_SQUARES ? 1 : 2);
    }
    _fine.list(_circles, [&](uint32_t place) { return grids[place] == 0; });
    _middle.list(_circles, [&](uint32_t place) { return grids[place] == 1; });
    _coarse.list(_circles, [&](uint32_t place) { return grids[place] == 2; });
}

/// A counting sort: each square's start begins at its end, and is walked back as the square fills.
template <typename Grid>
void WreckCircles::Squares<Grid>::list(std::span<const WreckCircle> circles, auto is_listed) {
    const auto for_each_square = [&](uint32_t place, auto visit) {
        if (is_listed(place))
            block_of<Grid>(circles[place].centre, reach_of(circles[place].radius)).for_each(visit);
    };
    starts.assign(Grid::COUNT + 1, 0);
    for (uint32_t place = 0; place < circles.size(); ++place)
        for_each_square(place, [&](Vector2i square) { ++starts[Grid::index(square)]; });
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    places.resize(starts.back());
    for (auto place = static_cast<uint32_t>(circles.size()); place-- > 0;)
        for_each_square(place, [&](Vector2i square) { places[--starts[Grid::index(square)]] = place; });
}

template <typename Grid>
void WreckCircles::Squares<Grid>::for_each_near(Vector3 at, double reach, auto visit) const {
    if (starts.empty())
        return;
    block_of<Grid>(at, reach).for_each([&](Vector2i square) {
        const size_t index = Grid::index(square);
        std::for_each(places.begin() + starts[index], places.begin() + starts[index + 1], visit);
    });
}

std::vector<WreckCircles::Taken> WreckCircles::take_under(Vector3 at, double radius, int64_t from) {
    // Most circles near the site are clear of it, and a circle that reaches several of its squares is met
    // in each, so only those that overlap are put in order.
    std::vector<uint32_t> under;
    const auto note = [&](uint32_t place) {
        if (_circles[place].overlaps(at, radius))
            under.push_back(place);
    };
    _fine.for_each_near(at, reach_of(radius), note);
    _middle.for_each_near(at, reach_of(radius), note);
    _coarse.for_each_near(at, reach_of(radius), note);
    std::ranges::sort(under);
    under.erase(std::ranges::unique(under).begin(), under.end());

    std::vector<Taken> taken;
    taken.reserve(under.size());
    for (const uint32_t place : under) {
        // Where it stands in the list as it was before any of these was taken.
        const int64_t index = place - _taken_before(place) + std::ssize(taken);
        if (index < from)
            continue;
        taken.push_back({index, _circles[place].centre});
        _take(place);
    }
    return taken;
}

int64_t WreckCircles::_taken_before(uint32_t place) const {
    int64_t count = 0;
    for (size_t node = place; node > 0; node &= node - 1)
        count += _taken[node];
    return count;
}

void WreckCircles::_take(uint32_t place) {
    _circles[place].radius = NAN;
    --_left;
    for (size_t node = place + 1; node < _taken.size(); node += node & (~node + 1))
        ++_taken[node];
}

} // namespace rts
