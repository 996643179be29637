#include "draw/posing.h"

namespace rts {

namespace {

constexpr double BODY_BOB_HEIGHT = 0.11;
constexpr double LEG_SWING = 0.62;
constexpr double RECOIL_TRAVEL = 0.16;
constexpr double SPINNER_KICK_SHARE = 0.4;
constexpr double HEAT_STEPS = 31.0;

Transform3D pose_bobbing_body(const DrawnUnit& unit) {
    const double bob = BODY_BOB_HEIGHT * std::abs(std::sin(unit.gait)) * unit.pose.basis.y_axis().length();
    return {unit.pose.basis, unit.pose.origin.raised(bob)};
}

Transform3D pose_leg(const Part& part, const DrawnUnit& unit, double phase) {
    return unit.pose * about(part.pivot, rotation_x(LEG_SWING * std::sin(phase)));
}

/// Left and right pods lean, and their rotors turn, in opposite senses.
Transform3D pose_air_part(const Part& part, const DrawnUnit& unit) {
    const double side = sign(part.pivot.x);
    Basis turn = rotation_x(unit.air_tilt.x + side * unit.air_tilt.z) * rotation_z(unit.air_tilt.y);
    if (part.motion == MotionKind::AIR_ROTOR && unit.is_built)
        turn = turn * rotation_y(side * unit.rotor_phase);
    return unit.pose * about(part.pivot, turn);
}

Transform3D pose_gun_part(const Part& part, const DrawnUnit& unit, double kick, double spin) {
    const Basis turn = spin != 0.0 ? unit.turret * Basis(part.spin_axis, spin) : unit.turret;
    Transform3D local = about(part.pivot, turn);
    if (part.elevates && unit.gun_lift != 0.0) {
        const Transform3D elevation = about(part.trunnion, rotation_x(-unit.gun_lift));
        local = about(part.pivot, turn * elevation.basis);
        local.origin += unit.turret * elevation.origin;
    }

    Transform3D world = unit.pose * local;
    if (kick != 0.0) {
        // An elevating barrel is modelled at its rest pitch, and recoils along that.
        const auto [sin, cos] = sin_cos(part.elevates ? part.rest_pitch : 0.0f);
        world.origin += world.basis * Vector3(0.0f, sin, cos) * (-RECOIL_TRAVEL * kick * part.scale);
    }
    return world;
}

/// The rig places the part's pivot. Without a rig, the part stays as it was modelled.
std::optional<Transform3D> pose_rigged_part(const Part& part, const DrawnUnit& unit, int64_t entry) {
    if (unit.rig_transforms.empty())
        return unit.pose;
    if (!in_range(entry, std::ssize(unit.rig_transforms)))
        return std::nullopt;
    const Transform3D& joint = unit.rig_transforms[entry];
    return Transform3D{joint.basis, joint * -part.pivot};
}

/// A part that names no leg belongs to the one of its pivot's quadrant.
int64_t leg_entry(const Part& part, RigEntry segment) {
    const int64_t leg = part.leg >= 0 ? part.leg : (part.pivot.z >= 0.0f) + 2 * (part.pivot.x >= 0.0f);
    return leg * ENTRIES_PER_LEG + segment;
}

} // namespace

std::optional<Transform3D> pose_part(const Part& part, const DrawnUnit& unit) {
    using enum MotionKind;
    switch (part.motion) {
    case STATIC:
        break;
    case BODY_BOB:
        return pose_bobbing_body(unit);
    case LEG_LEFT:
        return pose_leg(part, unit, unit.gait);
    case LEG_RIGHT:
        return pose_leg(part, unit, unit.gait + PI);
    case TURRET:
    case CRADLE:
        return pose_gun_part(part, unit, 0.0, 0.0);
    case BARREL:
        return pose_gun_part(part, unit, unit.kick, 0.0);
    case SPIN:
        return pose_gun_part(part, unit, SPINNER_KICK_SHARE * unit.kick, unit.spin_phase);
    case AIR_POD:
    case AIR_ROTOR:
        return pose_air_part(part, unit);
    case SPIDER_UPPER:
        return pose_rigged_part(part, unit, leg_entry(part, LEG_UPPER));
    case SPIDER_LOWER:
        return pose_rigged_part(part, unit, leg_entry(part, LEG_LOWER));
    case SPIDER_FOOT:
        return pose_rigged_part(part, unit, leg_entry(part, LEG_FOOT));
    case CREATURE_BODY:
        return pose_rigged_part(part, unit, CREATURE_BODY_ENTRY);
    case CREATURE_HEAD:
        return pose_rigged_part(part, unit, CREATURE_HEAD_ENTRY);
    case CREATURE_TAIL:
        return pose_rigged_part(part, unit, CREATURE_TAIL_ENTRY + std::max<int64_t>(part.leg, 0));
    case SQUAD_BODY:
    case SQUAD_THIGH:
    case SQUAD_SHIN:
        return pose_squad_part(part, unit);
    case ARM_BOOM:
    case ARM_FORE:
        return pose_arm_part(part, unit);
    case GANTRY:
    case GANTRY_ARM:
    case DRILL:
    case ROCKER:
    case PLUNGER:
    case FACTORY_FAN:
    case FACTORY_PISTON:
    case FACTORY_TOOL:
    case FACTORY_FEED:
        return pose_machine_part(part, unit);
    }
    return unit.pose;
}

/// The whole part of a barrel's red carries its heat, in even numbers, for the shader to take out.
Color color_of_part(const Part& part, const DrawnUnit& unit) {
    Color color = unit.color;
    if (part.heats)
        color.r += 2.0 * std::floor(HEAT_STEPS * unit.heat);
    return color;
}

} // namespace rts
