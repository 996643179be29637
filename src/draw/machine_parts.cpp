// The moving parts of factories, extractors and builders.

#include "draw/posing.h"

namespace rts {

namespace {

/// The bridge sweeps and its arm dips during work; otherwise both drift near their parking place.
Vector3 _gantry_sway(const DrawnUnit& unit, bool arm) {
    // Offsets the clock by place, so that like machines need not move in step.
    const double place = location_phase(unit.pose.origin);
    if (unit.is_working) {
        // The arm dips between 0 and -1.1 while the bridge sweeps 2.4 to either side.
        const double phase = unit.clock + place;
        return Vector3(0.0f, arm ? -1.1 * (0.5 + 0.5 * std::sin(3.1 * phase)) : 0.0,
                       2.4 * std::sin(0.9 * phase));
    }
    // Idle, the bridge drifts between -2.18 and -1.42 on z.
    const double phase = 0.45 * unit.clock + place;
    return Vector3(0.0f, arm ? 0.04 * std::sin(1.4 * phase) : 0.0, 0.38 * std::sin(phase) - 1.8);
}

// Runs from 0.7 to 0.85 during work, and from 0 to 0.08 otherwise.
double piston_height(const DrawnUnit& unit) {
    const double stroke = 0.5 + 0.5 * std::sin(1.3 * unit.clock + 0.3 * unit.pose.origin.x);
    return unit.is_working ? 0.7 + 0.15 * stroke : 0.08 * stroke;
}

// Drills, rockers and plungers need only work. The other kinds need a finished unit, and tools and
// feeds need work as well, so fans, pistons and gantries keep moving on an idle unit.
bool is_running(MotionKind motion, const DrawnUnit& unit) {
    using enum MotionKind;
    if (motion == DRILL || motion == ROCKER || motion == PLUNGER)
        return unit.is_working;
    return unit.is_built && (unit.is_working || (motion != FACTORY_TOOL && motion != FACTORY_FEED));
}

} // namespace

Transform3D pose_machine_part(const Part& part, const DrawnUnit& unit) {
    if (!is_running(part.motion, unit))
        return unit.pose;
    const auto turned = [&](const Basis& turn) { return unit.pose * about(part.pivot, turn); };
    // The offset goes through the unit's whole pose, so it follows the unit's own axes; the
    // orientation stays as it is.
    const auto shifted = [&](Vector3 offset) { return Transform3D{unit.pose.basis, unit.pose * offset}; };
    const double phase = unit.clock + location_phase(unit.pose.origin);
    const double side = sign(part.pivot.x);

    using enum MotionKind;
    switch (part.motion) {
    case GANTRY:
    case GANTRY_ARM:
        return shifted(_gantry_sway(unit, part.motion == GANTRY_ARM));
    case DRILL:
        return turned(rotation_y(7.0 * phase));
    case ROCKER:
        return turned(rotation_x(0.22 * std::sin(1.7 * phase)));
    case PLUNGER:
        return shifted(UP * (0.22 * std::sin(1.7 * phase)));
    case FACTORY_FAN:
        return turned(rotation_y((unit.is_working ? 7.0 : 1.2) * unit.clock + part.pivot.x));
    case FACTORY_PISTON:
        return shifted(UP * piston_height(unit));
    case FACTORY_TOOL:
        // Tools on opposite sides turn in opposite senses, up to 0.32 radians.
        return turned(rotation_y(side * 0.32 * std::sin(1.8 * phase + 1.3 * side)));
    case FACTORY_FEED:
        // With a size.z of 20 the feed travels 1.1 to either side.
        return shifted(Vector3(0.0f, 0.0f, unit.definition.size.z * 0.055 * std::sin(0.9 * phase)));
    default:
        return unit.pose;
    }
}

/// A forearm turns about its own pivot, and with its boom about the boom's.
Transform3D pose_arm_part(const Part& part, const DrawnUnit& unit) {
    const bool is_boom = part.motion == MotionKind::ARM_BOOM;
    const Vector3 shoulder = is_boom ? part.pivot : part.parent_pivot;
    // Level 0 makes both angles zero, which leaves the arm as it was modelled.
    const double level = unit.is_built ? unit.working : 0.0;
    // Arms at opposite shoulders are 3.2 radians apart, about half a cycle, so they alternate. A
    // forearm takes its phase from the boom's shoulder, since it must repeat exactly the boom's
    // turn to stay attached.
    const double phase = 1.4 * unit.clock + (shoulder.x >= 0.0f ? 1.6 : -1.6);

    const Transform3D boom = about(shoulder, rotation_x((0.12 * std::sin(phase) - 0.12) * level));
    if (is_boom)
        return unit.pose * boom;
    return unit.pose *
           (boom * about(part.pivot, rotation_x((0.14 * std::sin(1.7 * phase + 0.9) - 0.08) * level)));
}

} // namespace rts
