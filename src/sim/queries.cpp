// Small questions about one entity, definition or team.

#include "sim/sim_native.h"

namespace rts {

/// By kind of target alone: teams, range and sight are the caller's business.
bool SimNative::can_engage(int32_t shooter, int32_t target) const {
    const int32_t def = _def_of(shooter);
    // The target's definition is tested before `is_air` is asked, so a target without one is
    // refused first. One flag then decides: a shooter with only the anti-air flag engages an air
    // target and refuses a ground one, while damage of zero or less refuses both.
    return _d_damage[def] > 0.0f && _is_definition(_def_of(target)) &&
           (is_air(target) ? _d_anti_air[def] : _d_ground_attack[def]) == 1;
}

double SimNative::shield_radius_of(int32_t id) const {
    return _d_shield_radius[_def_of(id)];
}

double SimNative::shield_fraction(int32_t id) const {
    const double full = _d_shield_hp[_def_of(id)];
    // A definition with no shield strength gives 0 without dividing by it. The clamp keeps the
    // share between 0 and 1, so 150 of 100 still reads 1.0.
    return full > 0.0 ? clamp(shield_hp[id] / full, 0.0, 1.0) : 0.0;
}

double SimNative::def_radius(int32_t definition) const {
    return _d_radius[definition];
}

double SimNative::max_health_of(int32_t id) const {
    return _d_health[_def_of(id)];
}

bool SimNative::is_powered(int32_t for_team) const {
    const SimEconomy* economy = _economy_of(for_team);
    return economy && economy->powered;
}

double SimNative::efficiency_of(int32_t for_team) const {
    const SimEconomy* economy = _economy_of(for_team);
    return economy ? economy->efficiency : 0.0;
}

Ref<SimEconomy> SimNative::get_economy(int32_t for_team) const {
    return Ref<SimEconomy>(economies[for_team]);
}

void SimNative::set_factions(const Array& factions) {
    team_faction = PackedInt32Array(factions.to_vector<int32_t>());
}

int32_t SimNative::faction_of(int32_t team_id) const {
    return team_faction.get(team_id);
}

int32_t SimNative::faction_def(int32_t team_id, int32_t definition) {
    // Without unit definitions to ask, the definition stands for itself; with them, an empty
    // answer becomes 0.
    if (!_unit_defs)
        return definition;
    return _unit_defs.call("counterpart", definition, faction_of(team_id)).value_or(0).to<int32_t>();
}

String SimNative::build_info() {
#ifdef __clang__
    // Clang defines GCC's version macros as well, so it has to be tested for first.
    const std::string compiler =
        "Clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__);
#else
    const std::string compiler = "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__);
#endif
    std::string date = __DATE__;
    // `__DATE__` pads a day below ten with a second space, and one of the two is taken out.
    if (const size_t padding = date.find("  "); padding != std::string::npos)
        date.erase(padding, 1);
    return ("NATIVE  " + compiler + "  " + date).c_str();
}

} // namespace rts
