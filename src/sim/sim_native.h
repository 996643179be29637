#pragma once

#include "binding/random_number_generator.h"
#include "sim/columns.h"
#include "sim/combat/sight.h"
#include "sim/economy/wreck_circles.h"
#include "sim/match_state.h"
#include "sim/reach_index.h"
#include "sim/records.h"
#include "sim/sim_economy.h"
#include "sim/spatial_grid.h"
#include "terrain/terrain_native.h"

#include <set>

namespace rts {

/// One match. The groups below are the source files, and what scripts or the drawer call is public.
///
/// Script code runs inside some calls: signal handlers, the terrain object's methods and the profiler.
/// It may do anything, so afterwards a rule trusts an entity only through a Handle taken before, and
/// looks containers, economies and the terrain up again.
class SimNative final : public Instance, public SimColumns, public MatchState {
public:
    static constexpr const char* CLASS_NAME = "SimNative";
    static constexpr const char* BASE_CLASS = "Node";

    // sim_native.cpp
    SimNative();
    void reset();

    // interface.cpp
    static void _bind_methods(ClassBinder<SimNative>& bind);

    // properties.cpp
    void put(const StringName& array, int32_t index, const Variant& value);

    // setup.cpp
    void setup(const Array& defs, const Dictionary& constants);

    // terrain_link.cpp
    const TerrainNative& terrain() const {
        return _terrain_native && terrain_object ? *_terrain_native : _open_ground;
    }

    // area_queries.cpp
    void _rebuild_hashes();
    PackedInt32Array _query_fine(Vector3 p, double reach);
    PackedInt32Array _query_coarse(Vector3 p, double reach);
    int32_t pick_entity(Vector3 at, double reach, int32_t for_team);

    // lifecycle.cpp
    int32_t spawn(int32_t definition, int32_t on_team, Vector3 at, bool complete);
    void destroy(int32_t id);
    void kill(int32_t id);

    // tick.cpp
    void tick(double delta);
    void set_profiler(bool enabled, const Callable& begin, const Callable& step);

    // snapshot.cpp
    PackedByteArray snapshot() const;
    void restore(const PackedByteArray& bytes);
    int64_t checksum() const;

    // queries.cpp
    bool is_alive(int32_t id) const { return alive.get(id) == 1; }
    bool is_complete(int32_t id) const { return is_alive(id) && progress[id] >= 1.0f; }
    bool is_working(int32_t id) const { return _desired_rate.get(id) > 0.0f; }
    bool is_air(int32_t id) const { return _d_air[_def_of(id)] == 1; }
    int32_t slot_count() const { return _high_water; }
    uint32_t spawn_serial(int32_t id) const { return in_range(id, MAX_ENTITIES) ? _spawn_serial[id] : 0; }
    bool can_engage(int32_t shooter, int32_t target) const;
    double shield_radius_of(int32_t id) const;
    double shield_fraction(int32_t id) const;
    double def_radius(int32_t definition) const;
    double max_health_of(int32_t id) const;
    bool is_powered(int32_t for_team) const;
    double efficiency_of(int32_t for_team) const;
    Ref<SimEconomy> get_economy(int32_t for_team) const;
    void set_factions(const Array& factions);
    int32_t faction_of(int32_t team_id) const;
    int32_t faction_def(int32_t team_id, int32_t definition);
    static String build_info();

    // orders/commands.cpp
    bool valid_command(const Array& command) const;
    void apply_command(const Array& command, int32_t for_team);

    // orders/orders.cpp
    void order_move(const PackedInt32Array& ids, Vector3 destination, bool attack_move = false,
                    Vector3 facing = {}, double spread = 1.0, int32_t ring = 0);
    void order_attack(const PackedInt32Array& ids, int32_t target);
    int32_t order_assist(const PackedInt32Array& ids, int32_t target);

