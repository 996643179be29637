#pragma once

#include "draw/rigs/leg.h"

namespace rts {

/// A trotting animal with a head and a tail. Legs 0 and 1 are on its -x side; even legs are hind legs.
struct CreatureRig {
    static constexpr int32_t LEGS = 4;
    static constexpr int32_t TAIL_JOINTS = 9;
    using Feet = std::array<Vector3, LEGS>;

    Feet feet{};
    Feet step_from{};
    Feet step_to{};
    std::array<double, LEGS> lift{}; // 0 for a planted foot, 1 at the top of its step.
    Gait gait{};
    Vector3 last_pos{};
    Vector3 prev_velocity{};
    double prev_yaw = 0.0;

    // Smoothed from frame to frame.
    double yaw_rate = 0.0;
    double fwd_accel = 0.0;
    double pitch = 0.0;
    double roll = 0.0;
    double head = 0.0;

    double clock = 0.0; // Starts at random, so that a herd does not idle in step.
    std::array<Vector3, TAIL_JOINTS> tail_dir{};
    std::array<double, TAIL_JOINTS> tail_len{};
};

/// A frame's time as creatures take it, and the smoothing weights that they all share for it.
struct CreatureFrame {
    explicit CreatureFrame(double frame_time);

    double dt;
    double body_weight;
    double head_weight;
    std::array<float, CreatureRig::TAIL_JOINTS> tail_weights;
};

Legs creature_legs(Vector3 size);

CreatureRig _init_creature(const RigInput& unit, const Legs& legs);

/// Replaces `out` with the legs, the body, the head and the tail joints. `phase` is the unit's gait phase.
void _update_creature(CreatureRig& rig, RigInput unit, const Legs& legs, const CreatureFrame& frame,
                      double phase, RigTransforms& out);

} // namespace rts
