#pragma once

// Shortcuts for drawing, which needs speed more than the last bits. The simulation must not use them.
// The polynomials are Chebyshev fits, grouped so that their terms need not wait for each other.

#include "math/basis.h"

namespace rts {

/// Within 1e-13 of the sine for angles up to 600 in size. Past that the error grows to about 1.6e-16 of the
/// angle, 2e-4 at 1e12, until by 1e16 the result is just some value from -1 to 1. Past 7e16 it can be any
/// number, but the drawer's clock stops at 1e15 seconds, and its places and speeds stay below 1e9.
constexpr double quick_sin(double angle) {
    constexpr double ROUNDER = 0x1.8p52; // A sum with this has no bits left for a fraction.
    const double turns = angle * (1.0 / TAU);
    const double part = turns - ((turns + ROUNDER) - ROUNDER);
    // The same sine, within a quarter turn of 0.
    const double t = std::max(std::min(part, 0.5 - part), -0.5 - part);
    const double t2 = t * t;
    const double t4 = t2 * t2;
    return t *
           ((6.28318530717927 - 41.34170223990429 * t2) + t4 * (81.60524914911515 - 76.70584754969741 * t2) +
            t4 * t4 * (42.05813503695276 - 15.081485397978856 * t2 + 3.665866245477938 * t4));
}

constexpr SinCos<float> quick_sin_cos(double angle) {
    return {static_cast<float>(quick_sin(angle)), static_cast<float>(quick_sin(angle + PI / 2))};
}

/// Within 1e-8 for finite arguments, the larger of which in size is at least the smallest normal double,
/// 2.2e-308, and for two zeros. Between two smaller ones it can be off by up to pi / 4; the drawer's come
/// from floats, and never are.
inline double quick_atan2(double y, double x) {
    const double larger = std::max(std::abs(x), std::abs(y));
    const double t =
        std::min(std::abs(x), std::abs(y)) / std::max(larger, std::numeric_limits<double>::min());
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double low = (0.9999999817886558 - 0.33333036709286157 * t2) +
                       t4 * (0.19991872029106628 - 0.14197797794066258 * t2);
    const double high = (0.10618370636872568 - 0.07456854825805077 * t2) +
                        t4 * (0.0421376235864789 - 0.015731249120286894 * t2 + 0.002766283501232013 * t4);
    const double in_octant = t * (low + t4 * t4 * high);
    const double in_quadrant = std::abs(y) > std::abs(x) ? PI / 2 - in_octant : in_octant;
    return std::copysign(std::signbit(x) ? PI - in_quadrant : in_quadrant, y);
}

inline double quick_yaw_of(Vector3 direction) {
    return quick_atan2(direction.x, direction.z);
}

// The rest is for vectors that have unit length or are zero, and agrees with the long way within 1e-6.

/// rotated(), without building the matrix.
constexpr Vector3 turned_about(Vector3 v, Vector3 axis, SinCos<float> angle) {
    return v * angle.cos + axis.cross(v) * angle.sin + axis * (axis.dot(v) * (1.0f - angle.cos));
}

/// slerp() by one half.
inline Vector3 halfway(Vector3 from, Vector3 to) {
    const Vector3 sum = from + to;
    const float length_squared = sum.length_squared();
    return length_squared > 2.0f ? sum * (1.0f / std::sqrt(length_squared)) : slerp(from, to, 0.5f);
}

/// slerp(), by a series for sin(weight * angle) / sin(angle) while the angle is under 25 degrees.
inline Vector3 quick_slerp(Vector3 from, Vector3 to, float weight) {
    const float versine = 0.5f * from.distance_squared_to(to);
    if (!(versine < 0.09f))
        return slerp(from, to, weight);
    const auto share = [versine](float w) {
        const auto term = [=](float n) {
            return (n * n - w * w) * (1.0f / (n * (2.0f * n + 1.0f))) * versine;
        };
        return w * (1.0f + term(1) * (1.0f + term(2) * (1.0f + term(3) * (1.0f + term(4)))));
    };
    return from * share(1.0f - weight) + to * share(weight);
}

/// Basis(Quaternion::shortest_arc()), for directions that are less than 90 degrees apart.
constexpr Basis shortest_turn(Vector3 from, Vector3 to) {
    const bool in_line = from.dot(to) > Quaternion::ALMOST_ONE;
    const float cos = in_line ? 1.0f : from.dot(to);
    const Vector3 v = from.cross(to) * (in_line ? 0.0f : 1.0f);
    const Vector3 w = v * (1.0f / (1.0f + cos));
    return {w * v.x + Vector3(cos, -v.z, v.y), w * v.y + Vector3(v.z, cos, -v.x),
            w * v.z + Vector3(-v.y, v.x, cos)};
}

} // namespace rts