    // orders/formations.cpp
    int32_t formation_class(int32_t id) const;
    Array formation_preview(const PackedInt32Array& ids, Vector3 destination, Vector3 facing, double spread,
                            int32_t ring) const;
    Vector3 formation_join_slot(const PackedInt32Array& ids, int32_t newcomer, Vector3 destination,
                                Vector3 facing, double spread) const;

    // economy/builders.cpp
    bool can_build(int32_t builder, int32_t definition) const;
    bool can_repair(int32_t builder, int32_t target) const;
    double build_seconds(int32_t builder, int32_t definition) const;
    bool _in_build_range(int32_t builder, int32_t target) const;

    // economy/placement.cpp
    Vector3 snap_to_grid(int32_t definition, Vector3 at) const;
    String placement_problem(int32_t definition, Vector3 at, int32_t by_team);
    bool is_placement_clear(int32_t definition, Vector3 at, int32_t by_team);
    int32_t upgrade_target(int32_t definition, Vector3 at, int32_t by_team);

    // economy/build_orders.cpp
    int32_t order_build(const PackedInt32Array& ids, int32_t definition, Vector3 at, bool queued);
    int32_t order_build_line(const PackedInt32Array& ids, int32_t definition, const Array& points,
                             bool queued, int32_t split);
    int32_t build_now(const PackedInt32Array& ids, int32_t definition, Vector3 at);
    Array planned_jobs(int32_t for_team) const;

    // economy/production.cpp
    void queue_unit(int32_t factory, int32_t definition);
    void cancel_queued(int32_t factory, int32_t index);
    void clear_queue(int32_t factory);
    void set_production_repeat(int32_t factory, bool enabled);
    Vector3 rally_of(int32_t factory) const;
    Vector3 factory_exit(int32_t factory) const;
    Vector3 _factory_bay(int32_t factory) const;
    void _apply_factories();
    void _on_unit_finished(int32_t unit, int32_t builder);

    // economy/wrecks.cpp
    void _age_wrecks(double delta);

    // movement/ground.cpp
    void _apply_movement(double delta);

    // movement/steering.cpp
    Vector3 _separation(int32_t id, Vector3 p, double radius, bool idle);
    bool _step_clear(Vector3 from, Vector3 to, double radius) const;

    // combat/fog.cpp
    static Vector2i vision_cell(Vector3 world);
    void _prepare_vision();
    void _update_vision();
    Sight sight_of(int32_t for_team) const;
    bool is_visible_to(int32_t for_team, Vector3 world) const;
    bool is_explored_by(int32_t for_team, Vector3 world) const;
    bool can_target(int32_t for_team, int32_t id) const;

    // combat/radar.cpp
    bool is_radar_contact(int32_t for_team, int32_t id) const;

    // combat/targeting.cpp
    int32_t _find_target(int32_t id, double reach);

    // combat/aiming.cpp
    Vector3 _gun_facing(int32_t id, int32_t d) const;
    double _gun_elevation(int32_t id, int32_t d) const;
    Vector3 _muzzle_of(int32_t id, int32_t d) const;

    // combat/firing.cpp
    void _fire(int32_t shooter, int32_t d, int32_t target);
    int32_t _alloc_projectile();
    void _retire_projectile(int32_t slot);

    // combat/projectiles.cpp
    void _impact(int32_t slot, Vector3 at, int32_t victim);

    // combat/damage.cpp
    void _damage(int32_t victim, double amount, Vector3 impulse, int32_t source, Vector3 hit_direction = {},
                 Vector3 hit_position = {}, bool kinetic = false);

private:
    static constexpr int32_t FINE_CELL_SIZE = 8;
    static constexpr int32_t COARSE_CELL_SIZE = 32;
    static constexpr int32_t STRUCTURE_CELL_SIZE = 4;

    using Ids = std::span<const int32_t>;
    using Goal = std::optional<Vector3>;

    /// An entity, told apart from any that takes its slot later.
    struct Handle {
        int32_t id = NONE;
        uint32_t serial = 0;
    };

