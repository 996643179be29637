# Snapshots, restores, checksums and resets.
extends "support/sim_case.gd"

const MEMBERS := """paths production_queue production_repeat _death_vision rally_point rolling_out build_queue
structure_wrecks _next_wreck_id team_faction match_mode match_ticks team_present eliminated _collapse_cursor
_tracer_counter _free_shots _shot_high_water entity_count _free_slots _high_water _repaths_this_tick visibility
vision_version _cell_level _vision_countdown radar_seen _active_shields"""
## What orders can plan for one team: 65,536 jobs, and then one job for each slot that a plain order gives.
const MOST_JOBS := 65536 + 8192
const ECONOMY_FIELDS := [
	"metal", "energy", "metal_cap", "energy_cap", "metal_income", "energy_income", "energy_upkeep", "metal_drain",
	"energy_drain", "efficiency", "powered",
]


## A few ticks into a fight, with something in most members.
func stage_a_fight() -> void:
	var factory := define(BUILDING, {kind = KIND_FACTORY, builds = [1], metal_income = 7, metal_storage = 99})
	var tank := define(MOBILE, GUN, {damage = 1, shield_radius = 1, shield_hp = 5})
	for i in 3:
		place(factory, 40 * i, 60)
		place(tank, 15 * i, 0, i % 2)
	sim.kill(2)
	sim.set_production_repeat(0, true)
	sim.order_move([1], at(0, -40))
	sim._prepare_vision()
	run(4)
	signals.clear()
	terrain.calls.clear()


func restore_with(changes: Dictionary) -> void:
	var state: Dictionary = bytes_to_var(sim.snapshot())
	sim.restore(var_to_bytes(state.merged(changes, true)))


func test_a_snapshot_is_the_engines_encoding_of_the_state() -> void:
	stage_a_fight()
	var expected := {}
	for property in ClassDB.class_get_property_list("SimNative", true).slice(0, 67):
		expected[property.name] = sim.get(property.name).slice(0, 6 if expected.size() < 52 else sim._shot_high_water)
	for name in MEMBERS.replace("\n", " ").split(" "):
		expected[name] = sim.get(name)
	expected["__economies"] = [{}, {}]
	for team in 2:
		for field: String in ECONOMY_FIELDS:
			expected.__economies[team][field] = sim.get_economy(team).get(field)
	expected["__rng"] = [sim.rng.seed, sim.rng.state]
	same([expected.size(), sim._shot_high_water > 0], [97, true])
	same(sim.snapshot(), var_to_bytes(expected))


func test_a_restore_brings_everything_back() -> void:
	stage_a_fight()
	var saved: Dictionary = bytes_to_var(sim.snapshot())
	var economy := sim.get_economy(0)
	run(30)
	sim.kill(place(0, 200, 0))
	place(0, 200, 0)
	var serials := [sim.spawn_serial(0) + 1, 1]
	signals.clear()
	terrain.calls.clear()

	sim.restore(var_to_bytes(saved))
	saved.vision_version += 1
	same(sim.snapshot(), var_to_bytes(saved))
	same([sim.spawn_serial(0), sim.spawn_serial(8191)], serials)
	same([signals, sim.muzzle_events, sim.death_events, sim.get_economy(0)], [[], [], [], economy])
	same(terrain.calls, [["clear_structures"], ["set_structure", at(0, 60), 4.0, true], ["set_structure", at(80, 60), 4.0, true]])
	same([sim._query_coarse(ZERO, 999).size(), sim.pos[6]], [5, ZERO])


func test_missing_keys_keep_their_members() -> void:
	stage_a_fight()
	var expected: Dictionary = bytes_to_var(sim.snapshot())
	sim.restore(var_to_bytes({health = [5], __economies = [{energy = 3}], __rng = [1], unknown = 1}))
	expected.merge({production_repeat = {}, _death_vision = [], health = PackedFloat32Array([5, 0, 0, 0, 0, 0])}, true)
	expected.vision_version += 1
	expected.__economies[0].energy = 3.0
	same(bytes_to_var(sim.snapshot()), expected)
	restore_with({yaw = range(9000), gait = "text"})
	same([sim.yaw.size(), sim.yaw[8191], sim.gait[1]], [8192, 8191.0, 0.0])


