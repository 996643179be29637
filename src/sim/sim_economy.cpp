/*
 * Settles one team's stocks for a tick. begin_tally clears the caps and rates, the tally adds to
 * the public fields, and settle turns the sums into new stocks, an efficiency and a power state.
 * Binding, saving and loading all walk the same field list, so a field added there reaches all
 * three.
 */
#include "sim/sim_economy.h"

#include "binding/class_db.h"

namespace rts {

namespace {

void for_each_field(auto visit) {
#define RTS_FIELD(Type, name, initial) visit(#name, &SimEconomy::name);
    RTS_ECONOMY_FIELDS(RTS_FIELD)
#undef RTS_FIELD
}

double affordable_share(double stock, double cost) {
    // No cost counts as fully affordable, which also avoids dividing by zero.
    return cost > 0.0 ? stock / cost : 1.0;
}

} // namespace

void SimEconomy::_bind_methods(ClassBinder<SimEconomy>& bind) {
    for_each_field([&](const char* name, auto field) { bind.property({name}, field); });
    bind.method("net_metal", &SimEconomy::net_metal);
    bind.method("net_energy", &SimEconomy::net_energy);
}

void SimEconomy::begin_tally() {
    metal_cap = energy_cap = 0.0;
    metal_income = energy_income = energy_upkeep = 0.0;
    metal_drain = energy_drain = 0.0;
}

void SimEconomy::settle(double delta) {
    const double metal_at_hand = at_least(metal + metal_income * delta, 0.0);
    const double energy_at_hand = at_least(energy + (energy_income - energy_upkeep) * delta, 0.0);
    const double metal_cost = metal_drain * delta;
    const double energy_cost = energy_drain * delta;

    // The scarcer resource throttles both drains: 5 metal against a cost of 10 gives 0.5, and only
    // half the energy cost is paid too.
    efficiency = std::min(
        {1.0, affordable_share(metal_at_hand, metal_cost), affordable_share(energy_at_hand, energy_cost)});
    // Anything above the cap is lost, so the caps must be tallied before this runs.
    metal = clamp(metal_at_hand - metal_cost * efficiency, 0.0, metal_cap);
    energy = clamp(energy_at_hand - energy_cost * efficiency, 0.0, energy_cap);
    // An empty stock still counts as powered without any storage, or while income covers upkeep.
    powered = energy > 0.0 || energy_cap <= 0.0 || energy_income >= energy_upkeep;
}

Dictionary SimEconomy::save() const {
    Dictionary saved;
    for_each_field([&](const char* name, auto field) { saved.set(name, this->*field); });
    return saved;
}

void SimEconomy::load(const Dictionary& saved) {
    for_each_field([&](const char* name, auto field) { this->*field = saved.read(name, this->*field); });
}

} // namespace rts
