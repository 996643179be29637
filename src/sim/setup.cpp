// Loads the game's definitions and constants into the definition columns.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr double MIN_BUILD_TIME = 0.001;
constexpr double MIN_RELOAD = 0.05;
constexpr double MIN_MASS = 0.001;
// Divides build_power into a rate, so 72 in a factory and 20 in any other definition both give
// 2.0.
constexpr double FACTORY_POWER_PER_RATE = 36.0;
constexpr double BUILDER_POWER_PER_RATE = 10.0;
constexpr double VISION_PER_RANGE = 1.35;
constexpr double MIN_DERIVED_VISION = 28.0;

/// A key whose value goes into its column as it is.
template <typename T>
struct PlainKey {
    const char* key;
    // A pointer to member, so the tables below can be constants and are applied to whichever
    // instance runs the loop.
    DefinitionColumn<T> SimColumns::*column;
};

constexpr PlainKey<float> NUMBERS[] = {
    {"speed", &SimColumns::_d_speed},
    {"radius", &SimColumns::_d_radius},
    {"max_health", &SimColumns::_d_health},
    {"build_power", &SimColumns::_d_build_power},
    {"build_range", &SimColumns::_d_build_range},
    {"metal_cost", &SimColumns::_d_metal_cost},
    {"energy_cost", &SimColumns::_d_energy_cost},
    {"metal_income", &SimColumns::_d_metal_income},
    {"energy_income", &SimColumns::_d_energy_income},
    {"energy_upkeep", &SimColumns::_d_energy_upkeep},
    {"metal_storage", &SimColumns::_d_metal_storage},
    {"energy_storage", &SimColumns::_d_energy_storage},
    {"damage", &SimColumns::_d_damage},
    {"range", &SimColumns::_d_range},
    {"spin_up", &SimColumns::_d_spin_up},
    {"radar", &SimColumns::_d_radar},
    {"jam", &SimColumns::_d_jam},
    {"acceleration", &SimColumns::_d_acceleration},
    {"braking", &SimColumns::_d_braking},
    {"turn_rate", &SimColumns::_d_turn_rate},
    {"pivot_threshold", &SimColumns::_d_pivot},
    {"projectile_speed", &SimColumns::_d_projectile_speed},
    {"muzzle_height", &SimColumns::_d_muzzle_height},
    {"muzzle_forward", &SimColumns::_d_muzzle_forward},
    {"impact_impulse", &SimColumns::_d_impulse},
    {"recoil", &SimColumns::_d_recoil},
    {"spread", &SimColumns::_d_spread},
    {"turret_turn_rate", &SimColumns::_d_turret_turn},
    {"shield_radius", &SimColumns::_d_shield_radius},
    {"shield_hp", &SimColumns::_d_shield_hp},
    {"shield_regen", &SimColumns::_d_shield_regen},
    {"splash_radius", &SimColumns::_d_splash},
    {"cruise_altitude", &SimColumns::_d_altitude},
    {"accuracy", &SimColumns::_d_accuracy},
};

// These must be stored before the rest of a definition is worked out, since the apron and build
// rate depend on the kind and the laser column on the tier.
constexpr PlainKey<int32_t> INTEGERS[] = {
    {"kind", &SimColumns::_d_kind},
    {"footprint", &SimColumns::_d_footprint},
    {"tier", &SimColumns::_d_tier},
};

constexpr PlainKey<uint8_t> FLAGS[] = {
    {"is_building", &SimColumns::_d_is_building},
    {"omni", &SimColumns::_d_omni},
    {"squad", &SimColumns::_d_squad},
    {"leaves_tracks", &SimColumns::_d_tracks},
    {"has_turret", &SimColumns::_d_has_turret},
    {"ballistic", &SimColumns::_d_ballistic},
    {"flees", &SimColumns::_d_flees},
    {"anti_air", &SimColumns::_d_anti_air},
    {"dive_attack", &SimColumns::_d_dive},
    {"guided", &SimColumns::_d_guided},
    {"stand_off", &SimColumns::_d_stand_off},
};

} // namespace

// Replaces all definitions at once. A list over the limit is refused before anything is touched,
// so the previous definitions and constants stay in force.
void SimNative::setup(const Array& defs, const Dictionary& constants) {
    if (!within_limit(defs.size(), MAX_DEFINITIONS, "definitions", "Sim", "setup"))
        return;
    // Comes before the definitions, because _read_definition compares each kind with KIND_FACTORY.
    _read_constants(constants);

    // The count falls before any table shrinks, and rises only once every one has room, so that a setup which
    // runs out of memory leaves none too short. The build matrix is laid out by the count.
    const int32_t count = static_cast<int32_t>(defs.size());
    if (count < _def_count) {
        _def_count = count;
        // A pair sits at builder * count + built, so a new count gives old entries a new meaning:
        // index 7 is builder 1, built 2 with five definitions, but builder 2, built 1 with three.
        _d_builds.zero();
    }
    for_each_definition_column([&](const char*, auto column) { (this->*column).resize(count); });
    _d_apron.resize(count);
    _d_builds.resize(count * count);
    // _read_definition only ever writes ones, so leftovers of an earlier setup have to be cleared
    // here.
    _d_builds.zero();
    _def_count = count;
    // Looks the columns up again after the resizes and marks the building grids stale, since they
    // were derived from the old definitions.
    _columns_rewritten();

    // Starts from zero so that a wide unit of an earlier setup no longer counts. Aircraft are
    // included here, unlike in _compute_open_margin.
    _max_crowd_radius = 0.0;
    for (int32_t index = 0; index < _def_count; ++index) {
        const Dictionary def = defs[index].to<Dictionary>();
        _read_definition(index, def);
        // Follows _read_definition, whose tier it reads back from the column.
        _read_weapon(index, def);
        if (!_d_is_building[index])
            _max_crowd_radius = std::max<double>(_max_crowd_radius, _d_radius[index]);
    }
    // Needs the radius, air and building columns of every definition, hence after the loop.
    _open_margin = _compute_open_margin();
}

