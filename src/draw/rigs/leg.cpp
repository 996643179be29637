#include "draw/rigs/leg.h"

namespace rts {

namespace {

/// Keeps the leg just short of straight and of folded, so that its triangle can be solved.
constexpr double REACH_MARGIN = 0.001;

Vector3 direction_or(Vector3 vector, Vector3 fallback) {
    const float length = vector.length();
    return choose((length > 0.0f) & (length < std::numeric_limits<float>::infinity()), vector / length,
                  fallback);
}

/// Each bone is swung by the shortest arc from where it rests on the body to between its joints.
void swing_bones(int32_t count, const LegVectors& rest, const LegVectors& starts, const LegVectors& ends,
                 const Basis& body, RigEntry bone, RigTransforms& out) {
    std::array<LegVectors, 3> rows;
    std::array<float, MAX_LEGS> alignments;
    for (int32_t leg = 0; leg < count; ++leg) {
        const Vector3 from = direction_or(body * rest[leg], {});
        const Vector3 to = direction_or(ends[leg] - starts[leg], {});
        const Basis swung = shortest_turn(from, to) * body;
        alignments[leg] = from.dot(to);
        rows[0].set(leg, swung.rows[0]);
        rows[1].set(leg, swung.rows[1]);
        rows[2].set(leg, swung.rows[2]);
    }
    for (int32_t leg = 0; leg < count; ++leg) {
        Transform3D& pose = out[leg * ENTRIES_PER_LEG + bone];
        pose = {{rows[0][leg], rows[1][leg], rows[2][leg]}, starts[leg]};
        if (!(alignments[leg] > 0.0f)) [[unlikely]] // Too far for shortest_turn.
            pose.basis = Basis(Quaternion::shortest_arc(body * rest[leg], ends[leg] - starts[leg])) * body;
    }
}

} // namespace

void Legs::add(const LegLayout& leg) {
    hip.set(count, leg.hip);
    upper.set(count, leg.knee);
    lower.set(count, leg.foot - leg.knee);
    bend.set(count, leg.bend);
    sole.set(count, leg.hip + leg.foot);
    upper_length[count] = upper[count].length();
    lower_length[count] = lower[count].length();
    ++count;
}

/// The loops that do the arithmetic take four legs at a time.
void solve_legs(const Legs& legs, const LegVectors& hips, const LegVectors& targets, const Basis& body,
                RigTransforms& out) {
    // A leg is a triangle over the line from its hip to its target.
    LegVectors knees, feet;
    const int32_t count = legs.count;
    for (int32_t leg = 0; leg < count; ++leg) {
        const double upper = legs.upper_length[leg];
        const double lower = legs.lower_length[leg];
        const double reach =
            clamp<double>(hips[leg].distance_to(targets[leg]), std::abs(upper - lower) + REACH_MARGIN,
                          upper + lower - REACH_MARGIN);
        const double along =
            reach != 0.0 ? (square(upper) - square(lower) + square(reach)) / (2.0 * reach) : 0.0;
        const double out_of_line = std::sqrt(at_least(square(upper) - square(along), 0.0));

        const Vector3 toward = direction_or(targets[leg] - hips[leg], -UP);
        const Vector3 bend = body * legs.bend[leg];
        const Vector3 outward = direction_or(bend - toward * bend.dot(toward), body.x_axis());
        knees.set(leg, hips[leg] + toward * along + outward * out_of_line);
        feet.set(leg, hips[leg] + toward * reach);
    }

    out.resize(count * ENTRIES_PER_LEG);
    swing_bones(count, legs.upper, hips, knees, body, LEG_UPPER, out);
    swing_bones(count, legs.lower, knees, feet, body, LEG_LOWER, out);
    for (int32_t leg = 0; leg < count; ++leg)
        out[leg * ENTRIES_PER_LEG + LEG_FOOT] = {body, feet[leg]};
}

} // namespace rts
