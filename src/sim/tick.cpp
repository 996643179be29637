// One step of the match: the phases in their fixed order.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr int32_t VISION_INTERVAL = 6;
constexpr int32_t ELIMINATION_INTERVAL = 30;

/// A step may be negative, but not by enough seconds to run a timer or a shot out to infinity.
constexpr double MIN_DELTA = -1e9;

} // namespace

void SimNative::tick(double delta) {
    // NaN is replaced first because std::max compares with less-than, which is false for NaN, and
    // would pass it on to the phases below.
    delta = std::isnan(delta) ? 0.0 : std::max(delta, MIN_DELTA);
    if (_profiling)
        _profile_begin.call();

    // Copied before the phases below run, so that prev_pos still tells afterwards where things
    // stood when the step began.
    prev_pos.overwrite(pos.elements());
    prev_yaw.overwrite(yaw.elements());
    prev_aim_yaw.overwrite(aim_yaw.elements());
    _refresh_pointers();
    _profile_lap("sim/snapshot");

    _repaths_this_tick = 0;
    _site_memory = {};
    _planned_jobs.reset();
    _age_wrecks(delta);
    _profile_lap("sim/wrecks");

    _rebuild_hashes();
    _profile_lap("sim/hashes");

    // Once set to 6, the countdown passes five ticks at 5 down to 1 and reaches 0 on the sixth,
    // which updates vision and radar together.
    if (--_vision_countdown < 1) {
        _vision_countdown = VISION_INTERVAL;
        _update_vision();
        _update_radar();
    }
    _profile_lap("sim/vision");

    _tally_economy(delta);
    _resolve_economies(delta);
    _profile_lap("sim/economy");

    _start_idle_builders();
    _update_construction(delta);
    _apply_factories();
    _profile_lap("sim/construction");

    _apply_movement(delta);
    _update_rolling_out();
    _profile_lap("sim/movement");

    _update_combat(delta);
    _profile_lap("sim/combat");

    _update_shields(delta);
    _profile_lap("sim/shields");

    _update_projectiles(delta);
    _profile_lap("sim/projectiles");

    // Counted before the test, so a count that starts from 0 gets its first check on the 30th
    // step, not the first.
    ++match_ticks;
    if (match_mode == MODE_ANNIHILATION && match_ticks % ELIMINATION_INTERVAL == 0)
        _check_elimination();
    _collapse_eliminated();
}

void SimNative::set_profiler(bool enabled, const Callable& begin, const Callable& step) {
    _profiling = enabled;
    _profile_begin = Callback(begin);
    _profile_step = Callback(step);
}

// Called after a phase, so the name labels the work just finished.
void SimNative::_profile_lap(const char* name) {
    if (_profiling) {
        _profile_step.call(name);
        _after_script();
    }
}

} // namespace rts