    // The checks that all rules go through. An entity whose def_id is no definition passes none.
    bool _is_definition(int32_t definition) const { return in_range(definition, _def_count); }
    int32_t _def_of(int32_t id) const { return in_range(id, MAX_ENTITIES) ? def_id[id] : NONE; }
    bool _is_occupied(int32_t id) const { return alive.get(id) != 0 && _is_definition(def_id[id]); }
    bool _is_live(int32_t id) const { return is_alive(id) && _is_definition(def_id[id]); }
    bool _is_active(int32_t id) const { return _is_live(id) && progress[id] >= 1.0f; }
    Handle _handle(int32_t id) const { return {id, spawn_serial(id)}; }
    bool _survives(Handle entity) const {
        return alive.get(entity.id) != 0 && _spawn_serial[entity.id] == entity.serial;
    }

    // For ids that are known to be in range.
    bool _is_mobile(int32_t id) const { return _d_speed[def_id[id]] > 0.0f; }
    bool _is_building(int32_t id) const { return _d_is_building[def_id[id]] == 1; }
    bool _is_fixed(int32_t id) const { return _is_building(id) && !_is_mobile(id); }
    bool _is_kind(int32_t id, int32_t kind) const { return _d_kind[def_id[id]] == kind; }
    float _radius_of(int32_t id) const { return _d_radius[def_id[id]]; }

    // sim_native.cpp
    void _refresh_pointers();
    void _columns_rewritten();
    void _after_script();
    std::vector<Variant> _contents() const;
    void _emit(const char* signal, int64_t a);
    void _emit2(const char* signal, int64_t a, int64_t b);
    void _p_set_economies(const Array& value);
    SimEconomy* _economy_of(int32_t for_team) const;
    std::vector<Handle> _handles(Ids ids) const;
    PackedInt32Array _survivors(std::span<const Handle> entities) const;

    static PackedInt32Array _only(int32_t id) { return PackedInt32Array::filled(1, id); }
    static std::vector<int32_t> _select(const PackedInt32Array& ids, auto wanted) {
        std::vector<int32_t> selected;
        std::ranges::copy_if(ids.view(), std::back_inserter(selected), wanted);
        return selected;
    }

    // properties.cpp
    static void _bind_properties(ClassBinder<SimNative>& bind);

    // setup.cpp
    void _read_constants(const Dictionary& constants);
    void _read_definition(int32_t index, const Dictionary& def);
    void _read_weapon(int32_t index, const Dictionary& def);
    int32_t _compute_open_margin() const;
    double _clearance(int32_t definition) const { return _d_radius[definition] + CLEARANCE_MARGIN; }

    // terrain_link.cpp
    void _p_set_terrain_object(const Object& value);
    template <typename T>
    std::optional<T> _call_terrain(const char* method, const char* parameters, const auto&... args);
    PackedVector3Array _find_path(Vector3 from, Vector3 to, double clearance);
    Vector3 _reachable_destination(Vector3 from, Vector3 to);
    void _set_structure(Vector3 at, double radius, bool present);
    void _stamp(int32_t building) { _set_structure(pos[building], _radius_of(building), true); }
    void _clear_structures();

    // area_queries.cpp
    /// What building needs of the coarse grid, so that no job has to look through a crowd of units, nor
    /// through the structures that stand near its site without reaching it.
    struct BuildingGrids {
        Listings listings{MAX_ENTITIES};
        SiteIndex sites{MAX_ENTITIES, FINE_CELL_SIZE};            // Unfinished entities, by kind and centre.
        ReachIndex placeless_sites{MAX_ENTITIES, FINE_CELL_SIZE}; // Those at no finite place.
        ReachIndex structures{MAX_ENTITIES, STRUCTURE_CELL_SIZE}; // By how far their bodies and aprons reach.
        ReachIndex replaceable{MAX_ENTITIES, FINE_CELL_SIZE}; // Factories and extractors, by their centres.
        std::vector<SinCos<double>> headings = std::vector<SinCos<double>>(MAX_ENTITIES); // Of their aprons.
        static constexpr size_t BLOCKERS = 4;
        std::array<int32_t, BLOCKERS> blockers{NONE, NONE, NONE,
                                               NONE}; // Last found in a site's way, latest first.
        bool stale = true;

