// The state as scripts read and write it: whole through properties, by element through `put`.

#include "sim/sim_native.h"

#include "binding/class_db.h"

namespace rts {

namespace {

constexpr const char* OWNER = "Sim";

PropertyNames names_of(const std::string& name) {
    return {name, "_p_set_" + name, "_p_get_" + name};
}

/// Every loop over slots relies on the high-water marks, so they alone are held to a range.
std::optional<int32_t> limit_of(int32_t MatchState::*member) {
    if (member == &MatchState::_high_water)
        return MAX_ENTITIES;
    if (member == &MatchState::_shot_high_water)
        return MAX_SHOTS;
    return std::nullopt;
}

template <typename T>
void assign(MatchState& state, const char* name, T MatchState::*member, const T& value) {
    if constexpr (std::same_as<T, int32_t>) {
        if (const auto limit = limit_of(member); limit && !in_range(value, *limit + 1))
            return refuse(OWNER, name, "0 to " + std::to_string(*limit), value);
    }
    state.*member = value;
}

} // namespace

void SimNative::_bind_properties(ClassBinder<SimNative>& bind) {
    const auto bind_column = [&bind]<typename C>(const char* name, C SimColumns::*column) {
        const auto set = [=](SimNative& self, const PackedArray<typename C::Element>& value) {
            if ((self.*column).assign(value, OWNER, name))
                self._columns_rewritten();
        };
        const auto get = [=](const SimNative& self) { return (self.*column).array(); };
        bind.property(names_of(name), set, get, PropertyUsage::RUN_TIME);
    };
    const auto bind_member = [&bind]<typename T>(const char* name, T MatchState::*member) {
        const auto set = [=](SimNative& self, const T& value) { assign(self, name, member, value); };
        bind.property(names_of(name), set, member);
    };
    const auto set_rng = [](SimNative& self, const RandomNumberGenerator& value) {
        if (value)
            self.rng = value;
        else
            refuse(OWNER, "rng", "a RandomNumberGenerator", "null");
    };

    for_each_slot_column(bind_column);
    for_each_scalar_definition_column(bind_column);
    for_each_member(bind_member);
    for_each_vector_definition_column(bind_column);
    bind.property(names_of("economies"), &SimNative::_p_set_economies, &SimNative::economies,
                  PropertyUsage::RUN_TIME);
    bind.property(names_of("rng"), set_rng, &SimNative::rng, PropertyUsage::HIDDEN);
    bind.property(names_of("terrain_object"), &SimNative::_p_set_terrain_object, &SimNative::terrain_object);
}

void SimNative::put(const StringName& array, int32_t index, const Variant& value) {
    const std::string wanted = array.utf8();
    bool found = false;
    const auto write = [&]<typename T>(std::string_view name, Column<T> SimColumns::*member) {
        if (name != wanted)
            return false;
        found = true;
        Column<T>& column = this->*member;
        if (!in_range(index, column.size())) {
            refuse(OWNER, "put", "an index from 0 to " + std::to_string(column.size() - 1), index);
            return false;
        }
        // First, so that a copy which a script took earlier keeps the old element.
        _refresh_pointers();
        column[index] = value.to<T>();
        return true;
    };
    // One element changes one entity, which the building grids follow in place, or no entity at all.
    for_each_entity_column([&](std::string_view name, auto member) {
        if (write(name, member))
            _changed(index);
    });
    for_each_shot_column(write);
    if (!found)
        push_error("Sim.put: no array named " + wanted);
}

} // namespace rts
