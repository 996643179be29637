#pragma once

#include "binding/array.h"
#include "binding/object.h"

// Type, name and first value. Incomes, upkeep and drains are per second.
// clang-format off
#define RTS_ECONOMY_FIELDS(X) \
    X(double, metal, 0.0) \
    X(double, energy, 0.0) \
    X(double, metal_cap, 0.0) \
    X(double, energy_cap, 0.0) \
    X(double, metal_income, 0.0) \
    X(double, energy_income, 0.0) \
    X(double, energy_upkeep, 0.0) \
    X(double, metal_drain, 0.0) \
    X(double, energy_drain, 0.0) \
    X(double, efficiency, 1.0) /* The share of the drains that the stocks could pay. */ \
    X(bool, powered, true)
// clang-format on

namespace rts {

template <typename T>
class ClassBinder;

/// One team's metal and energy.
class SimEconomy final : public Instance {
public:
    static constexpr const char* CLASS_NAME = "SimEconomy";
    static constexpr const char* BASE_CLASS = "RefCounted";

    static void _bind_methods(ClassBinder<SimEconomy>& bind);

    double net_metal() const { return metal_income - metal_drain * efficiency; }
    double net_energy() const { return energy_income - energy_upkeep - energy_drain * efficiency; }

    /// Zeroes all that a tick's tally adds up.
    void begin_tally();

    /// Pays the incomes in and as much of the drains out as the stocks allow.
    void settle(double delta);

    Dictionary save() const;

    /// A field that is missing keeps its value.
    void load(const Dictionary& saved);

#define RTS_FIELD(Type, name, initial) Type name = initial;
    RTS_ECONOMY_FIELDS(RTS_FIELD)
#undef RTS_FIELD
};

} // namespace rts
