// Shields: spheres that stop enemy shots on their way in.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr float SHIELD_LIFT = 2.0f;
constexpr double FLASH_DECAY = 4.0;
constexpr float REBOOT_SECONDS = 8.0f;
constexpr double REBOOT_SHARE = 0.15;
constexpr double UNPOWERED_DRAIN_SECONDS = 1.5;

} // namespace

/// The list stands for the whole tick, whatever happens to a shield or its owner meanwhile.
void SimNative::_update_shields(double delta) {
    _active_shields.clear();
    for (int32_t id = 0; id < _high_water; ++id) {
        if (!(_d_shield_radius[def_id[id]] > 0.0f) || !_is_active(id))
            continue;
        shield_flash[id] = std::max(shield_flash[id] - FLASH_DECAY * delta, 0.0);
        if (_charge_shield(id, def_id[id], delta))
            _active_shields.push_back(id);
    }
}

/// Tells whether the shield is up.
bool SimNative::_charge_shield(int32_t id, int32_t d, double delta) {
    const double full = _d_shield_hp[d];
    float& points = shield_hp[id];
    if (!is_powered(team[id])) {
        if (points > 0.0f)
            points = std::max(points - full * delta / UNPOWERED_DRAIN_SECONDS, 0.0);
        return false;
    }
    if (points < 0.0f) {
        points += delta;
        if (points >= 0.0f)
            points = REBOOT_SHARE * full;
        return false;
    }
    points = std::min(points + _d_shield_regen[d] * delta, full);
    return points > 0.0f;
}

/// The owner of the first enemy shield that the step starts outside of and ends inside.
int32_t SimNative::_shield_crossed(int32_t slot, Vector3 from, Vector3 to) const {
    for (const int32_t owner : _active_shields.view()) {
        if (!in_range(owner, MAX_ENTITIES) || team[owner] == shot_team[slot])
            continue;
        const Vector3 centre = pos[owner].raised(SHIELD_LIFT);
        const double radius_squared = square<double>(_d_shield_radius[def_id[owner]]);
        if (centre.distance_squared_to(to) <= radius_squared &&
            centre.distance_squared_to(from) > radius_squared)
            return owner;
    }
    return NONE;
}

void SimNative::_shield_absorb(int32_t slot, int32_t owner, Vector3 at) {
    shield_hp[owner] -= shot_damage[slot];
    shield_flash[owner] = 1.0f;
    if (shield_hp[owner] <= 0.0f)
        shield_hp[owner] = -REBOOT_SECONDS;

    const Vector3 centre = pos[owner].raised(SHIELD_LIFT);
    ImpactEvent impact = _impact_event(slot, ImpactKind::SHIELD);
    impact.point = centre + (at - centre).normalized() * _d_shield_radius[def_id[owner]];
    post(impact_events, impact);
    _retire_projectile(slot);
}

} // namespace rts
