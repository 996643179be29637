#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace rts {

inline constexpr double PI = std::numbers::pi;
inline constexpr double TAU = 2.0 * PI;
inline constexpr double INF = std::numeric_limits<double>::infinity();

/// The engine's tolerance for approximate equality.
inline constexpr double EPSILON = 0.00001;

template <typename T>
constexpr T square(T value) {
    return value * value;
}

/// Unlike std::clamp, defined for crossed bounds: the lower one is tried first. NaN passes through.
template <typename T>
constexpr T clamp(T value, T low, T high) {
    return value < low ? low : (value > high ? high : value);
}

constexpr double clamp_magnitude(double value, double limit) {
    return clamp(value, -limit, limit);
}

/// As clamp_magnitude, but NaN becomes 0.
constexpr double bounded(double value, double limit) {
    return value == value ? clamp_magnitude(value, limit) : 0.0;
}

/// The value when it is above the bound; otherwise, and for NaN, the bound.
constexpr double at_least(double value, double bound) {
    return value > bound ? value : bound;
}

constexpr double sign(double value) {
    return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0);
}

/// Eases from 0 to 1 as t does, with no speed at either end.
constexpr double smoothstep(double t) {
    return t * t * (3.0 - 2.0 * t);
}

/// Whether 0 <= index < size.
constexpr bool in_range(int64_t index, int64_t size) {
    return static_cast<uint64_t>(index) < static_cast<uint64_t>(size);
}

/// Truncates toward zero into low..high; NaN gives low. A plain cast is undefined outside the
/// integer's range, so every real that scripts can influence becomes an integer through here.
constexpr int32_t truncate_into(double value, int32_t low, int32_t high) {
    return value > low ? (value < high ? static_cast<int32_t>(value) : high) : low;
}

/// Truncates toward zero, saturating at the ends of the 32-bit range.
constexpr int32_t truncate(double value) {
    return truncate_into(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

/// std::fmod for a positive modulus, without its cost for values that are already reduced.
inline double reduce(double value, double modulus) {
    return std::abs(value) < modulus ? value : std::fmod(value, modulus);
}

} // namespace rts
