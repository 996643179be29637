#include "draw/rigs/leg.h"

namespace rts {

namespace {

/// Keeps the leg just short of straight and of folded, so that its triangle can be solved.
constexpr double REACH_MARGIN = 0.001;

Vector3 direction_or(Vector3 vector, Vector3 fallback) {
    const Vector3 direction = vector.normalized();
    return direction.length_squared() < 0.5f ? fallback : direction;
}

/// A bone, swung by the shortest arc from where it rests on the body to between two joints.
Transform3D bone(const Basis& body, Vector3 rest, Vector3 from, Vector3 to) {
    return {Basis(Quaternion::shortest_arc(body * rest, to - from)) * body, from};
}

} // namespace

Vector3 solve_leg(const LegLayout& layout, const Basis& body, Vector3 hip, Vector3 target, Vector3 bend,
                  RigTransforms& out) {
    const Vector3 shin = layout.foot - layout.knee;
    const double upper = layout.knee.length();
    const double lower = shin.length();
    const double reach = clamp<double>(hip.distance_to(target), std::abs(upper - lower) + REACH_MARGIN,
                                       upper + lower - REACH_MARGIN);

    const Vector3 toward = direction_or(target - hip, -UP);
    const Vector3 hint = body * bend;
    const Vector3 outward = direction_or(hint - toward * hint.dot(toward), body.x_axis());
    const double along = reach != 0.0 ? (square(upper) - square(lower) + square(reach)) / (2.0 * reach) : 0.0;
    const double out_of_line = std::sqrt(at_least(square(upper) - square(along), 0.0));

    const Vector3 knee = hip + toward * along + outward * out_of_line;
    const Vector3 end = hip + toward * reach;
    out.push_back(bone(body, layout.knee, hip, knee));
    out.push_back(bone(body, shin, knee, end));
    return end;
}

} // namespace rts
