// The match as bytes, and as one number.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr const char* ECONOMIES_KEY = "__economies";
constexpr const char* GENERATOR_KEY = "__rng";

/// The collapse walks the slots once per team, so a snapshot must not bring teams without number.
constexpr int32_t MAX_TEAMS = 256;

/// Every new site has to get past them, and they take a tenth of the bytes that a real wreck does.
constexpr int64_t MAX_MALFORMED_WRECKS = 8192;

template <typename T>
PackedArray<T> first_entries(const Column<T>& column, int32_t count) {
    return PackedArray<T>(column.elements().first(count));
}

bool holds_for_the_living(const PackedByteArray& living, auto rule) {
    for (int32_t id = 0; id < MAX_ENTITIES; ++id) {
        if (living.get(id) != 0 && !rule(id))
            return false;
    }
    return true;
}

/// Only what is finished can be upgraded. A chain of sites would hand one queue all along it in a tick.
bool has_sound_upgrades(const PackedByteArray& living, const PackedFloat32Array& progress,
                        const PackedInt32Array& upgrades) {
    const auto is_site = [&](int32_t id) { return living.get(id) != 0 && !(progress.get(id) >= 1.0f); };
    const auto is_link = [&](int32_t id) {
        return is_site(id) && upgrades.get(id) != id && is_site(upgrades.get(id));
    };
    return holds_for_the_living(living,
                                [&](int32_t id) { return !(is_link(id) && is_link(upgrades.get(id))); });
}

/// Whether a free list hands out only dead slots below the high-water mark, and none of them twice.
bool holds_only_free_slots(const PackedInt32Array& free_slots, int32_t high_water,
                           const PackedByteArray& living) {
    std::vector<bool> listed(high_water);
    for (const int32_t slot : free_slots.view()) {
        if (!in_range(slot, high_water) || listed[slot] || living.get(slot) != 0)
            return false;
        listed[slot] = true;
    }
    return true;
}

bool holds_only_bytes(const Array& per_team, int64_t min_size, int64_t max_size) {
    for (int64_t team = 0; const Variant* entry = per_team.peek(team); ++team) {
        const PackedByteArray* bytes = entry->peek<PackedByteArray>();
        if (!bytes || bytes->size() < min_size || bytes->size() > max_size)
            return false;
    }
    return true;
}

/// A script may turn the fog on by assigning its grids, which leaves it without levels.
bool has_sound_fog(const MatchState& state) {
    constexpr int32_t CELLS = VisionCells::COUNT;
    return holds_only_bytes(state.visibility, CELLS, CELLS) &&
           (state._cell_level.is_empty() || state._cell_level.size() == CELLS);
}

bool has_sound_teams(const MatchState& state) {
    return std::max({state.team_present.size(), state.eliminated.size(), state._collapse_cursor.size()}) <=
           MAX_TEAMS;
}

bool has_sound_wrecks(const MatchState& state) {
    int64_t malformed = 0;
    for (int64_t i = 0; const Variant* record = state.structure_wrecks.peek(i); ++i)
        malformed += !StructureWreck::read(*record);
    return malformed <= MAX_MALFORMED_WRECKS;
}

bool has_sound_plans(const Dictionary& queues, const PackedByteArray& living, const PackedInt32Array& teams) {
    return PlannedJobs(queues, living.view(), teams.view()).most() <= MAX_SAVED_JOBS;
}

class Checksum {
public:
    /// A term too large for an integer, or not a number, counts as 0.
    void fold(double term) {
        const int64_t whole = std::abs(term) < 0x1p63 ? static_cast<int64_t>(std::round(term)) : 0;
        _hash = (_hash * 31 + static_cast<uint64_t>(whole)) & 0x3FFFFFFF;
    }

    int64_t value() const { return static_cast<int64_t>(_hash); }

private:
    uint64_t _hash = 17;
};

} // namespace

PackedByteArray SimNative::snapshot() const {
    Dictionary saved;
    for_each_entity_column(
        [&](const char* name, auto column) { saved.set(name, first_entries(this->*column, _high_water)); });
    for_each_shot_column([&](const char* name, auto column) {
        saved.set(name, first_entries(this->*column, _shot_high_water));
    });
    // The engine's encoder would read through an entry that a script is assigning over: that is left out.
    for_each_member<SAVED>([&]<typename T>(const char* name, T MatchState::*member) {
        if constexpr (std::same_as<T, Dictionary>)
            saved.set(name, (this->*member).without_let_go());
        else
            saved.set(name, this->*member);
    });

    Array saved_economies;
    for (const Ref<SimEconomy>& economy : _economy_list)
        saved_economies.append(economy ? economy->save() : Dictionary());
    saved.set(ECONOMIES_KEY, saved_economies);
    saved.set(GENERATOR_KEY, Array::of(rng.get_seed(), rng.get_state()));
    return var_to_bytes(saved);
}

