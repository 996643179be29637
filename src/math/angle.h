#pragma once

#include "math/scalar.h"

#include <algorithm>

namespace rts {

template <typename T>
struct SinCos {
    T sin;
    T cos;
};

// Optimisers fuse a sine and a cosine into this call on their own. Asking for it by name keeps every
// build type on the same routine, and so on the same bits.
inline SinCos<float> sin_cos(float angle) {
    SinCos<float> result;
    ::sincosf(angle, &result.sin, &result.cos);
    return result;
}

inline SinCos<double> sin_cos(double angle) {
    SinCos<double> result;
    ::sincos(angle, &result.sin, &result.cos);
    return result;
}

/// Into [-pi, pi), as the engine's wrapf does it: a result next to pi becomes -pi.
inline double wrap_angle(double angle) {
    constexpr double CLEAR_OF_THE_SEAM = 3.14;
    if (std::abs(angle) < CLEAR_OF_THE_SEAM)
        return angle;
    const double wrapped = angle - TAU * std::floor((angle + PI) / TAU);
    return std::abs(wrapped - PI) < EPSILON * std::max(std::abs(wrapped), 1.0) ? -PI : wrapped;
}

/// Into [0, 2 pi).
inline double wrap_phase(double phase) {
    const double reduced = reduce(phase, TAU);
    return reduced < 0.0 ? reduced + TAU : reduced;
}

/// Interpolates the shorter way round. The result is not wrapped.
inline double lerp_angle(double from, double to, double weight) {
    const double difference = reduce(to - from, TAU);
    return from + (reduce(2.0 * difference, TAU) - difference) * weight;
}

/// Turns the shorter way round by at most max_step.
inline double turn_angle(double from, double to, double max_step) {
    return wrap_angle(from + clamp_magnitude(wrap_angle(to - from), max_step));
}

} // namespace rts
