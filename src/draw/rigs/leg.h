#pragma once

// What the walker and the creature have in common: two-bone legs that step in two alternating groups.

#include "draw/rigs/rig.h"
#include "math/lanes.h"

#include <array>

namespace rts {

/// A leg at rest in the unit's frame. Knee and foot are measured from the hip.
struct LegLayout {
    Vector3 hip;
    Vector3 knee;
    Vector3 foot;
    Vector3 bend; // Which way the knee goes.
};

inline constexpr int32_t MAX_LEGS = 8;

using LegVectors = Vector3Lanes<MAX_LEGS>;

/// All legs of a definition at rest, worked out once.
struct Legs {
    void add(const LegLayout& leg);

    /// Where a foot rests, before it is set on the ground.
    Vector3 foot_rest(int32_t leg, const RigInput& unit) const { return unit.pose * sole[leg]; }

    int32_t count = 0;
    LegVectors hip{}, upper{}, lower{}, bend{}, sole{};
    std::array<float, MAX_LEGS> upper_length{}, lower_length{};
};

/// Replaces `out` with each leg's upper bone, lower bone and foot, as it reaches from its hip toward its
/// target, both in the world. A foot keeps the body's basis, and stops short of a target out of reach.
void solve_legs(const Legs& legs, const LegVectors& hips, const LegVectors& targets, const Basis& body,
                RigTransforms& out);

/// Which of the two groups of legs is stepping, and how far it has come.
struct Gait {
    int32_t group = 0; // The one that is stepping, or else the one that is tried first.
    bool stepping = false;
    double elapsed = 0.0;
    double duration = 0.0;

    /// Starts a step with a group whose feet have strayed as far as the threshold, if there is one.
    bool try_step(std::array<double, 2> strayed, double threshold, double seconds) {
        const int32_t candidate = strayed[group] < threshold ? 1 - group : group;
        if (strayed[candidate] < threshold)
            return false;
        *this = {.group = candidate, .stepping = true, .elapsed = 0.0, .duration = seconds};
        return true;
    }

    /// Gives the phase of the running step, from 0 to 1.
    double advance(double dt) {
        elapsed = clamp(elapsed + dt, 0.0, duration);
        return elapsed / duration;
    }

    void land() {
        stepping = false;
        group = 1 - group;
    }
};

/// Whether the unit has moved further since the last frame than legs could have carried it.
inline bool has_jumped(Vector3 last_pos, const RigInput& unit) {
    return last_pos.distance_to(unit.pose.origin) > unit.size.x;
}

/// Four legs step in diagonal pairs: 0 with 3, and 1 with 2.
constexpr int32_t diagonal_pair(int32_t leg) {
    return leg == 0 || leg == 3 ? 0 : 1;
}

} // namespace rts
