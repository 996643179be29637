// Shots in flight. Each step is tested against enemy shields, then enemy entities, then the ground.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr double HOMING_TURN_RATE = 2.6;
constexpr double MIN_HOMING_DISTANCE_SQUARED = 0.0001;
constexpr double MIN_HOMING_ANGLE = 0.0001;
constexpr double MIN_HOMING_AXIS_SQUARED = 0.000001;
constexpr float MIN_HOMING_SPEED = 0.001f;

constexpr double MIN_SWEEP = 0.0001;
constexpr double SWEEP_SEARCH_MARGIN = 6.0;

/// Impacts are shown on a sphere of this share of the victim's radius.
constexpr double SKIN_PER_RADIUS = 0.8;

/// A hit is light when the victim could take more than this many of them.
constexpr double LIGHT_HIT_RATIO = 25.0;

constexpr double SPLASH_SEARCH_MARGIN = 2.0;
constexpr double MIN_PUSH_DISTANCE = 0.01;

} // namespace

void SimNative::_update_projectiles(double delta) {
    for (int32_t slot = 0; slot < _shot_high_water; ++slot) {
        if (!shot_alive[slot])
            continue;
        shot_life[slot] -= static_cast<float>(delta);
        if (shot_life[slot] <= 0.0f) {
            _retire_projectile(slot);
            continue;
        }
        if (shot_gravity[slot] > 0.0f)
            shot_vel[slot].y -= shot_gravity[slot] * delta;
        if (shot_guided[slot] == 1 && _is_live(shot_target[slot]))
            _home_in(slot, delta);

        const Vector3 from = shot_pos[slot];
        const Vector3 to = from + shot_vel[slot] * delta;
        shot_prev[slot] = from;
        shot_pos[slot] = to;

        if (const int32_t owner = _shield_crossed(slot, from, to); owner != NONE)
            _shield_absorb(slot, owner, to);
        else if (const int32_t victim = _sweep_hit(slot, from, to); victim != NONE)
            _impact(slot, to, victim);
        else if (terrain().height_if_near(to, 0.0) >= to.y)
            _impact(slot, terrain().ground_at(to), NONE);
    }
}

void SimNative::_home_in(int32_t slot, double delta) {
    const Vector3 to_target = _aim_point(shot_target[slot]) - shot_pos[slot];
    if (to_target.length_squared() <= MIN_HOMING_DISTANCE_SQUARED)
        return;
    const float speed = std::max(shot_vel[slot].length(), MIN_HOMING_SPEED);
    const Vector3 course = shot_vel[slot] / speed;
    const Vector3 wanted = to_target.normalized();
    const Vector3 normal = course.cross(wanted);
    const double angle = std::atan2(double{normal.length()}, double{course.dot(wanted)});
    if (angle > MIN_HOMING_ANGLE) {
        const Vector3 axis = normal.length_squared() < MIN_HOMING_AXIS_SQUARED ? UP : normal.normalized();
        shot_vel[slot] = rotated(course, axis, std::min(angle, HOMING_TURN_RATE * delta)) * speed;
    }
}

/// The first enemy that the step touches. One touched only at its very end is left to the next step.
int32_t SimNative::_sweep_hit(int32_t slot, Vector3 from, Vector3 to) {
    const Vector3 step = to - from;
    const double length = step.length();
    if (length < MIN_SWEEP)
        return NONE;

    int32_t first = NONE;
    double first_touch = length;
    const auto is_enemy = [&](int32_t id) { return team[id] != shot_team[slot]; };
    for (const int32_t id :
         _gather_cells(_fine_grid, (from + to) * 0.5f, length / 2 + SWEEP_SEARCH_MARGIN, is_enemy)) {
        if (!_is_live(id))
            continue;
        const double radius = _hit_radius(id);
        const Vector3 centre = pos[id].raised(radius / 2);
        const double share = clamp((centre - from).dot(step) / square(length), 0.0, 1.0);
        if (centre.distance_squared_to(from + step * share) <= square(radius) &&
            share * length < first_touch) {
            first = id;
            first_touch = share * length;
        }
    }
    return first;
}

ImpactEvent SimNative::_impact_event(int32_t slot, ImpactKind kind) const {
    return {.direction = shot_vel[slot].normalized(),
            .team = shot_team[slot],
            .damage = shot_damage[slot],
            .kind = kind,
            .splash = shot_splash[slot]};
}

void SimNative::_impact(int32_t slot, Vector3 at, int32_t victim) {
    const bool hits_entity = victim >= 0;
    if (shot_alive.get(slot) == 0 || (hits_entity && !_is_live(victim)))
        return;
    // All that is needed of the shot is read before any damage, since deaths run script code.
    ImpactEvent impact = _impact_event(slot, hits_entity ? ImpactKind::ENTITY : ImpactKind::GROUND);
    const float impulse = shot_impulse[slot];
    const uint32_t serial = _shot_serial[slot];
    const uint32_t epoch = _epoch;

    if (hits_entity) {
        _describe_hit(impact, shot_prev[slot], victim);
        _damage(victim, impact.damage, {}, NONE, impact.direction, impact.point, impact.splash <= 0.0f);
    } else {
        impact.point = at;
        impact.normal = terrain().surface_normal_at(at);
    }
    if (impact.splash > 0.0f && epoch == _epoch)
        _splash(impact, impulse, at, victim);
    if (epoch != _epoch)
        return;
    post(impact_events, impact);
    if (serial == _shot_serial[slot])
        _retire_projectile(slot);
}

/// Fills in where a shot coming from `from` meets the victim, and what it is about to do to it.
void SimNative::_describe_hit(ImpactEvent& impact, Vector3 from, int32_t victim) const {
    const double radius = _radius_of(victim);
    const Vector3 centre = pos[victim].raised(radius / 2);
    const Vector3 nearest = from + impact.direction * (centre - from).dot(impact.direction);
    const double depth_squared = square(SKIN_PER_RADIUS * radius) - centre.distance_squared_to(nearest);
    impact.point = depth_squared >= 0.0 ? nearest - impact.direction * std::sqrt(depth_squared) : nearest;

    const Vector3 outward = (impact.point - centre).normalized();
    impact.normal = outward == Vector3() ? -impact.direction : outward;
    impact.lethal = impact.damage >= health[victim];
    impact.light = impact.damage < health[victim] && max_health_of(victim) > LIGHT_HIT_RATIO * impact.damage;
    impact.air = is_air(victim);
}

/// Damage and push fall off linearly from a victim's edge to the rim of the blast.
void SimNative::_splash(const ImpactEvent& impact, float impulse, Vector3 at, int32_t skip) {
    const double radius = impact.splash;
    for (const Handle victim : _handles(_gather_cells(_fine_grid, at, radius + SPLASH_SEARCH_MARGIN))) {
        const int32_t id = victim.id;
        if (id == skip || !_survives(victim) || team[id] == impact.team)
            continue;
        const Vector3 away = pos[id] - at;
        const double gap = double{away.flat_length()} - _radius_of(id);
        if (!(gap < radius))
            continue;
        const double share = gap <= 0.0 ? 1.0 : 1.0 - gap / radius;
        const Vector3 push = gap > MIN_PUSH_DISTANCE ? away.flat().normalized() * impulse * share : Vector3();
        _damage(id, share * impact.damage, push, NONE, away.normalized(), at, false);
    }
}

} // namespace rts
