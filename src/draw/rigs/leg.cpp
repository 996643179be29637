#include "draw/rigs/leg.h"

namespace rts {

namespace {

/// Keeps the leg just short of straight and of folded, so that its triangle can be solved.
constexpr double REACH_MARGIN = 0.001;

Vector3 direction_or(Vector3 vector, Vector3 fallback) {
    const Vector3 direction = vector.normalized();
    return direction.length_squared() < 0.5f ? fallback : direction;
}

/// The leg as a triangle over the line from its hip to its target.
struct Triangle {
    Vector3 toward;
    double reach;
    double knee_along;
    double knee_out;
};

Triangle triangle_of(const LegReach& leg) {
    const double upper = leg.layout.knee.length();
    const double lower = leg.layout.shin().length();
    const double reach = clamp<double>(leg.hip.distance_to(leg.target),
                                       std::abs(upper - lower) + REACH_MARGIN, upper + lower - REACH_MARGIN);
    const double along = reach != 0.0 ? (square(upper) - square(lower) + square(reach)) / (2.0 * reach) : 0.0;
    return {direction_or(leg.target - leg.hip, -UP), reach, along,
            std::sqrt(at_least(square(upper) - square(along), 0.0))};
}

} // namespace

/// Each stage runs over all legs: one leg alone is a long chain of roots and divisions that the
/// processor can only wait for.
void solve_legs(std::span<const LegReach> legs, const Basis& body, RigTransforms& out) {
    std::array<Triangle, MAX_LEGS> triangles;
    std::ranges::transform(legs, triangles.begin(), triangle_of);

    std::array<std::array<Vector3, ENTRIES_PER_LEG>, MAX_LEGS> joints;
    for (size_t i = 0; i < legs.size(); ++i) {
        const auto& [toward, reach, knee_along, knee_out] = triangles[i];
        const Vector3 hip = legs[i].hip;
        const Vector3 bend = body * legs[i].bend;
        const Vector3 outward = direction_or(bend - toward * bend.dot(toward), body.x_axis());
        joints[i] = {hip, hip + toward * knee_along + outward * knee_out, hip + toward * reach};
    }

    // A bone is swung by the shortest arc from where it rests on the body to between its joints.
    std::array<std::array<Quaternion, 2>, MAX_LEGS> swings;
    for (size_t i = 0; i < legs.size(); ++i) {
        const auto& [hip, knee, foot] = joints[i];
        swings[i] = {Quaternion::shortest_arc(body * legs[i].layout.knee, knee - hip),
                     Quaternion::shortest_arc(body * legs[i].layout.shin(), foot - knee)};
    }

    out.clear();
    for (size_t i = 0; i < legs.size(); ++i) {
        out.push_back({Basis(swings[i][LEG_UPPER]) * body, joints[i][LEG_UPPER]});
        out.push_back({Basis(swings[i][LEG_LOWER]) * body, joints[i][LEG_LOWER]});
        out.push_back({body, joints[i][LEG_FOOT]});
    }
}

} // namespace rts
