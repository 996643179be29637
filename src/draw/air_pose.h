#pragma once

#include "draw/rigs/rig.h"

namespace rts {

/// How an aircraft's pods tilt with its flight, and where its rotors stand.
struct AirPose {
    Vector3 last_velocity{};
    Vector3 tilt{}; // Forward tilt, side tilt, and lean into a turn.
    double last_yaw = 0.0;
    double rotor_phase = 0.0;

    /// Radians per second.
    static constexpr double rotor_rate(double speed_fraction) { return speed_fraction * 12.0 + 22.0; }

    void update(const RigInput& unit, double yaw, double speed_fraction);
};

} // namespace rts