        std::array<ReachIndex*, 3> indexes() { return {&placeless_sites, &structures, &replaceable}; }
    };
    const BuildingGrids& _current_building_grids();
    void _grid_insert(int32_t id);
    void _note_crowd_radius(int32_t definition);
    Ids _gather_cells(const SpatialGrid& grid, Vector3 p, double reach);
    void _hold(int32_t id);
    /// Makes a change in place in the building grids while they are current. One that runs out of memory
    /// leaves them to be derived again by the next search, and the rule that made the change goes on.
    void _follow(auto change) {
        if (!std::exchange(_building_grids.stale, true)) {
            try {
                change();
                _building_grids.stale = false;
            } catch (const std::bad_alloc&) {
            }
        }
    }
    /// For a change of one entity: the grids follow it in place.
    void _changed(int32_t id) {
        _follow([&] { _hold(id); });
    }
    /// Rules move what the building grids hold, or turn it, through these, so that the grids follow: they
    /// keep the heading of each apron, and a yaw that is not finite gives an apron a reach of its own.
    void _moved(int32_t id) {
        if (_is_structure(id) || _is_replaceable(id) || progress[id] < 1.0f)
            _changed(id);
    }
    void _set_yaw(int32_t id, float value) {
        yaw[id] = value;
        if (_has_apron(def_id[id]))
            _changed(id);
    }
    /// Only the ids that pass a cheap test. In a crowd its outcome cannot be predicted, so it is applied
    /// without a branch.
    Ids _gather_cells(const SpatialGrid& grid, Vector3 p, double reach, auto passes) {
        size_t kept = 0;
        for (const int32_t id : _gather_cells(grid, p, reach)) {
            _cell_hits[kept] = id;
            kept += passes(id);
        }
        return Ids(_cell_hits).first(kept);
    }

    // lifecycle.cpp
    static int32_t _take_slot(PackedInt32Array& free_slots, int32_t& high_water, int32_t capacity);
    bool _is_full() const { return _high_water == MAX_ENTITIES && _free_slots.is_empty(); }
    int32_t _alloc_slot() { return _take_slot(_free_slots, _high_water, MAX_ENTITIES); }
    Handle _spawn(int32_t definition, int32_t on_team, Vector3 at, bool complete);
    void _end_references_to(int32_t slot);
    void _set_starting_values(int32_t id, int32_t definition, bool complete);
    void _leave_death_vision(int32_t id);
    void _remove_footprint(int32_t building);

    // tick.cpp
    void _profile_lap(const char* name);

    // outcome.cpp
    void _eliminate_team(int32_t team_id);
    void _check_elimination();
    void _collapse_eliminated();

    // snapshot.cpp
    bool _is_sound(const Dictionary& saved, const MatchState& loaded) const;
    void _restore_economies_and_generator(const Dictionary& saved);

    // orders/orders.cpp
    struct GroupMove;
    void _send_to_slot(Handle unit, Vector3 slot, const GroupMove& move);
    PackedInt32Array _drop_plans(std::span<const Handle> entities);
    void _attack(int32_t id, int32_t target);
    void _send_to_work(int32_t builder, int32_t target, Vector3 at, OrderState order);
    void _return_to_guard(int32_t id);

    // orders/routes.cpp
    void _set_path(int32_t id, const PackedVector3Array& path);
    void _set_path(int32_t id, std::optional<Vector3> exit, const PackedVector3Array& route);
    void _route_to(int32_t id, Vector3 destination);
    void _route_toward(int32_t id, Vector3 wanted);
    std::optional<Vector3> _exit_path(int32_t unit) const;
    Vector3 _route_start(int32_t unit);
    bool _take_repath();

