// What the scripts tell the drawer about shots and hits, and the colour that a unit is drawn in.

#include "draw/unit_drawer.h"

namespace rts {

namespace {

// At tier 2 a shot adds 0.18 + 0.03 * 2 = 0.24, so without cooling the fifth shot reaches the
// limit of 1.0. From there a barrel takes about 14 seconds to cool.
constexpr double HEAT_PER_SHOT = 0.18;
constexpr double HEAT_PER_TIER = 0.03;
constexpr double COOLING_PER_SECOND = 0.07;

constexpr Color NO_TEAM_COLOR{0.5f, 0.5f, 0.5f};
constexpr Color DAMAGE_COLOR{0.2f, 0.08f, 0.05f};
constexpr float DAMAGE_TINT = 0.7f;

// Alpha is a message to the shader: from 0.5 up, how high a site has grown; below, damage and glow.
constexpr double SITE_ALPHA = 0.5;
// Keeps a site's alpha at 0.99 or less; a grown height of 24.5 reaches the cap.
constexpr double MAX_GROWTH_ALPHA = 0.49;
constexpr double GROWTH_HEIGHT_SCALE = 50.0;
constexpr double MIN_GROWTH = 0.02;
// Damage and glow add up to at most 0.37, so a finished unit stays below SITE_ALPHA and is not
// taken for a site.
constexpr double DAMAGE_ALPHA = 0.12;
constexpr double GLOW_ALPHA = 0.25;

constexpr double MIN_WORKING_EFFICIENCY = 0.01;

} // namespace

void UnitDrawer::note_shot(int32_t shooter, int32_t tier) {
    set_barrel_heat(shooter,
                    std::min(barrel_heat(shooter) + HEAT_PER_SHOT + HEAT_PER_TIER * clamp(tier, 1, 3), 1.0));
}

// A value of zero or less, or NaN, drops the record, so a barrel that has cooled fully is no
// longer cooled each frame.
void UnitDrawer::set_barrel_heat(int32_t id, double value) {
    if (!in_range(id, MAX_ENTITIES))
        return;
    if (value > 0.0)
        _barrel_heat.set(id, value);
    else
        _barrel_heat.drop(id);
}

void UnitDrawer::_cool_barrel(int32_t id, double delta) {
    set_barrel_heat(id, barrel_heat(id) - COOLING_PER_SECOND * delta);
}

void UnitDrawer::register_hit_reaction(int32_t id, Vector3 direction, double damage, double clock) {
    const SimNative* sim = _sim.get();
    const DrawDefinition* definition = sim && sim->is_alive(id) ? _definition(sim->def_id[id]) : nullptr;
    if (!definition || definition->is_building || !(definition->leaves_tracks || definition->air))
        return;
    // A hit in the first 0.35 seconds of a running reaction changes nothing; otherwise rapid fire
    // would keep setting the wobble back to its start, where the swing is zero.
    if (!_hit_reactions.has(id) || _hit_reactions[id].can_restart(clock))
        _hit_reactions.set(
            id, HitReaction::start(direction, heading(sim->yaw[id]), damage, definition->air, clock));
}

void UnitDrawer::kick_suspension(int32_t id, Vector3 impulse) {
    if (_hull_rigs.has(id) && is_sound(impulse))
        _hull_rigs[id].springs.velocity += impulse;
}

Color UnitDrawer::_team_color(int32_t team) const {
    return in_range(team, std::ssize(_team_colors)) ? _team_colors[team] : NO_TEAM_COLOR;
}

bool UnitDrawer::_is_building_something(const SimNative& sim, int32_t id) {
    return sim.build_target[id] >= 0 && sim.is_working(id) &&
           sim.efficiency_of(sim.team[id]) > MIN_WORKING_EFFICIENCY;
}

Color UnitDrawer::unit_color(int32_t id, int32_t definition, double built) const {
    const SimNative* sim = _sim.get();
    if (!sim || !in_range(id, MAX_ENTITIES) || !_definition(definition))
        return {};
    return _unit_color(*sim, id, *_definition(definition), built);
}

Color UnitDrawer::_unit_color(const SimNative& sim, int32_t id, const DrawDefinition& definition,
                              double built) const {
    const Color color = _team_color(sim.team[id]);
    if (built < 1.0) {
        // A site of height 10 that is half built gives 5 / 50 = 0.1, so alpha 0.6. MIN_GROWTH
        // keeps a site just begun slightly above 0.5.
        const double height = std::max(built, MIN_GROWTH) * definition.size.y;
        return color.with_alpha(SITE_ALPHA + clamp(height / GROWTH_HEIGHT_SCALE, 0.0, MAX_GROWTH_ALPHA));
    }
    // At 25 of 100 health the damage is 0.75: the colour goes 0.525 of the way to DAMAGE_COLOR,
    // and alpha is 0.09, or 0.34 with the glow.
    const double damage = std::min(at_least(1.0 - sim.health[id] / sim.max_health_of(id), 0.0), 1.0);
    const bool glows = definition.always_works || (definition.is_shield && sim.shield_hp[id] > 0.0f) ||
                       _is_building_something(sim, id);
    return color.lerp(DAMAGE_COLOR, DAMAGE_TINT * damage)
        .with_alpha(DAMAGE_ALPHA * damage + (glows ? GLOW_ALPHA : 0.0));
}

} // namespace rts
