#pragma once

// The pose of one part, as a pure function of its motion kind and of the unit being drawn. The numbers
// in the animations are their curves: rates in radians per second, and amplitudes.

#include "draw/draw_tables.h"
#include "draw/rigs/squad.h"

#include <span>

namespace rts {

/// All that the parts of one unit, or of one falling wreck, are posed from.
struct DrawnUnit {
    const DrawDefinition& definition;
    int32_t id; // -1 for a wreck.
    Transform3D pose;
    Color color;
    double clock;
    bool is_built;
    double speed_fraction;
    double idle_phase;

    double gait = 0.0;
    bool is_working = false;
    double working = 0.0; // Follows is_working smoothly, from 0 to 1.

    // The turret's yaw relative to the hull; then as rotations, in the unit's space and in the world.
    double turret_yaw = 0.0;

    Basis turret{};
    Basis world_turret = pose.basis;
    double gun_lift = 0.0; // Above the gun's rest pitch.
    double kick = 0.0;
    double spin_phase = 0.0;
    double heat = 0.0;

    Vector3 air_tilt{};
    double rotor_phase = 0.0;

    std::span<const Transform3D> rig_transforms{};
    std::span<const SquadMemberPose> squad_poses{};
};

/// Spreads the idle motions of a crowd.
inline double idle_phase_of(int64_t id) {
    return static_cast<double>(id % 61) * 0.83;
}

/// A turn about a point of the model.
constexpr Transform3D about(Vector3 pivot, const Basis& turn) {
    return {turn, pivot - turn * pivot};
}

/// False for a part that asks its unit's rig for a transform that the rig does not have.
inline bool can_pose(const Part& part, const DrawnUnit& unit) {
    return unit.rig_transforms.empty() || part.rig_entry < std::ssize(unit.rig_transforms);
}

Transform3D pose_part(const Part& part, const DrawnUnit& unit);

Color color_of_part(const Part& part, const DrawnUnit& unit);

// machine_parts.cpp
Transform3D pose_machine_part(const Part& part, const DrawnUnit& unit);
Transform3D pose_arm_part(const Part& part, const DrawnUnit& unit);

// squad_parts.cpp
Transform3D pose_squad_part(const Part& part, const DrawnUnit& unit);

} // namespace rts
