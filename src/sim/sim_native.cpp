// Construction and reset, and the small services that every rule uses.

#include "sim/sim_native.h"

namespace rts {

namespace {

Array new_economies() {
    Array economies;
    for (int32_t team = 0; team < TEAM_COUNT; ++team)
        economies.append(Ref<SimEconomy>::create().variant());
    return economies;
}

/// One entry for each element, empty for what is no economy.
std::vector<Ref<SimEconomy>> economy_list_of(const Array& economies) {
    std::vector<Ref<SimEconomy>> list;
    for (int64_t i = 0; i < economies.size(); ++i)
        list.emplace_back(economies[i]);
    return list;
}

} // namespace

SimNative::SimNative() {
    _read_constants({});
    _p_set_economies(new_economies());
}

void SimNative::reset() {
    // What the match held goes last, since its scripts must find the new match whole. That and the new
    // economies are made first, since making them may run out of memory, and until then nothing has ended.
    const LetGoLast ended{_contents()};
    const Array fresh_economies = new_economies();
    std::vector<Ref<SimEconomy>> fresh_list = economy_list_of(fresh_economies);
    ++_epoch;
    _site_memory = {};
    for_each_slot_column([this](const char*, auto column) { (this->*column).zero(); });
    _columns_rewritten();
    for_each_member<RESET>([this]<typename T>(const char*, T MatchState::*member) {
        // Containers are emptied in place, so a script that holds one goes on seeing ours.
        if constexpr (BuiltinValue<T>)
            (this->*member).clear();
        else
            this->*member = {};
    });
    for_each_member<ZEROED>([this](const char*, auto member) { (this->*member).fill(0); });
    _fine_grid.clear();
    _coarse_grid.clear();
    economies = fresh_economies;
    _economy_list.swap(fresh_list);
    _clear_structures();
    ++vision_version;
}

void SimNative::_refresh_pointers() {
    const auto refresh = [this](const char*, auto column) { (this->*column).refresh(); };
    for_each_slot_column(refresh);
    for_each_definition_column(refresh);
}

/// Copies of what the containers and the economies hold, so that emptying or replacing them lets go of
/// nothing until the copies go.
std::vector<Variant> SimNative::_contents() const {
    std::vector<Variant> contents{economies};
    for_each_member([&]<typename T>(const char*, T MatchState::*member) {
        if constexpr (std::same_as<T, Array>) {
            contents.emplace_back((this->*member).duplicate());
        } else if constexpr (std::same_as<T, Dictionary>) {
            contents.emplace_back((this->*member).keys());
            contents.emplace_back((this->*member).values());
        }
    });
    return contents;
}

/// For a write that can change what kind of thing stands in a slot.
void SimNative::_columns_rewritten() {
    _refresh_pointers();
    _building_grids.stale = true;
}

/// Follows a signal, a call of the terrain script or the profiler, and the release of a value that may run a
/// script. What ran may have done anything, so columns are looked up again, and so is what sites hold.
void SimNative::_after_script() {
    _refresh_pointers();
    _site_memory.without_slot.reset();
}

void SimNative::_emit(const char* signal, int64_t a) {
    emit_signal(signal, a);
    _after_script();
}

void SimNative::_emit2(const char* signal, int64_t a, int64_t b) {
    emit_signal(signal, a, b);
    _after_script();
}

void SimNative::_p_set_economies(const Array& value) {
    std::vector<Ref<SimEconomy>> list = economy_list_of(value);
    economies = value;
    // Swapped, because releasing an economy can run its script, which must find the list whole.
    _economy_list.swap(list);
}

/// Null for a team that has no economy.
SimEconomy* SimNative::_economy_of(int32_t for_team) const {
    return in_range(for_team, std::ssize(_economy_list)) ? _economy_list[for_team].get() : nullptr;
}

std::vector<SimNative::Handle> SimNative::_handles(Ids ids) const {
    std::vector<Handle> handles(ids.size());
    std::ranges::transform(ids, handles.begin(), [this](int32_t id) { return _handle(id); });
    return handles;
}

PackedInt32Array SimNative::_survivors(std::span<const Handle> entities) const {
    std::vector<int32_t> ids;
    for (const Handle entity : entities) {
        if (_survives(entity))
            ids.push_back(entity.id);
    }
    return PackedInt32Array(ids);
}

} // namespace rts