    // orders/formations.cpp
    std::vector<int32_t> _mobile_units(const PackedInt32Array& ids) const;
    Vector3 _centroid(Ids ids) const;
    double _largest_radius(Ids ids) const;
    std::vector<Vector3> _formation_slots(Ids ids, Vector3 from, Vector3 destination, Vector3 facing,
                                          double spread, int32_t ring) const;

    // economy/builders.cpp
    bool _in_build_range_of(int32_t builder, int32_t definition, Vector3 at) const;
    double _build_factor(int32_t site) const;
    void _release_builder(int32_t builder);

    // economy/tally.cpp
    void _tally_economy(double delta);
    void _plan_repair(int32_t builder, SimEconomy& economy, double delta);
    void _plan_build(int32_t builder, SimEconomy& economy, double delta);
    void _demand(int32_t builder, SimEconomy& economy, double finishing_rate, double cost_factor);
    void _resolve_economies(double delta);

    // economy/placement.cpp
    /// The refusal of a placement whose rules could not all be tested.
    static constexpr const char* PLACEMENT_NOT_CHECKED = "OUT OF MEMORY";
    bool _has_apron(int32_t definition) const { return _is_definition(definition) && _d_apron[definition]; }
    bool _is_structure(int32_t id) const { return _d_is_building[def_id[id]] != 0; }
    /// What an upgrade may replace.
    bool _is_replaceable(int32_t id) const {
        return _is_kind(id, KIND_FACTORY) || _is_kind(id, KIND_EXTRACTOR);
    }
    double _reach_of(int32_t structure) const;
    /// The first problem by the order of the rules, or any, where only whether there is one matters.
    enum class Wanted { FIRST, ANY };
    const char* _placement_problem(int32_t definition, Vector3 at, int32_t by_team, Wanted wanted);
    const char* _neighbour_problem(int32_t definition, Vector3 at, int32_t by_team, Wanted wanted);
    bool _may_replace(int32_t definition, Vector3 at, int32_t by_team, int32_t old) const;

    // economy/build_orders.cpp
    /// What a team finds at the place of a job.
    struct Survey {
        int32_t site; // One to join.
        bool clear;   // For a new one.
    };
    /// The jobs that each team's queues hold, as the first order of a tick that appends counted them. Each
    /// queue that an order changes is counted again.
    struct JobCount {
        uint32_t epoch;
        PlannedJobs jobs;
    };
    /// What the sites of one tick or one order need not each find out anew.
    struct SiteMemory {
        WreckCircles wrecks;                  // A circle for each entry of structure_wrecks.
        std::optional<BuildJob> without_slot; // As its first builder found the table full.
    };
    std::vector<int32_t> _capable_builders(const PackedInt32Array& ids, int32_t definition) const;
    int32_t _order_job(const PackedInt32Array& ids, int32_t definition, Vector3 at, bool queued);
    int64_t _jobs_planned_by(int32_t for_team);
    void _recount_plans_of(int32_t builder, std::optional<int64_t> jobs = std::nullopt);
    void _start_idle_builders();
    /// A job that a builder can join, start or walk to, and what it found at the job's place.
    struct PossibleJob {
        BuildJob job;
        Survey place;
    };
    Survey _survey(const BuildJob& job, int32_t for_team);
    bool _is_hopeless(int32_t builder, const BuildJob& job, const Survey& found);
    std::optional<PossibleJob> _first_possible_job(int32_t builder, Array& queue);
    int32_t _start_next_job(int32_t builder);
    void _walk_to_site(int32_t builder, Vector3 site);
    int32_t _find_site(int32_t definition, Vector3 at, int32_t for_team);
    int32_t _start_site(Ids builders, int32_t definition, Vector3 at);

    // economy/construction.cpp
    void _update_construction(double delta);
    void _repair(int32_t builder, int32_t target, double rate, double delta);
    void _build(int32_t builder, int32_t site, double share);
    void _face_work(int32_t builder, int32_t target);
    void _finish_upgrade(int32_t site);
    void _decay_abandoned(double delta);
    bool _decays_away(int32_t site, double delta);

