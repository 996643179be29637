/*
 * Supplies the value types for places and directions, with y as height and x and z spanning the
 * ground. Operations return new values, apart from += and -=, which change their object. The flat
 * methods leave height out, so they measure along the ground. Yaw links the two views: 0 faces
 * along +z and a quarter turn along +x, and heading and yaw_of convert each way.
 */
#pragma once

// Vectors with the engine's layout and arithmetic: every operation rounds to 32 bits.

#include "math/angle.h"

#include <array>
#include <bit>

namespace rts {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    constexpr Vector2 operator+(Vector2 v) const { return {x + v.x, y + v.y}; }
    constexpr Vector2 operator-(Vector2 v) const { return {x - v.x, y - v.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }

    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vector2i {
    int32_t x = 0;
    int32_t y = 0;

    constexpr bool operator==(const Vector2i&) const = default;
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    // Exact, with no tolerance: 0 equals -0, and a vector holding NaN does not equal itself. Use
    // bits() where NaN must be found again.
    constexpr bool operator==(const Vector3&) const = default;
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator+(Vector3 v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vector3 operator-(Vector3 v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 v) { return *this = *this + v; }
    constexpr Vector3& operator-=(Vector3 v) { return *this = *this - v; }

    constexpr float dot(Vector3 v) const { return x * v.x + y * v.y + z * v.z; }
    constexpr Vector3 cross(Vector3 v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }

    constexpr float length_squared() const { return dot(*this); }
    float length() const { return std::sqrt(length_squared()); }
    constexpr float distance_squared_to(Vector3 v) const { return (v - *this).length_squared(); }
    float distance_to(Vector3 v) const { return (v - *this).length(); }
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    /// A key to sort or look up by, NaN included. Adding zero makes the two zeros one value.
    using Bits = std::array<uint32_t, 3>;
    Bits bits() const { return std::bit_cast<Bits>(*this + Vector3()); }

    /// The vector's shadow on the ground plane.
    constexpr Vector3 flat() const { return {x, 0.0f, z}; }
    constexpr Vector3 raised(float height) const { return {x, y + height, z}; }
    constexpr float flat_length_squared() const { return x * x + z * z; }
    float flat_length() const { return std::sqrt(flat_length_squared()); }
    constexpr float flat_distance_squared_to(Vector3 v) const { return (v - *this).flat_length_squared(); }
    float flat_distance_to(Vector3 v) const { return (v - *this).flat_length(); }

    /// The unit vector, or zero for a vector that is zero or not finite.
    Vector3 normalized() const {
        // NaN fails both comparisons below and so gives zero. The length goes through squares, so
        // a coordinate of 1e20 overflows to infinity and gives zero as well.
        const float size = length();
        return size > 0.0f && size < INF ? *this / size : Vector3();
    }

    Vector3 limit_length(float limit) const {
        const float size = length();
        // (3, 0, 4) limited to 2 becomes (1.2, 0, 1.6). The test for a positive size keeps a zero
        // vector from being divided by its length.
        return size > 0.0f && limit < size ? *this / size * limit : *this;
    }

    Vector3 move_toward(Vector3 to, float step) const {
        const Vector3 way = to - *this;
        const float size = way.length();
        // Landing on the target prevents overshoot, and also a division by zero when the two
        // points coincide. From (0, 0, 0) to (10, 0, 0) by 3 gives (3, 0, 0), but from (9, 0, 0)
        // it gives the target.
        return size <= step || size < static_cast<float>(EPSILON) ? to : *this + way / size * step;
    }

    // The weight is not clamped, and rounding can leave the result slightly off the target at
    // weight 1.
    constexpr Vector3 lerp(Vector3 to, float weight) const { return *this + (to - *this) * weight; }

    Vector3 get_any_perpendicular() const {
        // Picks a main axis that is not in line with the vector, as the cross product would
        // otherwise vanish. (1, 0, 0) is crossed with y and gives (0, 0, 1); a zero vector gives
        // zero.
        const bool least_along_x = std::abs(x) <= std::abs(y) && std::abs(x) <= std::abs(z);
        return cross(least_along_x ? Vector3(1, 0, 0) : Vector3(0, 1, 0)).normalized();
    }
};

inline constexpr Vector3 UP{0.0f, 1.0f, 0.0f};

/// The direction that a yaw faces along.
inline Vector3 heading(float yaw) {
    const auto [sin, cos] = sin_cos(yaw);
    return {sin, 0.0f, cos};
}

/// The yaw that faces along a direction.
inline double yaw_of(Vector3 direction) {
    // x comes first because yaw is measured from +z toward +x, so (1, 0, 0) gives pi / 2. Height
    // plays no part.
    return std::atan2(double{direction.x}, double{direction.z});
}

} // namespace rts
