// The one way in which anything is hurt or killed.

#include "sim/sim_native.h"

namespace rts {

namespace {

// From this amount on, a hit restarts since_hit.
constexpr double HEAVY_HIT = 8.0;

/// An aircraft shrugs off direct hits below this.
constexpr double AIR_REACTION_DAMAGE = 40.0;

constexpr float FLEE_SECONDS = 1.6f;
constexpr float FLEE_DISTANCE = 45.0f;
// Squared: a flat length below 0.1 gives no direction.
constexpr double MIN_FLEE_DIRECTION_SQUARED = 0.01;

constexpr float KNOCKBACK_SHARE = 0.25f;
// Caps the push of one hit, not the sum of several, as a share of the victim's own speed.
constexpr double MAX_KNOCKBACK_PER_SPEED = 0.4;

// A site at 10% progress still dies at 0.35 of its radius.
constexpr double MIN_DEATH_SIZE = 0.35;

} // namespace

void SimNative::_damage(int32_t victim, double amount, Vector3 impulse, int32_t source, Vector3 hit_direction,
                        Vector3 hit_position, bool kinetic) {
    // A site on which building has not begun takes no harm.
    if (!_is_live(victim) || !build_started[victim])
        return;
    health[victim] -= amount;
    if (amount >= HEAVY_HIT)
        since_hit[victim] = 0.0f;

    // Units still under construction neither flee nor get pushed, but they lose health and die
    // like the rest.
    if (_is_mobile(victim) && is_complete(victim)) {
        // Taken before the flight, whose orders may end the unit. Without the check on it, the
        // push and the death below could strike whatever holds the slot by then.
        const Handle unit = _handle(victim);
        if (_d_flees[def_id[victim]] == 1)
            _flee_from(victim, source, hit_direction);
        if (!_survives(unit))
            return;
        _knock_back(victim, impulse);
    }

    // Written so that health which is no number cannot make an entity immortal.
    if (!(health[victim] > 0.0f))
        _die(victim, hit_direction, hit_position, kinetic);
    else if (!_is_building(victim) && !(is_air(victim) && kinetic && amount < AIR_REACTION_DAMAGE))
        post(hit_reaction_events, HitReactionEvent{victim, hit_direction, amount});
}

void SimNative::_flee_from(int32_t victim, int32_t source, Vector3 hit_direction) {
    // Further hits during a flight neither extend nor redirect it.
    if (flee_timer[victim] > 0.0f)
        return;
    // Set before a direction is sought, so a hit that yields none still uses up the flight.
    flee_timer[victim] = FLEE_SECONDS;

    const auto is_direction = [](Vector3 v) { return v.flat_length_squared() >= MIN_FLEE_DIRECTION_SQUARED; };
    const Vector3 from_source = _is_live(source) ? pos[victim] - pos[source] : Vector3();
    // The hit direction stands in when the source is dead, or so close that the line from it has
    // no flat direction.
    const Vector3 away = is_direction(from_source) ? from_source : hit_direction;
    if (!is_direction(away))
        return;

    const Handle unit = _handle(victim);
    const Vector3 refuge =
        _reachable_destination(pos[victim], pos[victim] + away.flat().normalized() * FLEE_DISTANCE);
    if (_survives(unit))
        order_move(_only(victim), refuge);
}

void SimNative::_knock_back(int32_t victim, Vector3 impulse) {
    // Put this way round, the test also turns away an impulse that is no number.
    if (!(impulse.length_squared() > 0.0f))
        return;
    const int32_t def = def_id[victim];
    // Impulse 80 on mass 10 gives 80 * 0.25 / 10 = 2. At speed 10 the cap is 4, so it passes
    // whole; impulse 400 would give 10 and be cut to 4.
    const Vector3 kick = impulse * KNOCKBACK_SHARE / _d_mass[def];
    // The limit applies before the vertical part is dropped, so a steep blow pushes less along the
    // ground.
    velocity[victim] += kick.limit_length(MAX_KNOCKBACK_PER_SPEED * _d_speed[def]).flat();
}

void SimNative::_die(int32_t victim, Vector3 hit_direction, Vector3 hit_position, bool kinetic) {
    // Scripts learn of a wreck through the death event, so without room for the one there is neither.
    if (has_room(death_events)) {
        // Made before the event, which carries its id; units report NONE.
        const int32_t wreck = _is_building(victim) ? _leave_wreck(victim) : NONE;
        // The event copies the victim's columns, so it must be posted before destroy gives up the
        // slot.
        post(death_events, DeathEvent{.position = pos[victim],
                                      .size = _radius_of(victim) * at_least(progress[victim], MIN_DEATH_SIZE),
                                      .team = team[victim],
                                      .is_building = _is_building(victim),
                                      .definition = def_id[victim],
                                      .yaw = yaw[victim],
                                      .blow = DeathEvent::Blow{hit_direction, hit_position, kinetic, wreck,
                                                               velocity[victim]}});
    }
    // Eliminating the team may already have destroyed the victim; the handle keeps destroy from
    // running twice or on a newcomer to the slot.
    const Handle dying = _handle(victim);
    if (match_mode == MODE_COMMANDER && _is_kind(victim, KIND_COMMANDER))
        _eliminate_team(team[victim]);
    if (_survives(dying))
        destroy(victim);
}

} // namespace rts