    // economy/production.cpp
    static void _enqueue(Dictionary& queues, int32_t id, const Variant& entry);
    bool _repeats(int32_t factory) const { return production_repeat.read<bool>(factory); }
    void _start_next_unit(int32_t factory);
    void _hand_over_factory(int32_t from, int32_t to);
    void _update_rolling_out();

    // economy/eviction.cpp
    void _evict_units(int32_t structure, Vector3 at, double radius);

    // economy/wrecks.cpp
    int32_t _leave_wreck(int32_t building);
    bool _clear_wrecks_at(int32_t definition, Vector3 at);
    bool _clear_long_list(int32_t definition, Vector3 at, int64_t from);
    std::vector<ListedWreck> _wrecks_under(Vector3 at, double radius, int64_t from);

    // movement/ground.cpp
    void _step_ground(int32_t id, int32_t def, double delta);
    Vector3 _yield_to_crowd(int32_t id, float radius, bool idle);
    Vector3 _drive(int32_t id, int32_t def, Vector3 desired, double delta);
    Vector3 _brake(int32_t id, int32_t def, double delta);
    void _advance_tracks(int32_t id, int32_t def, double dist);

    // movement/air.cpp
    void _step_air(int32_t id, int32_t def, double delta);
    Goal _air_goal(int32_t id, int32_t def);
    Vector3 _air_direction(int32_t id, int32_t def, Goal goal) const;
    Vector3 _fly(int32_t id, int32_t def, Vector3 desired, double delta);
    float _hold_altitude(int32_t id, int32_t def, Vector3 next, Vector3 flight, double delta);

    // movement/goals.cpp
    Goal _move_goal(int32_t id, int32_t def);
    Goal _hold_goal(int32_t id, int32_t def);
    Goal _travel_goal(int32_t id, int32_t def);
    Goal _path_goal(int32_t id);
    Goal _pursue_goal(int32_t id, int32_t def);
    bool _cached_walk_blocked(int32_t id, int32_t target);
    bool _blocked_by_parked(int32_t id, int32_t def, Vector3 goal);
    void _check_stuck(int32_t id, Vector3 old_pos, Goal goal, double speed, double delta);

    // movement/steering.cpp
    void _turn_toward(int32_t id, Vector3 dir, double max_step) {
        _set_yaw(id, turn_angle(yaw[id], yaw_of(dir), max_step));
    }
    Vector3 _avoid_steer(int32_t id, Vector3 p, Vector3 dir, double radius, double speed);
    Vector3 _terrain_move(Vector3 from, Vector3 step, double radius) const;

    // combat/fog.cpp
    bool _can_target(const Sight& sight, int32_t id) const {
        return build_started.get(id) != 0 && (sight.sees(pos[id]) || sight.has_contact(id));
    }

    // combat/radar.cpp
    void _update_radar();
    std::vector<int32_t> _working_radars();

    // combat/targeting.cpp
    enum class TargetClass { THREAT, ARMED_BUILDING, BUILDER, OTHER, NOTHING }; // Best first.
    TargetClass _target_class(int32_t viewer, int32_t candidate) const;
    bool _auto_engages(int32_t id) const;
    int32_t _choose_target(int32_t id, int32_t d);
    void _drop_forced_target(int32_t id);

    // combat/weapons.cpp
    void _update_combat(double delta);
    void _update_spin(int32_t id, int32_t d, double delta);
    void _stand_down(int32_t id, int32_t d, double delta);
    void _idle_scan(int32_t id, int32_t def, double delta);
    void _engage(int32_t id, int32_t d, int32_t target, double delta);