/// Whether a snapshot keeps the limits. `loaded` is the state that it would give. Snapshots may leave
/// keys out, and are not blamed for what they leave as it is.
bool SimNative::_is_sound(const Dictionary& saved, const MatchState& loaded) const {
    const auto leaves = [&saved](const auto&... keys) { return !(saved.has(keys) || ...); };
    const PackedByteArray living = saved.read("alive", alive.array());
    const PackedInt32Array definitions = saved.read("def_id", def_id.array());
    const auto has_known_definition = [&](int32_t id) { return _is_definition(definitions.get(id)); };
    const auto is_handed_out = [&](int32_t id) { return id < loaded._high_water; };

    return in_range(saved.read<int64_t>("_high_water"), MAX_ENTITIES + 1) &&
           in_range(saved.read<int64_t>("_shot_high_water"), MAX_SHOTS + 1) &&
           (leaves("_free_slots", "_high_water", "alive") ||
            holds_only_free_slots(loaded._free_slots, loaded._high_water, living)) &&
           (leaves("_free_shots", "_shot_high_water", "shot_alive") ||
            holds_only_free_slots(loaded._free_shots, loaded._shot_high_water,
                                  saved.read("shot_alive", shot_alive.array()))) &&
           (leaves("alive", "def_id") || holds_for_the_living(living, has_known_definition)) &&
           (leaves("alive", "upgrades", "progress") ||
            has_sound_upgrades(living, saved.read("progress", progress.array()),
                               saved.read("upgrades", upgrades.array()))) &&
           (leaves("alive", "_high_water") || holds_for_the_living(living, is_handed_out)) &&
           (leaves("structure_wrecks") || has_sound_wrecks(loaded)) &&
           (leaves("build_queue", "alive", "team") ||
            has_sound_plans(loaded.build_queue, living, saved.read("team", team.array()))) &&
           (leaves("rolling_out") || loaded.rolling_out.keys().size() <= MAX_ENTITIES) &&
           (leaves("visibility", "_cell_level") || has_sound_fog(loaded)) &&
           (leaves("_death_vision") || loaded._death_vision.size() <= MAX_DEATH_VISION) &&
           (leaves("radar_seen") || holds_only_bytes(loaded.radar_seen, 0, MAX_ENTITIES)) &&
           (leaves("team_present", "eliminated", "_collapse_cursor") || has_sound_teams(loaded));
}

void SimNative::restore(const PackedByteArray& bytes) {
    // A typed container would outlast every reset, and turn away whatever the rules put into it.
    const std::optional<Dictionary> saved = without_types(bytes_to_var(bytes)).exactly<Dictionary>();
    MatchState loaded = *this;
    if (saved) {
        for_each_member<SAVED>(
            [&](const char* name, auto member) { loaded.*member = saved->read(name, loaded.*member); });
    }
    if (!saved || !_is_sound(*saved, loaded))
        return push_error("Sim.restore: bad snapshot");

    // What the match held goes last, since its scripts must find the restored match whole. It is copied
    // first, since copying may run out of memory, and until then nothing has ended.
    const LetGoLast ended{_contents()};
    ++_epoch;
    _site_memory = {};
    for (uint32_t& serial : _spawn_serial)
        ++serial;
    // Where the snapshot lacks these two, `loaded` shares them with us and is emptied as well.
    production_repeat.clear();
    _death_vision.clear();
    MatchState::operator=(loaded);
    for_each_slot_column([&]<typename T>(const char* name, Column<T> SimColumns::*column) {
        if (saved->has(name)) {
            const auto entries = saved->read<PackedArray<T>>(name);
            (this->*column).overwrite(entries.view());
        }
    });
    _columns_rewritten();
    _restore_economies_and_generator(*saved);

    _clear_structures();
    for (int32_t id = 0; id < _high_water; ++id) {
        if (is_alive(id) && _is_building(id))
            _stamp(id);
    }
    for_each_member<EVENTS>([this](const char*, auto events) { (this->*events).clear(); });
    _rebuild_hashes();
    ++vision_version;
}

void SimNative::_restore_economies_and_generator(const Dictionary& saved) {
    const Array saved_economies = saved.read<Array>(ECONOMIES_KEY);
    for (int32_t team_id = 0; team_id < saved_economies.size(); ++team_id) {
        if (SimEconomy* economy = _economy_of(team_id))
            economy->load(saved_economies[team_id].to<Dictionary>());
    }
    const Array generator = saved.read<Array>(GENERATOR_KEY);
    if (generator.size() == 2) {
        rng.set_seed(generator[0].to<int64_t>()); // Resets the state, so it goes first.
        rng.set_state(generator[1].to<int64_t>());
    }
}

int64_t SimNative::checksum() const {
    Checksum sum;
    for (int32_t id = 0; id < _high_water; ++id) {
        if (!alive[id])
            continue;
        sum.fold(id);
        sum.fold(pos[id].x * 100.0);
        sum.fold(pos[id].z * 100.0);
        sum.fold(health[id]);
        sum.fold(progress[id] * 1000.0);
    }
    for (const Ref<SimEconomy>& economy : _economy_list) {
        if (economy) {
            sum.fold(economy->metal);
            sum.fold(economy->energy);
        }
    }
    return sum.value();
}

} // namespace rts
