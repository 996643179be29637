// From the decision to shoot to a projectile. The order of the random draws is part of every replay:
// accuracy, then a miss's side and distance, then the two angles of spread.

#include "sim/sim_native.h"

#include "sim/combat/ballistics.h"

namespace rts {

namespace {

constexpr double MIN_SHOT_DISTANCE_SQUARED = 0.0001;
constexpr double MIN_SIDE_SQUARED = 0.01;

// In hit radii of the target.
constexpr double NEAREST_MISS = 1.8;
constexpr double WIDEST_MISS = 3.0;
constexpr double MAX_SCATTER = 0.18;

constexpr double DROOP_PER_RADIAN = 0.45;

constexpr float TRACER_DAMAGE = 8.0f;
constexpr int32_t TRACER_PERIOD = 3;

constexpr float SHOT_SECONDS = 4.0f;
constexpr float GUIDED_SHOT_SECONDS = 12.0f;
constexpr double LOB_SPARE_SECONDS = 1.0;

/// A shot from a turret that is still turning leaves along the barrel, and dips by how far off that is.
Vector3 along_barrel(Vector3 direction, double aim_error) {
    return (rotation_y(aim_error) * direction).raised(-DROOP_PER_RADIAN * std::abs(aim_error)).normalized();
}

} // namespace

void SimNative::_fire(int32_t shooter, int32_t d, int32_t target) {
    if (!_is_live(shooter) || !_is_live(target) || !_is_definition(d))
        return;
    const Vector3 muzzle = _muzzle_of(shooter, d);
    barrel[shooter] = (barrel[shooter] + 1) % _barrel_count(d);

    const Vector3 lead = _lead_point(muzzle, target, _d_projectile_speed[d]);
    const bool on_target = _d_accuracy[d] > rng.randf();
    const Vector3 aim = on_target ? lead : _miss_point(muzzle, lead, target);
    if (muzzle.distance_squared_to(aim) < MIN_SHOT_DISTANCE_SQUARED)
        return;
    since_shot[shooter] = 0.0f;

    const double widest = MAX_SCATTER * _hit_radius(target) / at_least(muzzle.distance_to(aim), 1.0);
    Vector3 direction = _scatter((aim - muzzle).normalized(), std::min<double>(_d_spread[d], widest));
    if (d == TURRET_T1)
        direction = along_barrel(direction, wrap_angle(aim_yaw[shooter] - yaw_of(lead - muzzle)));
    velocity[shooter] += direction.flat() * (-double{_d_recoil[d]} / _d_mass[def_id[shooter]]);

    const MuzzleEvent shot{muzzle, direction, team[shooter], _d_damage[d], shooter};
    post(muzzle_events, shot);
    _launch(d, target, aim, shot);
}

/// A miss goes wide to one side: into the ground, unless the target flies.
Vector3 SimNative::_miss_point(Vector3 muzzle, Vector3 aim, int32_t target) {
    Vector3 side = (aim - muzzle).normalized().cross(UP).normalized();
    if (side.length_squared() < MIN_SIDE_SQUARED)
        side = {1.0f, 0.0f, 0.0f};
    const double sign = rng.randf() < 0.5 ? -1.0 : 1.0;
    const Vector3 miss =
        aim + side * (sign * _hit_radius(target) * rng.randf_range(NEAREST_MISS, WIDEST_MISS));
    return _d_air[def_id[target]] == 0 ? terrain().ground_at(miss) : miss;
}

Vector3 SimNative::_scatter(Vector3 direction, double spread) {
    if (!(spread > 0.0))
        return direction;
    const Vector3 swung = rotation_y(rng.randf_range(-spread, spread)) * direction;
    return rotated(swung, swung.cross(UP).normalized(), rng.randf_range(-spread, spread)).normalized();
}

/// With no slot free, the shot is lost.
void SimNative::_launch(int32_t d, int32_t target, Vector3 aim, const MuzzleEvent& shot) {
    const int32_t slot = _alloc_projectile();
    if (slot == NONE)
        return;
    shot_alive[slot] = 1;
    shot_pos[slot] = shot_prev[slot] = shot_origin[slot] = shot.position;
    shot_team[slot] = shot.team;
    shot_target[slot] = target;
    shot_damage[slot] = shot.damage;
    shot_impulse[slot] = _d_impulse[d];
    shot_splash[slot] = _d_splash[d];
    shot_guided[slot] = _d_guided[d];
    shot_laser[slot] = _d_laser[d];
    shot_tracer[slot] =
        _d_laser[d] != 0 || shot.damage >= TRACER_DAMAGE || ++_tracer_counter % TRACER_PERIOD == 0;

    const float speed = _d_projectile_speed[d];
    if (_d_ballistic[d] == 1) {
        const Lob lob = Lob::between(shot.position, aim, speed);
        shot_vel[slot] = ((aim - shot.position).flat().normalized() * speed).raised(lob.vertical_speed);
        shot_gravity[slot] = BALLISTIC_GRAVITY;
        shot_life[slot] = lob.seconds + LOB_SPARE_SECONDS;
    } else {
        shot_vel[slot] = shot.direction * speed;
        shot_gravity[slot] = 0.0f;
        shot_life[slot] = _d_guided[d] == 1 ? GUIDED_SHOT_SECONDS : SHOT_SECONDS;
    }
}

int32_t SimNative::_alloc_projectile() {
    const int32_t slot = _take_slot(_free_shots, _shot_high_water, MAX_SHOTS);
    if (slot != NONE)
        ++_shot_serial[slot];
    return slot;
}

void SimNative::_retire_projectile(int32_t slot) {
    // A slot that was handed out but never filled is not alive, and not free either.
    const auto is_handed_out = [&] {
        return in_range(slot, _shot_high_water) && std::ranges::count(_free_shots.view(), slot) == 0;
    };
    if (shot_alive.get(slot) == 0 && !is_handed_out())
        return;
    shot_alive[slot] = 0;
    shot_target[slot] = NONE;
    _free_shots.push_back(slot);
}

} // namespace rts
