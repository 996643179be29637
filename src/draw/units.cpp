// One living unit in one frame: where it is drawn, and the state that its parts are posed from.

#include "draw/unit_drawer.h"

namespace rts {

namespace {

// Floors the divisor of the speed fraction, so a definition with speed 0 gives a finite fraction
// instead of 0 / 0.
constexpr double MIN_TOP_SPEED = 0.1;
constexpr double WORKING_RAMP_RATE = 2.2;
constexpr double FULL_SPIN_RATE = 42.0;
constexpr double IDLE_GUN_ELEVATION = 0.3;
constexpr double GUN_ELEVATION_RATE = 0.45;

// A barrel stays back for a moment after a shot, then eases home within the reload.
constexpr double RECOIL_HOLD_SECONDS = 0.045;
// Tier lengthens the return: tier 3 takes 0.72 + 0.14 * 2 = 1.0 s, unless 0.85 of the reload is
// shorter.
constexpr double RECOIL_SECONDS = 0.72;
constexpr double RECOIL_SECONDS_PER_TIER = 0.14;
constexpr double RECOIL_RELOAD_SHARE = 0.85;
constexpr double MIN_RECOIL_RETURN_SECONDS = 0.05;

double recoil_kick(const DrawDefinition& definition, double since_shot) {
    if (definition.laser || definition.recoil <= 0.0)
        return 0.0;
    const double span = std::min(RECOIL_SECONDS + RECOIL_SECONDS_PER_TIER * (definition.tier - 1.0),
                                 RECOIL_RELOAD_SHARE * definition.reload);
    // Negative during the hold, which the max below turns into a full kick of 1. At tier 1 with a
    // reload of 2 s the span is 0.72, so 0.3825 s after the shot t is 0.3375 / 0.675 = 0.5 and the
    // kick is 0.5. The floor keeps the divisor positive when a very short reload brings the span
    // below the hold.
    const double t =
        (since_shot - RECOIL_HOLD_SECONDS) / std::max(span - RECOIL_HOLD_SECONDS, MIN_RECOIL_RETURN_SECONDS);
    return t < 1.0 ? 1.0 - smoothstep(std::max(t, 0.0)) : 0.0;
}

/// Moves toward a target by at most `rate` per second. Time that runs backwards moves nothing.
double approach(double value, double target, double rate, double delta) {
    const double step = rate * at_least(delta, 0.0);
    // Within one step it returns the target itself, so the value settles there exactly instead of
    // swinging around it.
    return std::abs(target - value) <= step ? target : value + sign(target - value) * step;
}

} // namespace

/// Flattened, since the rigs are long chains of small vector operations that gain from being seen whole.
[[gnu::flatten]] void UnitDrawer::_draw_unit(const Frame& frame, int32_t id) {
    const SimNative& sim = frame.sim;
    const DrawDefinition& definition = _tables.definitions[sim.def_id[id]];
    // Claims the next index for this definition. A unit that fails the check below has taken its
    // slot too, which is why blanks are written there.
    const int32_t slot = _instance_counts[sim.def_id[id]]++;

    const Vector3 position =
        frame.cache_active ? frame.positions[id] : sim.prev_pos[id].lerp(sim.pos[id], frame.f);
    const double yaw =
        frame.cache_active ? frame.yaws[id] : lerp_angle(sim.prev_yaw[id], sim.yaw[id], frame.f);
    // The turret is posed relative to the hull, hence the subtraction. Wrapping keeps the result
    // small across the seam: an aim of 3.0 on a hull at -3.0 gives 6.0, which becomes about -0.28.
    const double turret_yaw = wrap_angle(lerp_angle(sim.prev_aim_yaw[id], sim.aim_yaw[id], frame.f) - yaw);
    const Vector3 velocity = sim.velocity[id];
    // One such frame would leave NaN in a rig's springs for good.
    if (!is_sound(position) || !is_sound(velocity) || !is_sound(Vector3(yaw, turret_yaw, sim.gait[id]))) {
        for (const Part& part : definition.parts)
            frame.parts.write_blank(part.index, slot);
        return;
    }

    DrawnUnit unit{.definition = definition,
                   .id = id,
                   .pose = {rotation_y(yaw), position},
                   .color = _unit_color(sim, id, definition, sim.progress[id]),
                   .clock = frame.clock,
                   .is_built = sim.progress[id] >= 1.0f,
                   .speed_fraction =
                       std::min(velocity.length() / std::max(definition.speed, MIN_TOP_SPEED), 1.0),
                   .idle_phase = idle_phase_of(id),
                   .gait = sim.gait[id],
                   .turret_yaw = turret_yaw,
                   .rotor_phase = _rotor_phase};
    // The order matters: the shake changes the pose that the rigs start from, the gun needs the
    // hull basis that the rigs leave, and the parts are written from the finished state.
    _react_to_hit(frame, unit);
    if (unit.is_built)
        _run_rigs(frame, unit, velocity, yaw);
    _run_machinery(frame, unit);
    _run_gun(frame, unit);
    _write_parts(frame, unit, slot);
}

void UnitDrawer::_react_to_hit(const Frame& frame, DrawnUnit& unit) {
    if (!_hit_reactions.has(unit.id))
        return;
    const HitReaction& reaction = _hit_reactions[unit.id];
    // An ended reaction is dropped on the first draw after its end, and the pose stays as it was.
    // The reference is not used after the drop.
    if (reaction.has_ended(frame.clock))
        _hit_reactions.drop(unit.id);
    else
        unit.pose = reaction.shake(unit.pose, unit.id, unit.definition.air, frame.clock, frame.ground);
}

/// Each rig starts from the pose that the one before it left.
void UnitDrawer::_run_rigs(const Frame& frame, DrawnUnit& unit, Vector3 velocity, double yaw) {
    const DrawDefinition& definition = unit.definition;
    const int32_t id = unit.id;
    // Builds a new input at each call, because the hull and walker rigs replace unit.pose and a
    // value made once would hand later rigs the old pose.
    const auto input = [&] {
        return RigInput{frame.ground, definition.size, definition.speed, unit.pose, velocity, frame.delta};
    };

    if (definition.air && !definition.is_building) {
        // A new state takes the present velocity and yaw as its last ones, so the first update
        // sees no sudden jump from zero.
        AirPose& air =
            _air_poses.resume_or(id, [&] { return AirPose{.last_velocity = velocity, .last_yaw = yaw}; });
        air.update(input(), yaw, unit.speed_fraction);
        unit.air_tilt = air.tilt;
        // Also kept in the drawer, where _draw_unit reads it as the starting phase of units drawn
        // later.
        unit.rotor_phase = _rotor_phase = air.rotor_phase;
    }
    if (definition.leaves_tracks) {
        HullRig& rig =
            _hull_rigs.resume_or(id, [&] { return HullRig{.prev_velocity = velocity, .prev_yaw = yaw}; });
        unit.pose = _update_hull(rig, input(), yaw, frame.sim.since_shot[id], unit.turret_yaw);
        // Keeps the final hull pose by unit id. If the unit also has walker legs, _run_legs sets
        // the entry again with the walker's pose.
        _hull_transforms.set(id, unit.pose);
    }
    if (definition.legs != LegRig::NONE)
        _run_legs(frame, unit, input());
    if (definition.is_squad) {
        SquadRig& rig = _squad_rigs.resume_or(id, [&] { return _init_squad(input(), _squad_slot_offsets); });
        // One list serves squad after squad, so it is emptied before the next poses go in.
        _squad_poses.clear();
        _update_squad(rig, input(), _squad_slot_offsets, _squad_poses);
        unit.squad_poses = _squad_poses;
    }
}

// A creature rig leaves unit.pose alone, while a walker rig replaces it, since its body follows
// from its legs. Both put their transforms in the shared _rig_transforms.
void UnitDrawer::_run_legs(const Frame& frame, DrawnUnit& unit, const RigInput& input) {
    const DrawDefinition& definition = unit.definition;
    if (definition.legs == LegRig::CREATURE) {
        const Legs& legs = definition.creature_legs;
        CreatureRig& rig = _creature_rigs.resume_or(unit.id, [&] { return _init_creature(input, legs); });
        _update_creature(rig, input, legs, frame.creatures, unit.gait, _rig_transforms);
    } else {
        const Legs& legs = definition.walker_legs(definition.legs == LegRig::EIGHT_LEGS ? 8 : 4);
        WalkerRig& rig = _walker_rigs.resume_or(unit.id, [&] { return _init_walker(input, legs); });
        // Looks the legs up by the rig's own count, so that they match the state being updated
        // even when that state was resumed.
        unit.pose = _update_walker(rig, input, definition.walker_legs(rig.leg_count), _rig_transforms);
        _hull_transforms.set(unit.id, unit.pose);
    }
    unit.rig_transforms = _rig_transforms;
}

void UnitDrawer::_run_machinery(const Frame& frame, DrawnUnit& unit) {
    // A finished radar works only while its team has power. An unfinished one takes the other
    // branch, where just building something counts.
    if (unit.is_built && unit.definition.is_radar)
        unit.is_working = frame.sim.is_powered(frame.sim.team[unit.id]);
    else
        unit.is_working =
            (unit.is_built && unit.definition.always_works) || _is_building_something(frame.sim, unit.id);

    // An unfinished unit can count as working, yet its level still heads for 0.
    const double target = unit.is_working && unit.is_built ? 1.0 : 0.0;
    // Starts at the target, so a unit first drawn at work does not ramp up from rest. After that a
    // full change takes 1 / 2.2, about 0.45 s.
    double& level = _working_level.resume_or(unit.id, [target] { return target; });
    unit.working = level = approach(level, target, WORKING_RAMP_RATE, frame.delta);
}

void UnitDrawer::_run_gun(const Frame& frame, DrawnUnit& unit) {
    const SimNative& sim = frame.sim;
    const int32_t id = unit.id;
    unit.turret = rotation_y(unit.turret_yaw);
    unit.world_turret = unit.pose.basis * unit.turret;
    unit.kick = recoil_kick(unit.definition, sim.since_shot[id]);
    unit.heat = unit.is_built ? barrel_heat(id) : 0.0;
    // A spin of 1 over 0.05 s adds 42 * 0.05 = 2.1 radians. Reducing by a full turn keeps the
    // stored angle from growing and losing precision.
    if (sim.spin[id] > 0.0f)
        unit.spin_phase =
            _spin_angle.set(id, reduce(spin_angle(id) + sim.spin[id] * FULL_SPIN_RATE * frame.delta, TAU));

    const std::optional<float> rest = unit.definition.gun_rest_pitch;
    if (!rest)
        return;
    // The target must be alive before an elevation toward it is asked for; otherwise the gun eases
    // to the idle angle.
    const bool aiming = sim._d_gun_elevates[sim.def_id[id]] == 1 && sim.is_alive(sim.attack_target[id]);
    const double target = aiming ? sim._gun_elevation(id, sim.def_id[id]) : IDLE_GUN_ELEVATION;
    double& elevation = _gun_elevation.resume_or(id, [&] { return *rest; });
    elevation = approach(elevation, target, GUN_ELEVATION_RATE, frame.delta);
    // The lift is measured from the rest pitch. With a rest of 0.1 and no target, it grows from 0
    // to 0.2 in about 0.44 s.
    unit.gun_lift = elevation - *rest;
}

} // namespace rts
