#pragma once

#include "math/vector.h"

namespace rts {

struct Quaternion {
    /// Directions whose dot product is beyond this count as in line.
    static constexpr float ALMOST_ONE = 0.99999975f;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr float length_squared() const { return x * x + y * y + z * z + w * w; }

    Quaternion normalized() const {
        const float scale = 1.0f / std::sqrt(length_squared());
        return {x * scale, y * scale, z * scale, w * scale};
    }

    /// The smallest rotation from one direction to another; the identity when either is zero.
    static Quaternion shortest_arc(Vector3 from, Vector3 to) {
        const Vector3 a = from.normalized();
        const Vector3 b = to.normalized();
        const float alignment = a.dot(b);
        if (a == Vector3() || b == Vector3() || alignment > ALMOST_ONE)
            return {};
        if (alignment < -ALMOST_ONE) {
            const Vector3 axis = a.get_any_perpendicular();
            return {axis.x, axis.y, axis.z, 0.0f};
        }
        const float twice_w = std::sqrt((1.0f + alignment) * 2.0f);
        const Vector3 axis = a.cross(b) * (1.0f / twice_w);
        return Quaternion{axis.x, axis.y, axis.z, twice_w * 0.5f}.normalized();
    }
};

} // namespace rts