    // combat/aiming.cpp
    float _facing_yaw(int32_t id, int32_t d) const { return _d_has_turret[d] == 1 ? aim_yaw[id] : yaw[id]; }
    int32_t _barrel_count(int32_t d) const { return std::max(_d_barrels[d], 1); }
    void _turn_aim(int32_t id, double target_yaw, double max_step) {
        aim_yaw[id] = turn_angle(aim_yaw[id], target_yaw, max_step);
    }
    Vector3 _barrel_offset(int32_t id, int32_t d, Vector3 facing) const;
    Vector3 _aim_point(int32_t target) const;
    Vector3 _lead_point(Vector3 from, int32_t target, double speed) const;
    bool _line_of_fire_clear(int32_t id, int32_t d, int32_t target) const;

    // combat/firing.cpp
    double _hit_radius(int32_t id) const { return _radius_of(id) + HIT_MARGIN; }
    Vector3 _miss_point(Vector3 muzzle, Vector3 aim, int32_t target);
    Vector3 _scatter(Vector3 direction, double spread);
    void _launch(int32_t d, int32_t target, Vector3 aim, const MuzzleEvent& shot);

    // combat/projectiles.cpp
    void _update_projectiles(double delta);
    void _home_in(int32_t slot, double delta);
    int32_t _sweep_hit(int32_t slot, Vector3 from, Vector3 to);
    ImpactEvent _impact_event(int32_t slot, ImpactKind kind) const;
    void _describe_hit(ImpactEvent& impact, Vector3 from, int32_t victim) const;
    void _splash(const ImpactEvent& impact, float impulse, Vector3 at, int32_t skip);

    // combat/shields.cpp
    void _update_shields(double delta);
    bool _charge_shield(int32_t id, int32_t d, double delta);
    int32_t _shield_crossed(int32_t slot, Vector3 from, Vector3 to) const;
    void _shield_absorb(int32_t slot, int32_t owner, Vector3 at);

    // combat/damage.cpp
    void _flee_from(int32_t victim, int32_t source, Vector3 hit_direction);
    void _knock_back(int32_t victim, Vector3 impulse);
    void _die(int32_t victim, Vector3 hit_direction, Vector3 hit_position, bool kinetic);

    /// The room that a unit keeps from structures, beyond its radius.
    static constexpr double CLEARANCE_MARGIN = 0.4;
    /// By how much a shot may pass a body and still hit it.
    static constexpr double HIT_MARGIN = 0.5;

    // From setup.
    int32_t _def_count = 0;
    int32_t KIND_COMMANDER, KIND_ENGINEER, KIND_FACTORY, KIND_EXTRACTOR, KIND_TURRET;
    int32_t TURRET_T1; // A definition, not a kind.
    std::vector<Vector3> _squad_slots;
    std::vector<uint8_t> _d_apron;
    Object _unit_defs;

    Object terrain_object;
    Ref<TerrainNative> _terrain_native;
    TerrainNative _open_ground; // Stands in while no terrain is linked.
    bool _warned_of_no_terrain = false;
    std::set<std::string_view> _reported_terrain_methods; // Those that the linked object lacks.

    RandomNumberGenerator rng = RandomNumberGenerator::create(); // Never null.
    Array economies;
    std::vector<Ref<SimEconomy>> _economy_list; // As `economies` was when it was last assigned.

    std::array<uint32_t, MAX_ENTITIES> _spawn_serial{};
    std::array<uint32_t, MAX_SHOTS> _shot_serial{};
    uint32_t _epoch = 0; // Rises with every reset and restore, which end whatever was under way.
    std::optional<uint32_t> _full_table_reported_in; // The epoch, until a spawn finds a slot again.

    bool _profiling = false;
    Callback _profile_begin;
    Callback _profile_step;

    SpatialGrid _fine_grid{FINE_CELL_SIZE};
    SpatialGrid _coarse_grid{COARSE_CELL_SIZE};
    BuildingGrids _building_grids;
    std::vector<int32_t> _cell_hits; // The result of the last gathering.
    SiteMemory _site_memory;
    std::optional<JobCount> _planned_jobs; // Until the next tick.
};

} // namespace rts