// The constructor calls this with an empty dictionary, so the fallbacks give the kinds a value
// before any setup.
void SimNative::_read_constants(const Dictionary& constants) {
    KIND_COMMANDER = constants.read("KIND_COMMANDER", 0);
    KIND_ENGINEER = constants.read("KIND_ENGINEER", 1);
    KIND_FACTORY = constants.read("KIND_FACTORY", 3);
    KIND_EXTRACTOR = constants.read("KIND_EXTRACTOR", 4);
    KIND_TURRET = constants.read("KIND_TURRET", 7);
    TURRET_T1 = constants.read("TURRET_T1", 5);
    _squad_slots = constants.read<Array>("SQUAD_SLOTS").to_vector<Vector3>();
    _unit_defs = Object(constants.get("UNIT_DEFS")).only_if("Script");
}

// The three tables go first, because the derived values below read the kind and building columns
// back.
void SimNative::_read_definition(int32_t index, const Dictionary& def) {
    for (const auto& [key, column] : NUMBERS)
        (this->*column).set(index, def.read<float>(key));
    for (const auto& [key, column] : INTEGERS)
        (this->*column).set(index, def.read<int32_t>(key));
    for (const auto& [key, column] : FLAGS)
        (this->*column).set(index, def.read<bool>(key));
    _d_size.set(index, def.read<Vector3>("size"));
    _d_mass.set(index, at_least(def.read<double>("mass"), MIN_MASS));

    const bool is_factory = _d_kind[index] == KIND_FACTORY;
    const bool air = def.read<bool>("air");
    // A building marked as air is stored as not flying.
    _d_air.set(index, air && !_d_is_building[index]);
    // Tests the key and not the column above: a factory building marked as air has 0 in _d_air,
    // yet still gets no apron.
    _d_apron[index] = is_factory && !air;

    const double vision = def.read<double>("vision");
    const double derived_vision = at_least(def.read<double>("range") * VISION_PER_RANGE, MIN_DERIVED_VISION);
    // An explicit vision wins if it is positive. Otherwise it follows the range: 40 gives 54,
    // while 20 gives 27 and is raised to 28.
    _d_vision.set(index, vision > 0.0 ? vision : derived_vision);

    const double power_per_rate = is_factory ? FACTORY_POWER_PER_RATE : BUILDER_POWER_PER_RATE;
    _d_build_rate.set(index, def.read<double>("build_power") / power_per_rate);
    _d_build_time.set(index, at_least(def.read<double>("build_time"), MIN_BUILD_TIME));
    for (const int32_t built : def.read<Array>("builds").to_vector<int32_t>()) {
        // An id outside the table would land in another row: with ten definitions, builder 2 and
        // id 12 give index 32, which is builder 3, built 2. The check relies on _def_count having
        // its new value already.
        if (_is_definition(built))
            _d_builds.set(index * _def_count + built, 1);
    }
}

void SimNative::_read_weapon(int32_t index, const Dictionary& def) {
    _d_reload.set(index, at_least(def.read<double>("reload"), MIN_RELOAD));
    // Holds the tier of a laser rather than a plain flag, and 0 for other weapons.
    _d_laser.set(index, def.read<bool>("laser") ? static_cast<uint8_t>(_d_tier[index]) : 0);
    _d_barrels.set(index, std::max(def.read("barrels", 1), 1));
    _d_barrel_spacing.set(index, def.read<Vector2>("barrel_spacing"));
    _d_ground_attack.set(index, def.read("ground_attack", true));

    // Without both damage and speed the aggro range is 0, whatever the definition says, so a fixed
    // turret has none.
    const bool can_chase = def.read<double>("damage") > 0.0 && def.read<double>("speed") > 0.0;
    _d_aggro.set(index, can_chase ? def.read<float>("aggro_range") : 0.0f);

    const Vector3 trunnion = def.read<Vector3>("gun_trunnion");
    const double height = def.read<double>("muzzle_height");
    const double forward = def.read<double>("muzzle_forward");
    _d_gun_elevates.set(index, def.has("gun_trunnion"));
    _d_gun_trunnion_y.set(index, trunnion.y);
    _d_gun_trunnion_z.set(index, trunnion.z);
    // The distance from trunnion to muzzle, and below it the angle of that line above the
    // horizontal, in radians. With the trunnion at (0, 1, 0) and the muzzle 4 high and 4 forward,
    // the bore is 5 and the rest angle atan2(3, 4), about 0.64.
    _d_gun_bore.set(index, trunnion.distance_to(Vector3(0.0f, height, forward)));
    _d_gun_rest.set(index, std::atan2(height - trunnion.y, forward - trunnion.z));
}

// Turns the widest ground unit's radius plus its clearance into whole cells, rounded up so that
// the margin is never narrower than that distance. With no ground units the clearance alone
// remains.
int32_t SimNative::_compute_open_margin() const {
    double widest = 0.0;
    for (int32_t def = 0; def < _def_count; ++def) {
        if (!_d_air[def] && !_d_is_building[def])
            widest = std::max<double>(widest, _d_radius[def]);
    }
    return truncate(std::ceil((widest + CLEARANCE_MARGIN) / Cells::SIZE));
}

} // namespace rts
