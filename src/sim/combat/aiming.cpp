// Where a gun points, where its shots leave from, and what they are aimed at.

#include "sim/sim_native.h"

#include "sim/combat/ballistics.h"

namespace rts {

namespace {

constexpr double AIM_HEIGHT_PER_RADIUS = 0.6;
// Both bounds are in radians, about 14 and 53 degrees.
constexpr double MIN_ELEVATION = 0.25;
constexpr double MAX_ELEVATION = 0.92;

/// From this many barrels on they form a square, and alternate up and down as well.
constexpr int32_t STACKED_BARRELS = 4;

constexpr double SIGHT_LINE_LIFT = 0.5;
// The samples stand at 1/9 to 8/9 of the line, so neither the ground at the muzzle nor that at the
// target is tested.
constexpr int32_t SIGHT_LINE_SAMPLES = 8;
constexpr double GRAZING_TOLERANCE = 0.25;

} // namespace

Vector3 SimNative::_gun_facing(int32_t id, int32_t d) const {
    return in_range(id, MAX_ENTITIES) && _is_definition(d) ? heading(_facing_yaw(id, d)) : Vector3();
}

double SimNative::_gun_elevation(int32_t id, int32_t d) const {
    if (!in_range(id, MAX_ENTITIES))
        return 0.0;
    if (_d_ballistic[d] != 1 || !_is_live(attack_target[id]))
        return _d_gun_rest[d];
    // Takes the definition's fixed muzzle, since _muzzle_of asks this method for the elevation of
    // a gun that elevates, and the two would call each other without end.
    const Vector3 muzzle = pos[id] + (_gun_facing(id, d) * _d_muzzle_forward[d]).raised(_d_muzzle_height[d]);
    const double speed = _d_projectile_speed[d];
    const Lob lob = Lob::between(muzzle, _aim_point(attack_target[id]), speed);
    // The shot covers ground at its full projectile speed, so the slope is vertical speed over
    // that. On level ground, 38 away at speed 38, the lob lasts 1 s and needs 19 upward: atan2(19,
    // 38), about 0.46. The clamp limits the gun, while _launch works out its own arc.
    return clamp(std::atan2(lob.vertical_speed, speed), MIN_ELEVATION, MAX_ELEVATION);
}

Vector3 SimNative::_muzzle_of(int32_t id, int32_t d) const {
    if (!in_range(id, MAX_ENTITIES) || !_is_definition(d))
        return {};
    double forward = _d_muzzle_forward[d];
    double height = _d_muzzle_height[d];
    if (_d_gun_elevates[d] == 1) {
        const auto [sin, cos] = sin_cos(_gun_elevation(id, d));
        // The muzzle swings about the trunnion: at elevation 0 it lies a full bore length ahead,
        // at trunnion height.
        forward = _d_gun_trunnion_z[d] + _d_gun_bore[d] * cos;
        height = _d_gun_trunnion_y[d] + _d_gun_bore[d] * sin;
    }
    const Vector3 facing = _gun_facing(id, d);
    return pos[id] + (facing * forward).raised(height) + _barrel_offset(id, d, facing);
}

/// From the weapon's centre to the barrel, or the squad member, whose turn it is.
Vector3 SimNative::_barrel_offset(int32_t id, int32_t d, Vector3 facing) const {
    const int32_t barrels = _barrel_count(d);
    if (_d_squad[d] == 1) {
        // The smaller count keeps the index within the slots, and the test for zero keeps the
        // modulo from dividing by it.
        const size_t members = std::min<size_t>(barrels, _squad_slots.size());
        return members > 0 ? rotation_y(yaw[id]) * _squad_slots[barrel[id] % members] : Vector3();
    }
    if (barrels == 1)
        return {};
    const int32_t k = barrel[id] % barrels;
    // Of four barrels, 0 is up on the positive side, 1 down on the negative, 2 up on the negative
    // and 3 down on the positive, so each gets its own corner.
    const float side = k == 0 || k == 3 ? 1.0f : -1.0f;
    const float vertical = barrels < STACKED_BARRELS ? 0.0f : (k % 2 == 0 ? 1.0f : -1.0f);
    const Vector2 spacing = _d_barrel_spacing[d];
    // Spacing counts from the centre: two barrels with x = 0.5 stand 1 apart.
    return (Vector3(-facing.z, 0.0f, facing.x) * (spacing.x * side)).raised(spacing.y * vertical);
}

Vector3 SimNative::_aim_point(int32_t target) const {
    return pos[target].raised(AIM_HEIGHT_PER_RADIUS * _radius_of(target));
}

/// Recoil leaves a velocity on a fixed building that nothing brakes, and that moves it nowhere.
Vector3 SimNative::_lead_point(Vector3 from, int32_t target, double speed) const {
    const Vector3 aim = _aim_point(target);
    // One step, not a solved intercept: the flight time is that to where the target is now. At
    // distance 100 and speed 50 a target moving at 3 is led by 6. Speed 0 would divide by zero, so
    // it gets the plain aim point.
    return speed > 0.0 && !_is_fixed(target) ? aim + velocity[target] * (from.distance_to(aim) / speed) : aim;
}

bool SimNative::_line_of_fire_clear(int32_t id, int32_t d, int32_t target) const {
    // A lob arcs over the ground, so a straight line tells nothing about it.
    if (_d_ballistic[d] == 1)
        return true;
    const Vector3 muzzle = _muzzle_of(id, d);
    const Vector3 aim = pos[target].raised(AIM_HEIGHT_PER_RADIUS * _radius_of(target) + SIGHT_LINE_LIFT);
    for (int32_t k = 1; k <= SIGHT_LINE_SAMPLES; ++k) {
        const Vector3 point = muzzle.lerp(aim, k / (SIGHT_LINE_SAMPLES + 1.0));
        if (terrain().height_if_near(point, -GRAZING_TOLERANCE) > point.y + GRAZING_TOLERANCE)
            return false;
    }
    return true;
}

} // namespace rts
