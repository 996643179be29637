# Entities coming and going, the grids that find them, the tick, and the end of a match.
extends "support/sim_case.gd"


class Overlay:
	extends Node
	var laps := 0

	func lap(..._arguments: Array) -> void:
		laps += 1

	func lambda() -> Callable:
		return func(..._arguments: Array) -> void: lap()


func test_spawn_writes_every_column_but_six() -> void:
	var def := define({shield_hp = 40})
	Ground.tilt(ground, 0.5, 0)
	for i in 19:
		place(def)
	var columns := ClassDB.class_get_property_list("SimNative", true).slice(0, 52).map(func(p): return p.name)
	for complete in [true, false]:
		sim.destroy(18)
		for column: String in columns.slice(1):
			sim.put(column, 18, Vector3.ONE if sim.get(column) is PackedVector3Array else 9)
		var twin := twin_rng()
		var serial := sim.spawn_serial(18)
		signals.clear()
		same(sim.spawn(def, 1, Vector3(10, 37, 20), complete), 18)

		var spot := Vector3(10, 5, 20)
		var nonzero := {
			alive = 1, team = 1, build_started = int(complete), progress = int(complete), health = 100 if complete else 1,
			build_target = -1, attack_target = -1, forced_target = -1, upgrades = -1, _pursuit_walk_tick = -1,
			scan_wait = twin.randf_range(1, 4), since_shot = 100, since_hit = 100, retarget_timer = 0.0625, shield_hp = 10,
			air_ground = 5, pos = spot, prev_pos = spot, guard_pos = spot, order_pos = spot, velocity = ZERO,
			radar_jammed = 9, crowded = 9, path_index = 9, _assist_count = 9, _claim_count = 9, hold_yaw = 9,
		}
		for column: String in columns:
			check(sim.get(column)[18] == nonzero.get(column, 0), column)
		same([sim.rng.state, sim.spawn_serial(18), sim.entity_count], [twin.state, serial + 1, 19])
		same(signals, [["entity_completed" if complete else "construction_started", 18]])


func test_slots_are_reused_last_freed_first_up_to_the_limit() -> void:
	var def := define()
	same([place(def, 0, 0, -1), place(def, 0, 0, 5), place(def, 0, 0, 1)], [0, 1, 2])
	same(sim.team_present, PackedByteArray([0, 1]))
	sim.destroy(1)
	sim.destroy(0)
	same([place(def), place(def), place(def)], [0, 1, 3])
	sim._free_slots = [8192, -1]
	for i in 2:
		same(place(def), -1)
	expect_message("Sim: entity limit reached, spawn ignored.")
	sim._high_water = 8191
	same(place(def), 8191)
	var saved := sim.snapshot()
	same([place(def), sim.snapshot()], [-1, saved])
	expect_message("entity limit")


func test_destroy_leaves_sight_and_takes_the_records() -> void:
	var building := place(define(BUILDING, {vision = 33}), 8, 8, 1)
	var site := sim.spawn(define(), 0, at(50, 0), false)
	var records := ["paths", "production_queue", "production_repeat", "rally_point", "rolling_out", "build_queue"]
	for name: String in records:
		sim.set(name, {building: 1, site: 2})
	put(site, {upgrades = building})
	sim.match_ticks = 100
	signals.clear()
	for id: int in [building, building, -1, 8192]:
		sim.destroy(id)
	same(terrain.calls, [["set_structure", at(8, 8), 4.0, true], ["set_structure", at(8, 8), 4.0, false]])
	same([signals, sim.entity_count, sim.upgrades[site]], [[["entity_died", building]], 1, -1])
	same(records.map(func(name): return sim.get(name).keys()), records.map(func(_name): return [site]))
	sim.kill(site)
	same([sim._death_vision, sim.death_events], [[[1, at(8, 8), 33.0, 145]], []], "a site that never began leaves nothing")

	sim._death_vision = range(8192)
	sim.destroy(place(1))
	same([sim._death_vision.size(), sim._death_vision[0]], [8192, 1])


