// The step of an aircraft, which never stops: with nothing to do it circles its order position.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr double MIN_DISTANCE = 0.001;
constexpr double MIN_DISTANCE_SQUARED = 0.0001;
constexpr float AIR_LIMIT = FIELD_EXTENT;

/// How far ahead a manoeuvre puts the goal.
constexpr float MANOEUVRE_LENGTH = 40.0f;

// A diver flies straight on, and a stand-off unit pulls away, while this share of the reload is left.
constexpr double OVERSHOOT_RELOAD_SHARE = 0.55;
// With a reload of 2 s, a stand-off unit counts as having just fired while more than 1.84 s is
// left, so it pulls away for about 0.16 s and circles for the rest.
constexpr double PULL_AWAY_RELOAD_SHARE = 0.92;
constexpr float PULL_AWAY_WEIGHT = 0.45f;
constexpr double ORBIT_RANGE_SHARE = 0.9;
constexpr double ORBIT_BAND = 0.35;
constexpr double LOITER_RADIUS = 9.0;

// Dogfights. Alignments are cosines.
constexpr double ON_TARGET = 0.9;
constexpr double NEARLY_ON_TARGET = 0.8;
constexpr double HEAD_ON = -0.5;
constexpr double TARGET_BEHIND = -0.6;
constexpr double GUN_RUN_RANGES = 1.2;
constexpr double VEER_DISTANCE = 60.0;
constexpr double EVADE_DISTANCE = 22.0;
constexpr float VEER_WEIGHT = 0.7f;
constexpr float EVADE_WEIGHT = 1.5f;
constexpr float LEAD_SECONDS = 0.6f;

constexpr double MIN_PUSH_SQUARED = 0.000001;
constexpr float PUSH_WEIGHT = 0.35f;
constexpr double MIN_DESIRE = 0.01;
constexpr double MIN_THROTTLE = 0.55;

constexpr double DIVE_WITHIN_RANGES = 2.5;
constexpr double DIVE_ALTITUDE_SHARE = 0.45;
constexpr double TERRAIN_LOOK_AHEAD_SECONDS = 1.6;
constexpr int32_t TERRAIN_SAMPLES = 3;
constexpr double GROUND_SINK_RATE = 7.0;
constexpr double CLIMB_STIFFNESS = 2.6;
constexpr double CLIMB_DAMPING = 3.4;
constexpr double MAX_CLIMB_SPEED = 14.0;

/// A quarter turn in yaw.
constexpr Vector3 perp(Vector3 direction) {
    return {direction.z, 0.0f, -direction.x};
}

/// The direction in which a reloading stand-off unit keeps its distance.
Vector3 stand_off(Vector3 from_target, Vector3 facing, double range, bool just_fired) {
    const float distance = from_target.length();
    // Directly above its target the unit has no outward direction to divide out, so it takes the
    // reverse of its heading.
    const Vector3 away = distance > MIN_DISTANCE ? from_target / distance : -facing;
    if (distance > range)
        return -away;
    // Reached only within range. The sideways part outweighs the outward one, so the course leads
    // about 24 degrees outward from the circle.
    if (just_fired)
        return (away * PULL_AWAY_WEIGHT + perp(away)).normalized();
    const double orbit = ORBIT_RANGE_SHARE * range;
    // Steers onto a circle at 0.9 of the range. With range 20 the circle is at 18 and the band is
    // 6.3: at 18 the course is purely sideways, at 20 about a third of a part inward is added, and
    // at 11.7 or nearer a full part outward.
    return (perp(away) - away * clamp_magnitude((distance - orbit) / (ORBIT_BAND * orbit), 1.0)).normalized();
}

Vector3 loiter(Vector3 to_centre, Vector3 facing) {
    const float distance = to_centre.length();
    if (!(distance > MIN_DISTANCE))
        return facing;
    const Vector3 inward = to_centre / distance;
    // The tangent is always present, so the sum never has zero length. At distance 9 the course
    // follows the circle, from 18 outward it points 45 degrees inward, and near the centre it
    // points almost 45 degrees outward.
    return (inward * std::min((distance - LOITER_RADIUS) / LOITER_RADIUS, 1.0) + perp(inward)).normalized();
}

