#pragma once

#include "math/vector.h"

#include <array>

namespace rts {

/// Vectors kept coordinate by coordinate. The compiler does a loop over these four vectors at a time,
/// with the same bits as one at a time, provided that the loop only chooses values and calls nothing.
template <size_t COUNT>
class Vector3Lanes {
public:
    Vector3 operator[](size_t i) const { return {_x[i], _y[i], _z[i]}; }

    void set(size_t i, Vector3 v) {
        _x[i] = v.x;
        _y[i] = v.y;
        _z[i] = v.z;
    }

private:
    std::array<float, COUNT> _x, _y, _z;
};

/// `condition ? a : b`, in a form that needs no branch.
constexpr Vector3 choose(bool condition, Vector3 a, Vector3 b) {
    return {condition ? a.x : b.x, condition ? a.y : b.y, condition ? a.z : b.z};
}

} // namespace rts
