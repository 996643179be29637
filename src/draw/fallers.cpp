// Wrecks that the scripts are still tumbling to the ground, drawn with their machinery at rest.

#include "draw/unit_drawer.h"

namespace rts {

namespace {

/// The elements of a faller record that the drawer reads; the others are the scripts' own.
enum FallerField { DEFINITION, POSITION, YAW, ROLL, PITCH, ENTITY = 13, TEAM = 24 };

} // namespace

/// -1 for a record that cannot be drawn.
int32_t UnitDrawer::_faller_definition(const Variant& faller) const {
    const Array* record = faller.peek<Array>();
    if (!record || record->size() <= ENTITY)
        return NONE;
    const int32_t definition = (*record)[DEFINITION].to<int32_t>();
    return _definition(definition) ? definition : NONE;
}

void UnitDrawer::_draw_faller(const Frame& frame, const Array& faller, int32_t definition) {
    const Basis basis = rotation_y(faller[YAW].to<float>()) * rotation_z(faller[ROLL].to<float>()) *
                        rotation_x(faller[PITCH].to<float>());
    const int32_t team = faller.size() > TEAM ? faller[TEAM].to<int32_t>() : NONE;
    _rotor_phase = reduce(AirPose::rotor_rate(1.0) * frame.clock, TAU);
    const DrawnUnit wreck{.definition = _tables.definitions[definition],
                          .id = NONE,
                          .pose = {basis, faller[POSITION].to<Vector3>()},
                          .color = _team_color(team).with_alpha(0.0f),
                          .clock = frame.clock,
                          .is_built = true,
                          .speed_fraction = 1.0,
                          .idle_phase = idle_phase_of(faller[ENTITY].to<int64_t>()),
                          .rotor_phase = _rotor_phase};
    _write_parts(frame, wreck, _instance_counts[definition]++);
}

} // namespace rts
