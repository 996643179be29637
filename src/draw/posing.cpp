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
    Basis turn = rotation_xz(unit.air_tilt.x + side * unit.air_tilt.z, unit.air_tilt.y);
    if (part.motion == MotionKind::AIR_ROTOR && unit.is_built)
        turn = turn * rotation_y(side * unit.rotor_phase);
    return unit.pose * about(part.pivot, turn);
}

/// A gun part turns with the turret, then spins about its own axis, then elevates about its trunnion.
Transform3D aim_gun_part(const Part& part, const DrawnUnit& unit, double spin) {
    const bool lifted = part.elevates && unit.gun_lift != 0.0;
    if (spin == 0.0 && !lifted)
        return {unit.world_turret, unit.pose * about(part.pivot, unit.turret).origin};

    const Basis turn = spin != 0.0 ? unit.turret * Basis(part.spin_axis, spin) : unit.turret;
    if (!lifted)
        return unit.pose * about(part.pivot, turn);
    const Transform3D elevation = about(part.trunnion, rotation_x(-unit.gun_lift));
    Transform3D local = about(part.pivot, turn * elevation.basis);
    local.origin += unit.turret * elevation.origin;
    return unit.pose * local;
}

Transform3D pose_gun_part(const Part& part, const DrawnUnit& unit, double kick, double spin) {
    Transform3D world = aim_gun_part(part, unit, spin);
    if (kick != 0.0) {
        // An elevating barrel is modelled at its rest pitch, and recoils along that.
        const auto [sin, cos] = sin_cos(part.elevates ? part.rest_pitch : 0.0f);
        world.origin += world.basis * Vector3(0.0f, sin, cos) * (-RECOIL_TRAVEL * kick * part.scale);
    }
    return world;
}

/// The rig places the part's pivot. Without a rig, the part stays as it was modelled.
Transform3D pose_rigged_part(const Part& part, const DrawnUnit& unit) {
    if (unit.rig_transforms.empty())
        return unit.pose;
    const Transform3D& joint = unit.rig_transforms[part.rig_entry];
    return {joint.basis, joint * -part.pivot};
}

} // namespace

Transform3D pose_part(const Part& part, const DrawnUnit& unit) {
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
    case SPIDER_LOWER:
    case SPIDER_FOOT:
    case CREATURE_BODY:
    case CREATURE_HEAD:
    case CREATURE_TAIL:
        return pose_rigged_part(part, unit);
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
