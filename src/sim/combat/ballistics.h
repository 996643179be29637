#pragma once

#include "math/vector.h"

namespace rts {

inline constexpr double BALLISTIC_GRAVITY = 38.0;

/// The arc of a shot that covers the ground at a given speed and comes down on its aim point.
struct Lob {
    double seconds;
    double vertical_speed;

    static Lob between(Vector3 muzzle, Vector3 aim, double speed) {
        constexpr double MIN_SECONDS = 0.2;
        constexpr double MIN_DROP = 0.76;
        const double flight = speed > 0.0 ? muzzle.flat_distance_to(aim) / speed : 0.0;
        const double seconds = at_least(flight, MIN_SECONDS);
        const double drop = flight > MIN_SECONDS ? BALLISTIC_GRAVITY / 2 * flight * flight : MIN_DROP;
        return {seconds, (double{aim.y} - muzzle.y + drop) / seconds};
    }
};

} // namespace rts
