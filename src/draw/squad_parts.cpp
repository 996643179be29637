// The bodies and legs of a squad's soldiers.

#include "draw/posing.h"

namespace rts {

namespace {

constexpr double WALK_BOB = 0.03;
constexpr double TWIST_TO_AIM = 0.65;
constexpr double WALK_LEAN = 0.11;
constexpr double THIGH_SWING = 0.5;
constexpr double THIGH_REST_FORWARD = 0.07;
constexpr double THIGH_REST_BACK = -0.05;
constexpr double KNEE_BEND = 0.95;
constexpr double KNEE_REST = 0.06;
constexpr Vector3 HIP_TO_KNEE{0.0f, -0.19f, 0.0f};

/// A walking soldier leans forward and turns to the aim; a standing one sways, out of step with the rest.
Basis body_turn(const DrawnUnit& unit, double member, double walk, double stride) {
    const double idle = 1.0 - walk;
    const double time = unit.clock + unit.idle_phase;
    const double yaw = TWIST_TO_AIM * walk * unit.turret_yaw +
                       0.16 * idle * quick_sin(0.37 * time + 2.3 * member) - 0.07 * walk * stride;
    const double pitch = WALK_LEAN * walk + 0.008 * idle * quick_sin(member + 1.3 * time);
    const double roll = 0.05 * walk * stride + 0.025 * idle * quick_sin(0.9 * time + 1.7 * member);
    return rotation_y(yaw) * rotation_xz(pitch, roll);
}

/// Legs are numbered two to a soldier, and swing in opposite phase.
Transform3D leg_motion(const Part& part, double walk, SinCos<float> phase) {
    const int32_t side = part.leg % 2;
    const double idle = 1.0 - walk;
    const auto [swing, lift] = side == 0 ? phase : SinCos<float>{-phase.sin, -phase.cos};
    const double rest = (part.leg / 2 + side) % 2 == 0 ? THIGH_REST_FORWARD : THIGH_REST_BACK;
    const Basis thigh = rotation_x(THIGH_SWING * walk * swing + rest * idle);
    if (part.motion == MotionKind::SQUAD_THIGH)
        return about(part.pivot, thigh);

    const double knee = KNEE_BEND * walk * at_least(lift, 0.0) + KNEE_REST * idle;
    Transform3D shin = about(part.pivot, thigh * rotation_x(-knee));
    shin.origin += thigh * HIP_TO_KNEE - HIP_TO_KNEE;
    return shin;
}

} // namespace

Transform3D pose_squad_part(const Part& part, const DrawnUnit& unit) {
    const bool is_body = part.motion == MotionKind::SQUAD_BODY;
    const int32_t member = is_body ? part.leg : part.leg / 2;
    // The unit stands in for a soldier that the rig has not posed.
    const SquadMemberPose soldier =
        in_range(member, std::ssize(unit.squad_poses))
            ? unit.squad_poses[member]
            : SquadMemberPose{unit.pose, quick_sin_cos(unit.gait), unit.speed_fraction};
    const double walk = unit.is_built ? soldier.speed_fraction : 0.0;
    const double stride = soldier.phase.sin;

    Transform3D local = is_body ? about(part.pivot, body_turn(unit, member, walk, stride))
                                : leg_motion(part, walk, soldier.phase);
    local.origin.y += WALK_BOB * walk * std::abs(stride);
    return soldier.frame * local;
}

} // namespace rts
