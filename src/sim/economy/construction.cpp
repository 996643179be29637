// Work on sites and repairs at the rates that the economy phase chose, and the decay of the rest.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr double ABANDON_SECONDS = 6.0;
constexpr double DECAY_PER_SECOND = 0.025;
constexpr double FADED_SITE_SIZE = 0.3;
constexpr double MIN_FACING_DISTANCE_SQUARED = 0.01;

// The floor of 1 keeps a site that has barely begun, or almost faded, from standing at zero
// health: 500 at progress 0.001 gives 1, not 0.5.
float site_health(float full, float progress) {
    return std::max(full * progress, 1.0f);
}

} // namespace

void SimNative::_update_construction(double delta) {
    // Reads the assist and claim counts that _tally_economy took, so the tally has to run before
    // this. Sites that fade here are no longer live when their builders are looked at below.
    _decay_abandoned(delta);
    for (int32_t id = 0; id < _high_water; ++id) {
        if (!is_working(id) || !_is_live(id))
            continue;
        const int32_t target = build_target[id];
        // _tally_economy divided the finishing rate by the efficiency, and this multiplies it back
        // in. With 0.1 missing, a step of 0.1 and efficiency 0.5, it asks for 2, which yields 2 *
        // 0.5 * 0.1 = 0.1.
        const double rate = _desired_rate[id] * efficiency_of(team[id]);
        if (!_is_live(target)) {
            build_target[id] = NONE;
        } else if (state[id] == ORDER_REPAIR) {
            _repair(id, target, rate, delta);
        } else if (is_complete(target)) {
            // A builder with a lower id may have finished the site earlier in this same pass.
            _release_builder(id);
            _start_next_job(id);
        } else {
            _build(id, target, rate * delta);
        }
    }
}

void SimNative::_repair(int32_t builder, int32_t target, double rate, double delta) {
    const double full = max_health_of(target);
    health[target] = std::min(full, health[target] + rate * full * delta);
    _face_work(builder, target);
    if (health[target] < full)
        return;

    // A handler of the signal may destroy the builder, so the handle is taken beforehand to tell
    // afterwards whether the same one still stands.
    const Handle worker = _handle(builder);
    _release_builder(builder);
    _emit("entity_repaired", target);
    if (_survives(worker))
        _start_next_job(builder);
}

void SimNative::_build(int32_t builder, int32_t site, double share) {
    // From now on a builder that is merely on its way no longer stops the decay.
    build_started[site] = 1;
    progress[site] = std::min(1.0, progress[site] + share);
    health[site] = site_health(_d_health[def_id[site]], progress[site]);
    _face_work(builder, site);
    if (progress[site] < 1.0f)
        return;

    const Handle worker = _handle(builder);
    const Handle finished = _handle(site);
    _release_builder(builder);
    // Runs before the signal, so that handlers find the old structure replaced and its work handed
    // over.
    _finish_upgrade(site);
    if (_survives(finished))
        _emit("entity_completed", site);
    // A factory that has built its own upgrade is gone by now, and still counts as the builder.
    if (_survives(finished) && spawn_serial(builder) == worker.serial)
        _on_unit_finished(site, builder);
    if (_survives(worker))
        _start_next_job(builder);
}

void SimNative::_face_work(int32_t builder, int32_t target) {
    const Vector3 offset = pos[target] - pos[builder];
    // Closer than 0.1 to the target's centre the offset gives no useful direction, so the old yaw
    // stays.
    if (offset.length_squared() > MIN_FACING_DISTANCE_SQUARED)
        _set_yaw(builder, yaw_of(offset));
}

void SimNative::_finish_upgrade(int32_t site) {
    const int32_t old = std::exchange(upgrades[site], NONE);
    if (!_is_live(old))
        return;
    // Handing over lets go of what the new factory held at its end, which may run script code.
    const Handle replaced = _handle(old);
    const Handle successor = _handle(site);
    // Must precede the destruction of the old factory, whose queue, rally point and unit in
    // production are read from its slot.
    if (_is_kind(site, KIND_FACTORY))
        _hand_over_factory(old, site);
    if (_survives(replaced))
        destroy(old);
    if (_survives(successor))
        _stamp(site);
}

void SimNative::_decay_abandoned(double delta) {
    for (int32_t id = 0; id < _high_water; ++id) {
        // _decays_away advances the timer and takes progress off, so it is asked last, and once
        // per step for each live unfinished entity.
        if (!(progress[id] < 1.0f) || !_is_live(id) || !_decays_away(id, delta))
            continue;
        // Posted before destroy, while the slot still holds the site's values.
        post(death_events, DeathEvent{.position = pos[id],
                                      .size = _radius_of(id) * FADED_SITE_SIZE,
                                      .team = team[id],
                                      .is_building = false,
                                      .definition = def_id[id],
                                      .yaw = yaw[id],
                                      .blow = std::nullopt});
        destroy(id);
    }
}

/// A builder on its way keeps a site that has not begun; one that has is kept only by work.
bool SimNative::_decays_away(int32_t site, double delta) {
    if (_assist_count[site] > 0 || (!build_started[site] && _claim_count[site] > 0)) {
        abandoned_for[site] = 0.0f;
        return false;
    }
    abandoned_for[site] += delta;
    if (abandoned_for[site] < ABANDON_SECONDS)
        return false;
    // A site that was never begun has no progress to lose, so it goes as soon as the six seconds
    // are up.
    if (!build_started[site])
        return true;

    progress[site] -= DECAY_PER_SECOND * delta;
    if (progress[site] <= 0.0f)
        return true;
    health[site] = site_health(_d_health[def_id[site]], progress[site]);
    return false;
}

} // namespace rts
