#pragma once

#include "binding/room.h"
#include "math/vector.h"

#include <span>
#include <vector>

namespace rts {

/// Entity ids by the square cell of the x/z plane that they stood in when they were listed.
///
/// The ids on the field lie in one array, ordered by x cell, z cell and time of listing. That is the
/// order in which a search gives them, so each column of its block is one contiguous run. The few ids
/// off the field are kept apart, in the same order.
class SpatialGrid {
public:
    /// Counted from the field's corner. Wide enough that adding a reach cannot overflow.
    struct Cell {
        int64_t x;
        int64_t z;

        auto operator<=>(const Cell&) const = default;
    };

    /// The cells that a search visits, both ends included; empty for a negative reach.
    struct Block {
        Cell first;
        Cell last;

        bool contains(Cell cell) const {
            return cell.x >= first.x && cell.x <= last.x && cell.z >= first.z && cell.z <= last.z;
        }
    };

    explicit SpatialGrid(int32_t cell_size);

    /// Lists exactly these ids, each at positions[id].
    void rebuild(std::span<const int32_t> ids, std::span<const Vector3> positions);
    void clear() { rebuild({}, {}); }

    /// Lists the wanted ones among the ids of a grid with the same cells, where that one lists them. One that
    /// runs out of memory leaves this grid as it was.
    void select_from(const SpatialGrid& all, auto wanted) {
        reserve_at_least(_ids, all._ids.size());
        reserve_at_least(_strays, all._strays.size());
        _ids.clear();
        for (size_t cell = 1; cell < _starts.size(); ++cell) {
            std::copy_if(all._ids.begin() + all._starts[cell - 1], all._ids.begin() + all._starts[cell],
                         std::back_inserter(_ids), wanted);
            _starts[cell] = static_cast<uint32_t>(_ids.size());
        }
        _strays.clear();
        std::ranges::copy_if(all._strays, std::back_inserter(_strays), wanted, &Stray::id);
    }

    /// Lists an id at the end of its cell, whether or not it is listed already.
    void insert(int32_t id, Vector3 position);
    /// After this, the next insert cannot fail.
    void make_room_for_one() {
        make_room(_ids, 1);
        make_room(_strays, 1);
    }
    /// The number of ids listed: the most that a search can give.
    size_t size() const { return _ids.size() + _strays.size(); }

    Cell cell_at(Vector3 point) const { return cell_at(point.x, point.z); }
    Cell cell_at(double x, double z) const;
    /// The cells within ceil(reach / cell size) of the point's own.
    Block block_around(Vector3 point, double reach) const;
    /// Gives the ids of every cell of the block around the point.
    void gather(Vector3 point, double reach, std::vector<int32_t>& hits) const {
        gather(block_around(point, reach), hits);
    }
    void gather(const Block& block, std::vector<int32_t>& hits) const;
    /// Visits the ids of the block's cells in runs, in the order of a gathering, until `visit` answers true,
    /// and tells whether it did.
    bool any_run(const Block& block, auto visit) const {
        const auto [first, last] = block;
        if (first.x > last.x)
            return false;
        auto stray = std::ranges::lower_bound(_strays, first, {}, &Stray::cell);
        const auto strays_up_to = [&](Cell end) {
            for (; stray != _strays.end() && stray->cell <= end; ++stray) {
                if (stray->cell.z >= first.z && stray->cell.z <= last.z && visit(std::span(&stray->id, 1)))
                    return true;
            }
            return false;
        };
        const int64_t first_z = std::max<int64_t>(first.z, 0);
        const int64_t last_z = std::min(last.z, _side - 1);
        for (int64_t x = std::max<int64_t>(first.x, 0); x <= std::min(last.x, _side - 1) && first_z <= last_z;
             ++x) {
            const auto run = std::span(_ids).subspan(_starts[_index({x, first_z})]);
            if (strays_up_to({x, first_z}) ||
                visit(run.first(_starts[_index({x, last_z}) + 1] - _starts[_index({x, first_z})])))
                return true;
        }
        return strays_up_to(last);
    }

    /// Visits every listed id with its cell, in the order in which searches give them.
    void for_each_listed(auto visit) const {
        auto stray = _strays.begin();
        const auto visit_strays_before = [&](Cell end) {
            for (; stray != _strays.end() && stray->cell < end; ++stray)
                visit(stray->cell, stray->id);
        };
        for (int64_t x = 0; x < _side; ++x) {
            visit_strays_before({x, 0});
            for (int64_t z = 0; z < _side; ++z) {
                for (uint32_t i = _starts[_index({x, z})]; i < _starts[_index({x, z}) + 1]; ++i)
                    visit(Cell{x, z}, _ids[i]);
            }
        }
        visit_strays_before({std::numeric_limits<int64_t>::max(), 0});
    }

private:
    struct Stray {
        Cell cell;
        int32_t id;
    };

    bool _is_on_field(Cell cell) const { return in_range(cell.x, _side) && in_range(cell.z, _side); }
    size_t _index(Cell cell) const { return cell.x * _side + cell.z; }

    double _cells_per_unit;
    int64_t _side;
    std::vector<int32_t> _ids;
    std::vector<uint32_t> _starts; // Where each cell's ids begin, and where the last cell's end.
    std::vector<Stray> _strays;
};

} // namespace rts