struct Aircraft {
    Vector3 position;
    Vector3 facing;
    Vector3 velocity;
};

// The tests run in order and the first match wins, so a gun run takes precedence over veering. The
// flat distance must not be zero, because it is a divisor; _air_direction returns earlier in that
// case.
Vector3 dogfight(const Aircraft& self, const Aircraft& foe, double range) {
    const float distance = self.position.flat_distance_to(foe.position);
    const Vector3 toward = (foe.position - self.position).flat() / distance;
    const double aim = self.facing.dot(toward);
    const Vector3 side = perp(self.facing);

    if (aim > ON_TARGET && distance < GUN_RUN_RANGES * range)
        return toward;
    if (aim > NEARLY_ON_TARGET && self.facing.dot(foe.facing) < HEAD_ON && distance > VEER_DISTANCE)
        return (toward + side * VEER_WEIGHT).normalized();
    // With a foe close behind, the unit breaks to the side opposite to the foe's sideways heading,
    // which makes the foe's turn longer.
    if (aim < TARGET_BEHIND && distance < EVADE_DISTANCE)
        return (self.facing + (foe.facing.dot(side) > 0.0f ? -side : side) * EVADE_WEIGHT).normalized();

    // Aims where the foe will be in 0.6 s: a foe flying at 10 is led by 6. If that point falls on
    // the unit itself, the plain direction to the foe is used.
    const Vector3 lead = (foe.position + foe.velocity * LEAD_SECONDS - self.position).flat();
    return lead.length_squared() > MIN_DISTANCE_SQUARED ? lead.normalized() : toward;
}

} // namespace

void SimNative::_step_air(int32_t id, int32_t def, double delta) {
    // Finding the goal goes through _move_goal, which may run the terrain script. The handle is
    // taken before that, and nothing is written to the slot unless the unit survives.
    const Handle unit = _handle(id);
    const Goal goal = _air_goal(id, def);
    if (!_survives(unit))
        return;

    const Vector3 from = pos[id];
    Vector3 desired = _air_direction(id, def, goal);
    // A unit without a goal counts as idle and yields more strongly to its neighbours.
    const Vector3 push = _separation(id, from, _d_radius[def], !goal);
    if (push.length_squared() > MIN_PUSH_SQUARED)
        desired += push * PUSH_WEIGHT;

    const Vector3 flight = _fly(id, def, desired, delta);
    // The height stays the old one here, because _hold_altitude needs it as the starting point of
    // the climb.
    Vector3 next(clamp<float>(from.x + flight.x * delta, -AIR_LIMIT, AIR_LIMIT), from.y,
                 clamp<float>(from.z + flight.z * delta, -AIR_LIMIT, AIR_LIMIT));
    next.y = _hold_altitude(id, def, next, flight, delta);

    pos[id] = next;
    _moved(id);
    // Taken from the distance really covered, so a unit held at the edge of the field loses the
    // speed it had across that edge. The climb is left out, since climb_speed holds it. This
    // divides by delta, which _apply_movement has checked to be above zero.
    velocity[id] = Vector3((next.x - from.x) / delta, 0.0f, (next.z - from.z) / delta);
    _check_stuck(id, from, goal, _d_speed[def], delta);
}

/// The goal of the unit's orders, unless it is manoeuvring after a shot.
SimNative::Goal SimNative::_air_goal(int32_t id, int32_t def) {
    // Called even when a manoeuvre replaces its result, because it also advances waypoints, ends
    // finished orders and may drop the target. The target must therefore be read after it.
    const Goal ordered = _move_goal(id, def);
    const int32_t target = attack_target[id];
    const double reload = _d_reload[def];

    if (_d_stand_off[def] == 1 && reload_timer[id] > 0.0f && _is_live(target)) {
        const bool just_fired = reload_timer[id] > PULL_AWAY_RELOAD_SHARE * reload;
        const Vector3 from_target = (pos[id] - pos[target]).flat();
        // The goal is set anew 40 ahead of the unit in each tick, so it serves as a direction and
        // is not reached.
        return pos[id] +
               stand_off(from_target, heading(yaw[id]), _d_range[def], just_fired) * MANOEUVRE_LENGTH;
    }
    // The target need not be live, since its position is not read: the diver keeps its heading
    // past it. With a reload of 2 s this lasts until 1.1 s is left.
    if (_d_dive[def] == 1 && reload_timer[id] > OVERSHOOT_RELOAD_SHARE * reload && target >= 0)
        return pos[id] + heading(yaw[id]) * MANOEUVRE_LENGTH;
    return ordered;
}