func test_a_reused_slot_inherits_no_enemies_or_helpers() -> void:
	var def := define(MOBILE, GUN)
	var victim := place(def, 15, 0, 1)
	var ordered := place(def)
	var others := [place(def, 0, 5), place(def, 0, 10), place(def, 0, 15)]
	sim.order_attack([ordered], victim)
	sim._fire(ordered, def, victim)
	put(ordered, {pos = at(3, 0)})
	put(others[0], {attack_target = victim, build_target = victim, state = MOVE})
	put(others[1], {build_target = victim, state = BUILD})
	put(others[2], {build_target = victim, state = REPAIR, attack_target = ordered})
	# Only an integer names the factory that a unit leaves.
	sim.rolling_out = {null: victim, others[0]: victim, "junk": float(victim), others[1]: ordered, others[2]: victim}
	sim.destroy(victim)
	expect(ordered, {forced_target = victim}, "destroy itself leaves them")

	same(place(def, 15, 0), victim)
	expect(ordered, {forced_target = -1, attack_target = -1, state = IDLE, guard_pos = at(3, 0)})
	expect(others[0], {attack_target = -1, build_target = -1, state = MOVE})
	expect(others[1], {build_target = -1, state = IDLE})
	expect(others[2], {build_target = -1, state = IDLE, attack_target = ordered})
	same([sim.shot_target[0], sim.rolling_out], [-1, {"junk": float(victim), others[1]: ordered}])


func test_a_reused_slot_drops_its_departing_units_past_keys_that_cannot_be_erased() -> void:
	var def := define(MOBILE)
	var leaving := place(def, 0, 10)
	var staying := place(def, 0, 20)
	for row in ["a key changed since it was stored", "a freed key of a typed Dictionary"]:
		var victim := place(def)
		var departures := Dictionary({}, TYPE_NIL, &"", null, TYPE_INT, &"", null)
		var key: Variant = [1] if row.begins_with("a key") else Node.new()
		departures[key] = victim
		departures[leaving] = victim
		departures[staying] = leaving
		if key is Array:
			key.append(2)
		else:
			key.free()
		sim.rolling_out = departures
		sim.destroy(victim)
		same(place(def), victim)
		same([sim.rolling_out.has(leaving), sim.rolling_out.get(staying)], [false, leaving], row)
		sim.destroy(victim)


func test_removing_a_building_keeps_an_overlapping_footprint() -> void:
	var def := define(BUILDING)
	var doomed := place(def)
	place(def, 4, 0)
	place(def, -8, 0)
	sim.spawn(def, 0, ZERO, false)
	place(def, -4, 0)
	terrain.calls.clear()
	sim.destroy(doomed)
	same(terrain.calls.map(func(c): return [c[1], c[3]]), [[ZERO, false], [at(4, 0), true], [ZERO, true]])
	check(ground.is_built_over(at(-2, -2)))


func test_script_code_in_mid_call_leaves_the_books_balanced() -> void:
	var building := define(BUILDING)
	var commander := place(define({kind = KIND_COMMANDER}), 50)
	var reborn := []
	sim.team_eliminated.connect(func(_team):
		sim.destroy(commander)
		reborn.append(place(1, 50, 0, 1)))
	sim.kill(commander)
	same([reborn, sim.is_alive(commander), sim.entity_count], [[commander], true, 1], "the newcomer is not killed too")

	on_next_terrain_call(sim.destroy.bind(1))
	same([place(building), sim.entity_count, sim._free_slots], [-1, 1, PackedInt32Array([1])])
	var counted := []
	on_next_terrain_call(func() -> void: counted.append([sim.entity_count, sim.alive.count(1)]))
	place(building)
	same(counted, [[2, 2]], "the script that stamps a building finds it counted")
	on_next_terrain_call(sim.reset)
	sim.destroy(1)
	same([sim.entity_count, sim._free_slots, sim.checksum()], [0, PackedInt32Array(), 15699857])


func test_grid_queries_list_whole_cells_in_order() -> void:
	var def := define()
	var random := RandomNumberGenerator.new()
	random.seed = 3
	# Around the field's corner, so that many stand outside it.
	var scatter := func() -> Vector3: return at(random.randi_range(880, 1160) * 0.5, random.randi_range(-1160, -880) * 0.5)
	var listed := []
	for i in 300:
		listed.append([sim.spawn(def, 0, scatter.call()), sim.pos[i]])
	sim._rebuild_hashes()
	for id in range(0, 300, 7):
		sim.destroy(id)
		listed.append([sim.spawn(def, 0, scatter.call()), sim.pos[id]])

	for size: float in [8.0, 32.0]:
		for reach: float in [0.0, 8.0, 8.01, 70.0, -7.0, -32.0, 1e30]:
			for i in 6:
				var point: Vector3 = scatter.call()
				var keys := []
				for order in listed.size():
					var cell: Vector3 = (listed[order][1] / size).floor()
					var offset := (cell - (point / size).floor()).abs()
					if maxf(offset.x, offset.z) <= ceilf(reach / size):
						keys.append([cell.x, cell.z, order])
				keys.sort()
				var found := sim._query_fine(point, reach) if size == 8.0 else sim._query_coarse(point, reach)
				same(Array(found), keys.map(func(key): return listed[key[2]][0]), [size, reach, point])
	same([sim._query_fine(ZERO, NAN).size(), sim._query_fine(at(NAN, INF), 9).size()], [0, 0])


