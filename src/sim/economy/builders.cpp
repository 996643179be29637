// What a builder may work on, and from how far.

#include "sim/sim_native.h"

namespace rts {

namespace {

// Scales only the metal and energy that _demand books, not the build rate: a factory upgrade
// costing 400 metal, worked at 0.1 of the whole per second, drains 20 a second instead of 40.
constexpr double FACTORY_UPGRADE_COST_FACTOR = 0.5;

} // namespace

bool SimNative::can_build(int32_t builder, int32_t definition) const {
    // The table is flat, one row per builder definition: with 10 definitions, definition 2
    // building definition 3 reads entry 23. Both checks must come first, as they keep that index
    // in range.
    return _is_live(builder) && _is_definition(definition) &&
           _d_builds[def_id[builder] * _def_count + definition] == 1;
}

bool SimNative::can_repair(int32_t builder, int32_t target) const {
    return _is_live(builder) && _is_active(target) && builder != target && team[builder] == team[target] &&
           _d_build_rate[def_id[builder]] > 0.0f && _is_mobile(builder);
}

double SimNative::build_seconds(int32_t builder, int32_t definition) const {
    const double rate = _d_build_rate[_def_of(builder)];
    return rate > 0.0 ? _d_build_time[definition] / rate : 0.0;
}

bool SimNative::_in_build_range(int32_t builder, int32_t target) const {
    return _is_definition(_def_of(builder)) && _is_definition(_def_of(target)) &&
           _in_build_range_of(builder, def_id[target], pos[target]);
}

bool SimNative::_in_build_range_of(int32_t builder, int32_t definition, Vector3 at) const {
    const double reach = double{_d_build_range[def_id[builder]]} + _d_radius[definition];
    // Reach runs to the rim of the target's circle: a range of 10 and a radius of 3 allow 13
    // between centres, and exactly 13 still counts.
    return square(reach) >= pos[builder].distance_squared_to(at);
}

double SimNative::_build_factor(int32_t site) const {
    return upgrades[site] >= 0 && _is_kind(site, KIND_FACTORY) ? FACTORY_UPGRADE_COST_FACTOR : 1.0;
}

/// Ends a builder's work on its target. One that has other orders meanwhile keeps them.
void SimNative::_release_builder(int32_t builder) {
    build_target[builder] = NONE;
    if (state[builder] == ORDER_BUILD || state[builder] == ORDER_REPAIR)
        state[builder] = ORDER_IDLE;
}

} // namespace rts