Vector3 SimNative::_air_direction(int32_t id, int32_t def, Goal goal) const {
    if (goal) {
        const Vector3 way = (*goal - pos[id]).flat();
        // A tiny way is returned as it is, and _fly takes it for no wish to turn unless separation
        // adds to it.
        return way.length_squared() > MIN_DISTANCE_SQUARED ? way.normalized() : way;
    }
    const Vector3 facing = heading(yaw[id]);
    const int32_t target = attack_target[id];
    if (!_is_live(target))
        return loiter((order_pos[id] - pos[id]).flat(), facing);

    const Vector3 way = (pos[target] - pos[id]).flat();
    if (way.length() <= MIN_DISTANCE)
        return facing;
    if (!is_air(target))
        return way.normalized();
    return dogfight({pos[id], facing, velocity[id]}, {pos[target], heading(yaw[target]), velocity[target]},
                    _d_range[def]);
}

/// Turns toward the desired direction, and gives the new velocity: slower in a turn, but never slow.
Vector3 SimNative::_fly(int32_t id, int32_t def, Vector3 desired, double delta) {
    const float desire = desired.length();
    const Vector3 direction = desire > MIN_DESIRE ? desired / desire : Vector3();
    if (desire > MIN_DESIRE)
        _turn_toward(id, direction, _d_turn_rate[def] * delta);

    const Vector3 facing = heading(yaw[id]);
    // Uses the yaw after this tick's turn. Straight ahead gives 1, 60 degrees off gives 0.75, and
    // 90 degrees or more gives the floor of 0.55, as does a missing direction.
    const double throttle = clamp(0.5 + 0.5 * direction.dot(facing), MIN_THROTTLE, 1.0);
    return velocity[id].move_toward(facing * _d_speed[def] * throttle, _d_acceleration[def] * delta);
}

/// The unit's new height. It rises early for a ridge ahead, and sinks slowly behind one.
float SimNative::_hold_altitude(int32_t id, int32_t def, Vector3 next, Vector3 flight, double delta) {
    const int32_t target = attack_target[id];
    const bool diving = _d_dive[def] == 1 && reload_timer[id] <= 0.0f && _is_live(target) &&
                        pos[id].distance_to(pos[target]) < DIVE_WITHIN_RANGES * _d_range[def];
    const double altitude = _d_altitude[def] * (diving ? DIVE_ALTITUDE_SHARE : 1.0);

    double ground = terrain().height_at(next);
    for (int32_t k = 1; k <= TERRAIN_SAMPLES; ++k) {
        // With three samples, the ground is read about 0.53, 1.07 and 1.6 s ahead, and the highest
        // point counts.
        const Vector3 ahead = next + flight.flat() * (k * TERRAIN_LOOK_AHEAD_SECONDS / TERRAIN_SAMPLES);
        ground = std::max(ground, terrain().height_at(ahead));
    }
    // Higher ground counts at once, while lower ground is followed at 7 per second at most: from
    // 20, a tick of 0.1 s goes no lower than 19.3.
    air_ground[id] = std::max(ground, air_ground[id] - GROUND_SINK_RATE * delta);

    const double error = air_ground[id] + altitude - next.y;
    const double climb = climb_speed[id];
    // A damped spring: an error of 4 at rest adds 1.04 to the climb speed in 0.1 s. The damping
    // term keeps the unit from swinging about its height.
    climb_speed[id] =
        clamp_magnitude(climb + delta * (CLIMB_STIFFNESS * error - CLIMB_DAMPING * climb), MAX_CLIMB_SPEED);
    return next.y + climb_speed[id] * delta;
}

} // namespace rts