func test_the_live_crowd_radius_rises_at_once_and_falls_at_a_rebuild() -> void:
	place(define({radius = 2}))
	var plane := place(define({radius = 5, air = true}))
	place(define(BUILDING), 90)
	sim.destroy(plane)
	same(sim._live_crowd_radius, PackedFloat32Array([2, 5]))
	sim._rebuild_hashes()
	same(sim._live_crowd_radius, PackedFloat32Array([2, 0]))


func test_picking() -> void:
	var east := place(define(), 3, 1, 1)
	var west := place(0, -3, 1)
	var giant := place(define({radius = 60}), 70, 100)
	same([sim.pick_entity(at(0, 1), 2), sim.pick_entity(at(0, 1), 2, 1), sim.pick_entity(at(1, 1), 9)], [west, east, east])
	same([sim.pick_entity(at(0, 1), 1.9), sim.pick_entity(Vector3(3, 9, 1), 2)], [-1, -1])
	same([sim.pick_entity(at(33, 100), 1), sim.pick_entity(at(31, 100), 1)], [giant, -1], "a radius does not widen the search")
	sim.destroy(west)
	same(sim.pick_entity(at(-3, 1), 1), -1)


func test_the_profiler_hears_each_phase_end() -> void:
	var laps := []
	var begin := func() -> void: laps.append("begin")
	sim.set_profiler(true, begin, func(name): laps.append(name))
	run(1)
	var phases := "snapshot wrecks hashes vision economy construction movement combat shields projectiles".split(" ")
	same(take(laps), ["begin"] + Array(phases).map(func(phase): return "sim/" + phase))
	sim.set_profiler(true, begin, func(name):
		laps.append(name)
		sim.set_profiler(false, begin, begin))
	run(2)
	same(laps, ["begin", "sim/snapshot"])
	sim.set_profiler(true, Callable(), Callable())
	run(1)
	same(sim.match_ticks, 4)


func test_a_profiler_that_has_been_freed_is_passed_over() -> void:
	for callable_of: Callable in [
		func(overlay: Overlay): return overlay.lap, func(overlay: Overlay): return overlay.lap.bind(0),
		func(overlay: Overlay): return overlay.lambda(),
	]:
		var overlay := Overlay.new()
		sim.set_profiler(true, callable_of.call(overlay), callable_of.call(overlay))
		run(1)
		same(overlay.laps, 11)
		overlay.free()
		var successor := Overlay.new()
		run(1)
		same(successor.laps, 0, "nor is an object called that has taken its memory")
		successor.free()
	same(sim.match_ticks, 6)


func test_a_tick_keeps_the_previous_pose_and_counts_down_to_the_fog() -> void:
	put(8191, {pos = at(1, 2), yaw = 3, aim_yaw = 4})
	sim._prepare_vision()
	sim._repaths_this_tick = 9
	var versions := []
	for i in 13:
		run(1)
		versions.append(sim.vision_version)
	same(versions, [2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4])
	expect(8191, {prev_pos = at(1, 2), prev_yaw = 3.0, prev_aim_yaw = 4.0})
	same(sim._repaths_this_tick, 0)


func test_a_team_without_entities_is_eliminated_every_thirtieth_tick() -> void:
	sim.match_mode = 1
	var commanders := [place(define({kind = KIND_COMMANDER}), 0, 0, 1)]
	run(31)
	commanders.append(place(0))
	commanders.map(sim.kill)
	signals.clear()
	run(28)
	same(signals, [])
	run(61)
	same(signals, [["team_eliminated", 0], ["team_eliminated", 1]])


func test_a_commanders_death_takes_its_team_down_three_at_a_time() -> void:
	var def := define()
	for id in 22:
		sim.spawn(def, 0 if id in [2, 3, 5, 8, 9, 10, 20] else 1, at(id * 9, 0), id != 3)
	var commander := define({kind = KIND_COMMANDER})
	sim.destroy(place(commander))
	sim.kill(sim.spawn(commander, 0, ZERO, false))
	same(sim.eliminated, PackedByteArray([0, 0]), "only a death counts")
	place(commander)
	signals.clear()
	sim.kill(22)
	same(take(signals), [["team_eliminated", 0], ["entity_died", 22]])

	for row: Array in [[[2, 3, 5], 6], [[8, 9, 10], 11], [[20], 23]]:
		run(1)
		same([take(signals).map(func(s): return s[1]), sim._collapse_cursor[0]], row)
	same(sim.death_events.size(), 7, "the unstarted site goes without a death")
	var spared := place(def)
	signals.clear()
	sim.kill(place(commander))
	run(1)
	check(sim.is_alive(spared) and ["team_eliminated", 0] not in signals, "the cursor never goes back")