func test_a_bad_snapshot_changes_nothing() -> void:
	stage_a_fight()
	var state := func() -> Array: return [sim.snapshot(), sim.spawn_serial(0), sim.muzzle_events.size(), terrain.calls.size()]
	var untouched: Array = state.call()
	var grid: PackedByteArray = sim.visibility[0]
	var crowd := {}
	for id in 8193:
		crowd[id] = 0
	var strays := {}
	for key in 9:
		strays[str(key)] = range(9)
	for changes: Dictionary in [
		{_high_water = 8193}, {_high_water = -1}, {_high_water = 1 << 32}, {_shot_high_water = 4097},
		{_free_slots = [8192]}, {_free_slots = [-1]}, {_free_shots = [4096]}, {def_id = [2]}, {def_id = [-1]},
		{_free_slots = [2, 2]}, {_free_slots = [0]}, {_free_slots = [6]}, {_high_water = 2},
		{_free_shots = [0], shot_alive = [1]}, {_free_shots = [0, 0], shot_alive = []}, {_free_shots = [sim._shot_high_water]},
		{visibility = [grid, grid.slice(1)]}, {visibility = [grid, 5]}, {_cell_level = [0]}, {radar_seen = [[], []]},
		{_death_vision = range(8193)}, {eliminated = range(257)}, {rolling_out = crowd},
		{progress = [0, 0, 1, 0, 1, 1], upgrades = [1, 3, -1, -1, -1, -1]}, {_high_water = 5},
		{structure_wrecks = range(8193)}, {build_queue = {0: range(40000), 4: range(MOST_JOBS - 39999)}},
		{build_queue = strays.merged({0: range(MOST_JOBS + 1)})}, {team = [0, 0, 0, 0, 0, 0], build_queue = {0: range(40000), 3: range(MOST_JOBS - 39999)}},
	]:
		restore_with(changes)
		expect_message("Sim.restore: bad snapshot")
		same(state.call(), untouched, changes.keys())
	# The second leaves the free list as it is, and brings its slot to life.
	for whole: Variant in [[1], {alive = [1, 1, 1]}]:
		sim.restore(var_to_bytes(whole))
		expect_message("Sim.restore: bad snapshot")
		same(state.call(), untouched)


func test_states_that_the_rules_play_on_in_can_be_restored() -> void:
	var grid := PackedByteArray()
	grid.resize(4096)
	for i in 2:
		put(sim.spawn(define(), 0, ZERO, false), {upgrades = 0})
	for row: Array in [["visibility", [grid, grid]], ["visibility", [grid]], ["eliminated", [0]], ["team_present", [1, 0, 1]]]:
		sim.set(row[0], row[1])
		run(6)
		var saved: Dictionary = bytes_to_var(sim.snapshot())
		sim.restore(var_to_bytes(saved))
		saved.vision_version += 1
		same(bytes_to_var(sim.snapshot()), saved, row[0])


func test_a_snapshot_may_plan_as_many_jobs_for_each_team_as_orders_can() -> void:
	stage_a_fight()
	# Slot 2 is dead, and slot 3 is of the other team.
	var queues := {0: range(40000), 4: range(MOST_JOBS - 40000), 3: range(MOST_JOBS), 2: range(MOST_JOBS + 1), "0": range(MOST_JOBS + 1), 1: 9}
	for stray in ["", "and entries for no one"]:
		if stray:
			for key in 9:
				queues[stray + str(key)] = range(MOST_JOBS + 1)
		restore_with({build_queue = queues})
		check(sim.build_queue == queues, stray)


func test_typed_containers_are_restored_as_plain_ones() -> void:
	var colors: Array[Color] = []
	var by_color: Dictionary[Color, Color] = {Color.RED: Color.BLUE}
	var definitions: Array[int] = [1, 1]
	var queues: Dictionary[int, Array] = {0: definitions}
	restore_with({paths = by_color, visibility = colors, production_queue = queues, build_queue = {0: colors}})
	same([sim.paths, sim.production_queue], [{Color.RED: Color.BLUE}, {0: [1, 1]}])
	for container: Variant in [sim.paths, sim.visibility, sim.production_queue, sim.production_queue[0], sim.build_queue[0]]:
		check(not container.is_typed(), container)


func test_checksums() -> void:
	same(sim.checksum(), 15699857)
	put(place(define(), 1.25, -0.5), {health = 10.5})
	sim.destroy(place(0, 7, 7))
	sim.get_economy(0).metal = 100.4
	sim.get_economy(0).energy = 50.5
	same(sim.checksum(), 651897996)
	sim.economies = [null]
	for health: float in [0.0, NAN, INF, 1e30]:
		put(0, {pos = at(-512, 0), health = health, progress = 0})
		same(sim.checksum(), 35138191, health)


func test_a_reset_empties_the_match_and_keeps_its_settings() -> void:
	stage_a_fight()
	sim.set_factions([2, 1])
	sim.match_mode = 1
	sim.builders_split = true
	sim.eliminated = [1, 0]
	var before_reset: Dictionary = bytes_to_var(sim.snapshot())
	var economy := sim.get_economy(0)
	var events := sim.muzzle_events
	sim.reset()

	var fresh := SimNative.new()
	var expected: Dictionary = bytes_to_var(fresh.snapshot())
	for kept: String in ["team_faction", "match_mode", "visibility", "_cell_level", "__rng"]:
		expected[kept] = before_reset[kept]
	expected.vision_version = before_reset.vision_version + 1
	same(bytes_to_var(sim.snapshot()), expected)
	same([sim.build_target, sim.shot_pos], [fresh.build_target, fresh.shot_pos])
	fresh.free()
	same([signals, events, terrain.calls, sim.builders_split], [[], [], [["clear_structures"]], false])
	check(sim.get_economy(0) != economy and sim._query_coarse(ZERO, 999).is_empty())
	same([place(1), sim.spawn_serial(0)], [0, 2])
