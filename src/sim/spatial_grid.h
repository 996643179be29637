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

    /// Gives the ids of every cell within ceil(reach / cell size) cells of the point's own.
    void gather(Vector3 point, double reach, std::vector<int32_t>& hits) const;

private:
    /// Counted from the field's corner. Wide enough that adding a reach cannot overflow.
    struct Cell {
        int64_t x;
        int64_t z;

        auto operator<=>(const Cell&) const = default;
    };

    struct Stray {
        Cell cell;
        int32_t id;
    };

    Cell _cell_at(Vector3 point) const;
    bool _is_on_field(Cell cell) const { return in_range(cell.x, _side) && in_range(cell.z, _side); }
    size_t _index(Cell cell) const { return cell.x * _side + cell.z; }

    double _cells_per_unit;
    int64_t _side;
    std::vector<int32_t> _ids;
    std::vector<uint32_t> _starts; // Where each cell's ids begin, and where the last cell's end.
    std::vector<Stray> _strays;
};

} // namespace rts
