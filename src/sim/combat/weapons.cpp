// The combat phase: every armed entity reloads, turns to its target and fires when it can.

#include "sim/sim_native.h"

namespace rts {

namespace {

/// When a weapon is ready enough to fire.
struct Tolerance {
    double aim_error;
    double spin;
};
constexpr Tolerance USUAL_TOLERANCE{0.14, 1.0};
constexpr Tolerance TURRET_T1_TOLERANCE{0.55, 0.08};

constexpr double SPIN_DOWN_SLOWNESS = 2.2;
constexpr double MIN_AIM_DISTANCE_SQUARED = 0.01;

/// A faster unit's heading belongs to the movement phase.
constexpr double BODY_AIM_SPEED_SQUARED = 0.5;

struct Range {
    double low;
    double high;
};
constexpr double SCAN_ONWARD_CHANCE = 0.65;
constexpr Range SCAN_ONWARD_STEP{0.15, 0.55};
constexpr Range SCAN_BACK_STEP{0.6, 1.6};
constexpr Range SCAN_WAIT{0.8, 4.5};
constexpr double SCAN_SPEED_SHARE = 0.35;

} // namespace

void SimNative::_update_combat(double delta) {
    for (int32_t id = 0; id < _high_water; ++id) {
        const int32_t d = def_id[id];
        if (!_is_active(id) || !(_d_damage[d] > 0.0f))
            continue;
        reload_timer[id] = std::max(reload_timer[id] - delta, 0.0);
        retarget_timer[id] -= delta;
        since_shot[id] += delta;
        if (_d_spin_up[d] > 0.0f)
            _update_spin(id, d, delta);

        if (const int32_t target = _choose_target(id, d); target != NONE)
            _engage(id, d, target, delta);
        else
            _stand_down(id, d, delta);
    }
}

void SimNative::_update_spin(int32_t id, int32_t d, double delta) {
    const int32_t target = attack_target[id];
    if (_is_live(target) && pos[id].distance_to(pos[target]) <= _d_range[d])
        spin[id] = std::min(spin[id] + delta / _d_spin_up[d], 1.0);
    else
        spin[id] = std::max(spin[id] - delta / (_d_spin_up[d] * SPIN_DOWN_SLOWNESS), 0.0);
}

void SimNative::_stand_down(int32_t id, int32_t d, double delta) {
    if (_d_has_turret[d] == 1) {
        if (_is_building(id) && _is_kind(id, KIND_TURRET))
            _idle_scan(id, d, delta);
        else
            _turn_aim(id, yaw[id], _d_turret_turn[d] * delta);
    }
    if (state[id] == ORDER_ATTACK)
        _return_to_guard(id);
}

/// A defensive turret sweeps: mostly small steps onward, now and then a larger one back.
void SimNative::_idle_scan(int32_t id, int32_t def, double delta) {
    scan_wait[id] -= delta;
    if (scan_wait[id] <= 0.0f) {
        const bool onward = rng.randf() < SCAN_ONWARD_CHANCE;
        if (!onward)
            scan_dir[id] = 1 - scan_dir[id];
        const Range range = onward ? SCAN_ONWARD_STEP : SCAN_BACK_STEP;
        const double step = rng.randf_range(range.low, range.high);
        const bool rising = onward ? scan_dir[id] != 0 : scan_dir[id] == 1;
        scan_yaw[id] = wrap_angle(scan_yaw[id] + (rising ? step : -step));
        scan_wait[id] = rng.randf_range(SCAN_WAIT.low, SCAN_WAIT.high);
    }
    _turn_aim(id, scan_yaw[id], _d_turret_turn[def] * SCAN_SPEED_SHARE * delta);
}

void SimNative::_engage(int32_t id, int32_t d, int32_t target, double delta) {
    const Vector3 way = (pos[target] - pos[id]).flat();
    const double distance_squared = way.length_squared();
    if (distance_squared < MIN_AIM_DISTANCE_SQUARED)
        return;

    const double wanted_yaw = yaw_of(way);
    if (_d_has_turret[d] == 1) {
        _turn_aim(id, wanted_yaw, _d_turret_turn[d] * delta);
    } else if (_is_fixed(id) || velocity[id].length_squared() < BODY_AIM_SPEED_SQUARED) {
        _turn_toward(id, way.normalized(), _d_turn_rate[d] * delta);
        aim_yaw[id] = yaw[id];
    }

    const Tolerance tolerance = d == TURRET_T1 ? TURRET_T1_TOLERANCE : USUAL_TOLERANCE;
    const bool lined_up = distance_squared <= square<double>(_d_range[d]) && reload_timer[id] <= 0.0f &&
                          std::abs(wrap_angle(wanted_yaw - _facing_yaw(id, d))) <= tolerance.aim_error;
    if (!lined_up)
        return;
    blocked_shot[id] = !_line_of_fire_clear(id, d, target);
    if (blocked_shot[id] || (_d_spin_up[d] > 0.0f && spin[id] < tolerance.spin))
        return;
    reload_timer[id] = _d_reload[d];
    _fire(id, d, target);
}

} // namespace rts
