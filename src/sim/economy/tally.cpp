// The economy phase: what each team earns and can store, and what its builders want to spend.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr double REPAIR_COST_FACTOR = 0.5;

/// Keeps the finishing rate finite in an economy that has stalled.
constexpr double MIN_PLANNING_EFFICIENCY = 0.05;

/// The rate at which `missing` out of `whole` is made up within this step, at last tick's efficiency.
double finishing_rate(double missing, double whole, const SimEconomy& economy, double delta) {
    if (delta <= 0.0)
        return delta == 0.0 ? INF : 0.0;
    return missing / (whole * delta * std::max(economy.efficiency, MIN_PLANNING_EFFICIENCY));
}

} // namespace

void SimNative::_tally_economy(double delta) {
    for (const Ref<SimEconomy>& economy : _economy_list) {
        if (economy)
            economy->begin_tally();
    }
    std::ranges::fill(_assist_count.elements().first(_high_water), 0);
    std::ranges::fill(_claim_count.elements().first(_high_water), 0);

    for (int32_t id = 0; id < _high_water; ++id) {
        if (!_is_occupied(id))
            continue;
        _desired_rate[id] = 0.0f;
        since_hit[id] += delta;
        if (progress[id] < 1.0f)
            continue;
        SimEconomy* economy = _economy_of(team[id]);
        if (!economy) {
            // It can pay for nothing, but must not wait for ever on a site that has faded.
            if (build_target[id] >= 0 && !_is_live(build_target[id]))
                _release_builder(id);
            continue;
        }

        const int32_t def = def_id[id];
        economy->metal_cap += _d_metal_storage[def];
        economy->energy_cap += _d_energy_storage[def];
        economy->metal_income += _d_metal_income[def];
        economy->energy_income += _d_energy_income[def];
        economy->energy_upkeep += _d_energy_upkeep[def];

        if (build_target[id] < 0)
            continue;
        if (state[id] == ORDER_REPAIR)
            _plan_repair(id, *economy, delta);
        else
            _plan_build(id, *economy, delta);
    }
}

void SimNative::_plan_repair(int32_t builder, SimEconomy& economy, double delta) {
    const int32_t target = build_target[builder];
    const double full = max_health_of(target);
    if (!_is_live(target) || health[target] >= full) {
        _release_builder(builder);
        _start_next_job(builder);
    } else if (_in_build_range(builder, target)) {
        _demand(builder, economy, finishing_rate(full - health[target], full, economy, delta),
                REPAIR_COST_FACTOR);
    }
}

void SimNative::_plan_build(int32_t builder, SimEconomy& economy, double delta) {
    const int32_t site = build_target[builder];
    if (!_is_live(site))
        return _release_builder(builder);

    ++_claim_count[site];
    if (is_complete(site)) {
        _release_builder(builder);
        _start_next_job(builder);
    } else if (_in_build_range(builder, site)) {
        ++_assist_count[site];
        _demand(builder, economy, finishing_rate(1.0 - progress[site], 1.0, economy, delta),
                _build_factor(site));
    }
}

/// Books a builder at its full rate, or at the lower one that just finishes its target.
void SimNative::_demand(int32_t builder, SimEconomy& economy, double finishing_rate, double cost_factor) {
    const int32_t built = def_id[build_target[builder]];
    const double rate =
        std::min(double{_d_build_rate[def_id[builder]]} / _d_build_time[built], finishing_rate);
    _desired_rate[builder] = rate;
    economy.metal_drain += _d_metal_cost[built] * cost_factor * rate;
    economy.energy_drain += _d_energy_cost[built] * cost_factor * rate;
}

void SimNative::_resolve_economies(double delta) {
    for (const Ref<SimEconomy>& economy : _economy_list) {
        if (economy)
            economy->settle(delta);
    }
}

} // namespace rts
