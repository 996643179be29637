// The movement phase, and the step of a ground unit.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr double AT_GOAL_SQUARED = 0.0001;
constexpr double MIN_DESIRE = 0.01;
constexpr double STANDING_SPEED_SQUARED = 0.000001;
constexpr double MIN_PIVOT_SPAN = 0.001;

constexpr double MIN_PUSH = 0.001;
constexpr float NUDGE_SHARE = 0.3f;
constexpr float MAX_NUDGE = 0.6f;
constexpr double DRIFT_SHARE = 0.3;

/// A unit that is carried further off its heading than this cosine turns to where it is going.
constexpr double SKID_ALIGNMENT = 0.9;
constexpr double MIN_SKID = 0.0001;

constexpr double STRIDE_PER_RADIUS = 1.6;
constexpr double MIN_STRIDE = 0.5;
constexpr double TRACK_SPACING = 2.4;

} // namespace

void SimNative::_apply_movement(double delta) {
    // Both steps divide by delta. Written this way, the test also rejects NaN.
    if (!(delta > 0.0))
        return;
    // Units move one after another, so a later id already sees the new positions of the earlier
    // ones.
    for (int32_t id = 0; id < _high_water; ++id) {
        if (!_is_occupied(id) || !_is_mobile(id) || progress[id] < 1.0f)
            continue;
        pursuit_cooldown[id] = std::max(pursuit_cooldown[id] - delta, 0.0);
        flee_timer[id] = std::max(flee_timer[id] - delta, 0.0);
        if (is_air(id))
            _step_air(id, def_id[id], delta);
        else
            _step_ground(id, def_id[id], delta);
    }
}

void SimNative::_step_ground(int32_t id, int32_t def, double delta) {
    const Handle unit = _handle(id);
    const Goal goal = _move_goal(id, def);
    // The terrain script may have run inside _move_goal, so the slot may no longer belong to this
    // unit.
    if (!_survives(unit))
        return;

    Vector3 desired;
    if (goal && pos[id].flat_distance_squared_to(*goal) > AT_GOAL_SQUARED)
        desired = (*goal - pos[id]).flat().normalized();
    // This call may itself shift pos, so it stands before the start position is read below. The
    // nudge therefore does not count as velocity or as distance for the tracks.
    desired += _yield_to_crowd(id, _d_radius[def], !goal);

    const Vector3 v =
        desired.length() > MIN_DESIRE ? _drive(id, def, desired, delta) : _brake(id, def, delta);
    // A unit that pivots on the spot also ends here, so its turn does not add to the stuck time.
    if (v.length_squared() <= STANDING_SPEED_SQUARED) {
        stuck_timer[id] = 0.0f;
        velocity[id] = {};
        return;
    }

    const Vector3 from = pos[id];
    pos[id] = _terrain_move(from, v * delta, _d_radius[def]);
    _moved(id);
    const Vector3 moved = (pos[id] - from).flat();
    // Derived from where _terrain_move really ended: a unit stopped by a wall gets zero, and
    // accelerates from there in the next tick.
    velocity[id] = Vector3(moved.x / delta, 0.0f, moved.z / delta);

    const float distance = moved.length();
    // The length is tested first because it is a divisor. A unit that slides more than about 26
    // degrees off its heading turns toward its real course, on top of the turn made in _drive.
    if (distance > MIN_SKID && heading(yaw[id]).dot(moved / distance) < SKID_ALIGNMENT)
        _turn_toward(id, moved / distance, _d_turn_rate[def] * delta);
    _advance_tracks(id, def, distance);
    _check_stuck(id, from, goal, _d_speed[def], delta);
}

/// Nudges the unit away from its neighbours at once, and gives the way that it should drift besides.
Vector3 SimNative::_yield_to_crowd(int32_t id, float radius, bool idle) {
    const Vector3 push = _separation(id, pos[id], radius, idle);
    const float strength = push.length();
    // Kept for the next tick, when _hold_goal and _travel_goal use it to decide whether to look
    // for parked units.
    crowded[id] = strength > MIN_PUSH;
    if (!crowded[id])
        return {};

    // A push of 1 moves the unit by 0.3 and a push of 3 by the maximum of 0.6. The nudge is
    // dropped whole if the step is not clear.
    const Vector3 nudged = pos[id] + (push * NUDGE_SHARE).limit_length(MAX_NUDGE);
    if (_step_clear(pos[id], nudged, radius)) {
        pos[id] = terrain().ground_at(nudged);
        _moved(id);
    }
    // The drift grows with the push up to 0.3: at radius 1, a push of 0.5 gives 0.15. A unit with
    // a goal thus still mostly follows its goal.
    return push / strength * (std::min(double{strength} / radius, 1.0) * DRIFT_SHARE);
}

/// Turns toward the desired direction, and gives the new velocity: none while the unit pivots.
Vector3 SimNative::_drive(int32_t id, int32_t def, Vector3 desired, double delta) {
    const float desire = desired.length();
    // The caller drives only above MIN_DESIRE, so this does not divide by zero.
    const Vector3 direction = _avoid_steer(id, pos[id], desired / desire, _d_radius[def], _d_speed[def]);
    _turn_toward(id, direction, _d_turn_rate[def] * delta);

    const Vector3 facing = heading(yaw[id]);
    const double pivot = _d_pivot[def];
    // At or below the pivot cosine the unit only turns. With a pivot of 0.5, an alignment of 0.75
    // gives half throttle. The minimum span keeps a pivot of 1 from dividing by zero.
    const double throttle =
        clamp((facing.dot(direction) - pivot) / std::max(1.0 - pivot, MIN_PIVOT_SPAN), 0.0, 1.0);
    // A weak desire scales the speed, so a mere drift of 0.15 moves at 15 percent, while a goal
    // and a push together do not exceed full speed.
    const Vector3 wanted = facing * _d_speed[def] * throttle * std::min(desire, 1.0f);
    return velocity[id].move_toward(wanted, _d_acceleration[def] * delta);
}

/// Gives the new velocity of a unit with nowhere to go, which turns to its ordered facing meanwhile.
Vector3 SimNative::_brake(int32_t id, int32_t def, double delta) {
    if (hold[id] == 1 && hold_face[id] == 1 && state[id] == ORDER_IDLE && attack_target[id] < 0)
        _turn_toward(id, heading(hold_yaw[id]), _d_turn_rate[def] * delta);
    return velocity[id].move_toward({}, _d_braking[def] * delta);
}

void SimNative::_advance_tracks(int32_t id, int32_t def, double dist) {
    if (!(dist > 0.0))
        return;
    const double stride = std::max(STRIDE_PER_RADIUS * _d_radius[def], MIN_STRIDE);
    // The phase advances by PI per stride: a unit of radius 1 does so every 1.6 of distance.
    gait[id] = wrap_phase(gait[id] + dist / stride * PI);
    if (_d_tracks[def] == 0)
        return;

    const double unmarked = track_accum[id] + dist;
    // The excess is discarded: 2.3 plus 0.3 leaves a mark and starts again from 0. One step leaves
    // one mark at most, however long it is.
    track_accum[id] = unmarked >= TRACK_SPACING ? 0.0 : unmarked;
    if (unmarked >= TRACK_SPACING)
        post(track_events, TrackEvent{pos[id], yaw[id], _d_radius[def], team[id], id});
}

} // namespace rts
