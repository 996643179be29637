# Placing structures, and builders working through their plans.
extends "support/economy_case.gd"


## Runs script code when the last reference to it goes.
class Tripwire:
	var on_release: Callable

	func _notification(what: int) -> void:
		if what == NOTIFICATION_PREDELETE:
			on_release.call()


func test_sites_snap_to_cells_corners_and_deposits() -> void:
	ground.deposits = [Vector3(-101, 7, 1)]
	Ground.raise(ground, Rect2i(64, 63, 1, 1), 2.0)
	for row: Array in [
		[TANK, Vector3(5.1, 9, 1), Vector3(5.1, 9, 1)], [99, at(5.1, 1), at(5.1, 1)],
		[FACTORY, at(5.1, -0.1), Vector3(6, 2, -2)], [HOUSE, at(5.9, 6), at(4, 8)], [HOUSE, at(-6, 1), at(-8, 0)],
		[MINE, at(-92, 1), Vector3(-101, 7, 1)], [MINE, at(-90.5, 1), at(-92, 0)], [HOUSE, at(-101, 1), at(-100, 0)],
	]:
		same(sim.snap_to_grid(row[0], row[1]), row[2], row)


func test_placement_problems() -> void:
	Ground.raise(ground, Rect2i(64, 80, 1, 1), 2.0)
	place(HOUSE)
	put(place(FACTORY, 100, 0), {yaw = PI / 2})
	place(TANK, 0, -50)
	var airfield := define(defs[FACTORY], {air = true})
	for row: Array in [
		[HOUSE, at(512, 0), ""], [HOUSE, at(0, -512.1), "OFF THE MAP"], [HOUSE, at(NAN, 0), "OFF THE MAP"],
		[HOUSE, at(0, 125), "UNEVEN GROUND"],
		[MINE, at(-99.5, 0), ""], [MINE, at(-99.3, 0), "REQUIRES METAL DEPOSIT"],
		[HOUSE, at(-95, 0), ""], [HOUSE, at(-95.1, 0), "DEPOSIT RESERVED"],
		[FACTORY, at(4, 109), ""], [FACTORY, at(4, 111), "APRON ON UNEVEN GROUND"], [airfield, at(4, 111), ""],
		[HOUSE, at(8, 0), ""], [HOUSE, at(7.9, 0), "OBSTRUCTION"], [HOUSE, at(0, -50), ""],
		[FACTORY, at(0, -22), ""], [FACTORY, at(0, -21.9), "APRON BLOCKED"], [FACTORY, at(9.9, -12), "APRON BLOCKED"],
		[HOUSE, at(122.01, 0), ""], [HOUSE, at(121.9, 0), "ON A FACTORY APRON"], [HOUSE, at(112, -9.9), "ON A FACTORY APRON"],
		[HOUSE, at(121, 9), ""], [HOUSE, at(100, 12), ""],
	]:
		same([sim.placement_problem(row[0], row[1]), sim.is_placement_clear(row[0], row[1])], [row[2], row[2] == ""], row)
	check(not sim.is_placement_clear(99, at(50, 50)))


func test_placement_sees_a_change_at_once() -> void:
	var id := place(TANK)
	var saved := sim.snapshot()
	for row: Array in [
		[put.bind(id, {def_id = HOUSE}), false], [sim.restore.bind(saved), true],
		[sim.setup.bind(defs.map(func(def): return def.merged(BUILDING, true)), {}), false], [sim.reset, true],
		[place.bind(HOUSE), false],
	]:
		same(sim.is_placement_clear(HOUSE, ZERO), not row[1])
		row[0].call()
		same(sim.is_placement_clear(HOUSE, ZERO), row[1], row[0])


## A site meets what reaches it, however large, and however far off its centre stands.
func test_a_site_meets_every_structure_that_reaches_it() -> void:
	place(FACTORY, 20, -20)
	place(HOUSE, 20, 25.9)
	put(place(FACTORY, 100, -100), {yaw = NAN}) # Its apron is anywhere that the grid's search meets it.
	var small := define(BUILDING, {radius = 3, footprint = 0})
	var large := define(BUILDING, {radius = 40, footprint = 0})
	var huge := define(BUILDING, {radius = 70, footprint = 0})
	var crane := define(defs[BUILDER], {builds = [small, huge]})
	var negative := define(BUILDING, {radius = -100, footprint = 0}) # Its search meets nothing.
	place(define(BUILDING, {radius = 25}), -200, 33)
	place(large, -200, -33)
	# An apron's far corner lies farther off than the factory's radius and the apron's depth together.
	var wide := define(defs[FACTORY], {radius = 10})
	put(place(wide, 200, 200), {yaw = atan2(22, 10)})
	var tiny := define(BUILDING, {radius = 0.5, footprint = 0})
	for row: Array in [
		[HOUSE, at(20, 3), ""], [HOUSE, at(20, 1.9), "ON A FACTORY APRON"], [HOUSE, at(23.9, 1.9), "ON A FACTORY APRON"],
		[FACTORY, at(20, 4), "APRON BLOCKED"], [FACTORY, at(20, 7.9), "APRON BLOCKED"],
		[HOUSE, at(140, -100), "ON A FACTORY APRON"],
		[small, Vector3(-200, 0, -1e-45), "OBSTRUCTION"], [small, at(-200, 1), "OBSTRUCTION"], [small, at(-156, -33), ""], [negative, at(-200, 1), ""],
		[tiny, at(224.4, 200), "ON A FACTORY APRON"],
	]:
		same(sim.placement_problem(row[0], row[1], 0), row[2], row)
	same(sim.build_now([place(crane, -200, 10)], small, at(-200, 1)), -1)
	# What was last in the way is asked about first, as the search would ask: an apron of no finite yaw only near.
	same([sim.is_placement_clear(HOUSE, at(140, -100), 0), sim.is_placement_clear(HOUSE, at(300, -100), 0)], [false, true])

	# A job beside a large site of its own kind joins it.
	var builder := place(crane, 60, 80)
	var site := site_of(huge, 60, 10)
	sim.build_queue = {builder: [[huge, at(60, 80)]]}
	run(1)
	same([sim.build_target[builder], sim.build_queue.has(builder)], [site, false])

	# A mobile building that has moved is in the way where it stands.
	var fortress := place(define(BUILDING, MOBILE, {speed = 300, acceleration = 2000}), 40, 184)
	sim.placement_problem(HOUSE, at(21, 185), 0)
	sim.order_move([fortress], at(20, 184))
	run(1)
	same([sim.pos[fortress].distance_to(at(20, 184)) < 8, sim.placement_problem(HOUSE, at(21, 185), 0)], [true, "OBSTRUCTION"])

	# The apron of a mobile factory that turns to face its work, between two rebuilds of the grids, turns with it.
	var rig := place(define(defs[FACTORY], MOBILE, {builds = [HOUSE], build_range = 30, footprint = 0}), 150, 260)
	var walker := place(BUILDER, -300, 300)
	sim.build_queue = {walker: [[HOUSE, at(300, -300)]]} # Whose look at its job makes the grids current.
	check(sim.order_build([rig], HOUSE, at(170, 260)) >= 0)
	run(1)
	same([is_equal_approx(sim.yaw[rig], PI / 2), sim.placement_problem(tiny, at(160, 266), 0), sim.placement_problem(tiny, at(156, 272), 0)],
		[true, "ON A FACTORY APRON", ""])

	# So is a building that takes a slot while the terrain script stamps it, before the grids list it anew.
	var gone := place(HOUSE, 60, 160)
	sim.placement_problem(HOUSE, at(20, 160), 0)
	sim.destroy(gone)
	var heard := []
	on_next_terrain_call(func(): heard.append(sim.placement_problem(HOUSE, at(20, 160), 0)))
	same([place(HOUSE, 22, 160), heard], [gone, ["OBSTRUCTION"]])


## A job joins the site of its own definition and team, however many sites of other kinds stand nearer.
func test_a_job_joins_only_a_site_of_its_own_kind() -> void:
	var huge := define(BUILDING, {radius = 70, footprint = 0})
	var small := define(BUILDING, {radius = 0.5, footprint = 0})
	var builder := place(define(defs[BUILDER], {builds = [huge]}), 60, 80)
	var own := site_of(huge, 60, 10)
	sim.spawn(huge, 1, at(60, 79), false)
	for i in 200:
		sim.spawn(small, 0, at(50 + i % 20, 78 - i / 20), false)
	sim.build_queue = {builder: [[huge, at(60, 80)]]}
	run(1)
	same([sim.build_target[builder], sim.build_queue.has(builder)], [own, false])


## What the rules find among every structure on the field, in the order of the coarse grid's cells.
func test_placement_answers_as_the_rules_do_over_every_structure() -> void:
	var kinds := _structures_of_every_reach()
	var dice := RandomNumberGenerator.new()
	dice.seed = 7
	for i in 300:
		var kind: int = kinds[[0, 0, 0, 1, 1, 3, 4, 5, 2][dice.randi() % 9]]
		put(place(kind, dice.randf_range(-160, 160), dice.randf_range(-160, 160)), {yaw = dice.randf_range(-7, 7)})
	run(1)
	var order := range(sim.slot_count())
	var cell := func(id: int) -> Vector2: return (Vector2(sim.pos[id].x, sim.pos[id].z) / 32.0).floor()
	order.sort_custom(func(a: int, b: int) -> bool: return [cell.call(a).x, cell.call(a).y, a] < [cell.call(b).x, cell.call(b).y, b])
	var differ := []
	# A negative radius makes the rules measure no distance: such a site meets what the coarse grid lists.
	var sites := kinds.filter(func(kind: int) -> bool: return sim._d_radius[kind] >= 0)
	for i in 3000:
		var kind: int = sites[dice.randi() % sites.size()]
		var where := at(dice.randf_range(-180, 180), dice.randf_range(-180, 180))
		var expected := _first_problem(kind, where, order)
		if [sim.placement_problem(kind, where), sim.is_placement_clear(kind, where)] != [expected, expected == ""]:
			differ.append([kind, where, expected])
	same(differ, [])


## Single writes and spawns between questions, with no tick to derive the grids anew: each search meets what
## stands now, and one that no finite circle holds only where the coarse grid lists it.
func test_placement_answers_as_the_rules_do_after_each_change_in_place() -> void:
	var kinds := _structures_of_every_reach() + [define(BUILDING, MOBILE, {radius = 1, footprint = 0}), TANK]
	var dice := RandomNumberGenerator.new()
	dice.seed = 11
	var somewhere := func() -> Vector3: return at(dice.randf_range(-160, 160), dice.randf_range(-160, 160))
	for i in 150:
		place(kinds[dice.randi() % kinds.size()], somewhere.call().x, somewhere.call().z)
	run(1)
	# Where the coarse grid lists each entity, and in which turn: as the last rebuild found them, then spawns.
	var listed := {}
	var cell := func(p: Vector3) -> Vector2: return (Vector2(p.x, p.z) / 32.0).floor()
	for id in sim.slot_count():
		listed[id] = [cell.call(sim.pos[id]), id]
	var changes := [
		func(id: int): sim.put("pos", id, somewhere.call()),
		func(id: int): sim.put("yaw", id, [dice.randf_range(-7, 7), NAN, INF][dice.randi() % 3]),
		func(id: int): sim.put("def_id", id, kinds[dice.randi() % kinds.size()]),
		func(id: int): sim.put("alive", id, 1 - sim.alive[id]),
		func(_id: int):
			var id := place(kinds[dice.randi() % kinds.size()], somewhere.call().x, somewhere.call().z)
			listed[id] = [cell.call(sim.pos[id]), 10000 + id],
	]
	var differ := []
	for i in 600:
		changes[dice.randi() % changes.size()].call(dice.randi() % sim.slot_count())
		var order := listed.keys()
		order.sort_custom(func(a: int, b: int) -> bool:
			return [listed[a][0].x, listed[a][0].y, listed[a][1]] < [listed[b][0].x, listed[b][0].y, listed[b][1]])
		for j in 4:
			var kind: int = kinds.slice(0, 7).filter(func(k: int) -> bool: return sim._d_radius[k] >= 0)[dice.randi() % 6]
			var where := at(dice.randf_range(-180, 180), dice.randf_range(-180, 180))
			# A structure of no finite reach is met only in the block of cells that the grid's own search visits.
			var block := ceili((sim._d_radius[kind] + 28) / 32.0)
			var met := order.filter(func(id: int) -> bool:
				var def: int = sim.def_id[id]
				var finite := sim._d_radius[def] >= 0 and (sim._d_kind[def] != KIND_FACTORY or is_finite(sim.yaw[id]))
				var off: Vector2 = (listed[id][0] - cell.call(where)).abs()
				return finite or maxf(off.x, off.y) <= block)
			var expected := _first_problem(kind, where, met)
			if [sim.placement_problem(kind, where), sim.is_placement_clear(kind, where)] != [expected, expected == ""]:
				differ.append([i, kind, where, expected])
	same(differ, [])


## On a field without deposits: structures small, large and of negative radius, and factories with aprons.
func _structures_of_every_reach() -> Array:
	ground.deposits = []
	return [
		define(BUILDING, {radius = 0.5, footprint = 0}), define(BUILDING, {radius = 3, footprint = 0}),
		define(BUILDING, {radius = 45, footprint = 0}), define(BUILDING, {radius = -2, footprint = 0}),
		define(defs[FACTORY], {radius = 2, footprint = 0}), define(defs[FACTORY], {radius = 9, footprint = 0}),
	]


## The neighbour rules, applied to every structure in turn.
func _first_problem(kind: int, where: Vector3, order: Array) -> String:
	var radius: float = sim._d_radius[kind]
	var has_apron := func(def: int) -> bool: return sim._d_kind[def] == KIND_FACTORY
	var apron_hits := func(size: float, centre: Vector3, point: Vector3, yaw: float, reach: float) -> bool:
		var offset := point - centre
		var forward := sin(yaw) * offset.x + cos(yaw) * offset.z
		var lateral := cos(yaw) * offset.x - sin(yaw) * offset.z
		var ends := maxf(absf(forward - (size + 6)) - 6, 0)
		var sides := maxf(absf(lateral) - size, 0)
		return reach * reach > ends * ends + sides * sides
	for other: int in order:
		var def: int = sim.def_id[other]
		var other_radius: float = sim._d_radius[def]
		if not sim.is_alive(other) or not sim._d_is_building[def]:
			continue
		if where.distance_squared_to(sim.pos[other]) < (radius + other_radius) ** 2:
			return "OBSTRUCTION"
		if has_apron.call(kind) and apron_hits.call(radius, where, sim.pos[other], 0.0, other_radius):
			return "APRON BLOCKED"
		if has_apron.call(def) and apron_hits.call(other_radius, sim.pos[other], where, sim.yaw[other], radius):
			return "ON A FACTORY APRON"
	return ""


func test_what_an_upgrade_replaces() -> void:
	var factory := place(FACTORY)
	var mine := place(MINE, -100, 0)
	site_of(FACTORY, 60, 0)
	var two_tiers_up := define(defs[BIG_FACTORY], {tier = 3})
	var airfield := define(defs[BIG_FACTORY], {air = true})
	for row: Array in [
		[BIG_FACTORY, at(0.39, 0), 0, factory], [BIG_FACTORY, at(0.5, 0), 0, -1], [BIG_FACTORY, ZERO, 1, -1],
		[BIG_FACTORY, ZERO, -1, -1], [BIG_FACTORY, at(60, 0), 0, -1], [FACTORY, ZERO, 0, -1], [two_tiers_up, ZERO, 0, -1],
		[airfield, ZERO, 0, -1], [BIG_MINE, at(-99, 0), 0, mine], [BIG_MINE, at(-98.9, 0), 0, -1], [MINE, at(-100, 0), 0, -1],
	]:
		same(sim.upgrade_target(row[0], row[1], row[2]), row[3], row)
	same([sim.placement_problem(BIG_FACTORY, ZERO), sim.placement_problem(BIG_FACTORY, ZERO, 0)], ["OBSTRUCTION", ""])


## The terrain script that stamps a new building finds it whole, even in a slot that a finished unit held.
func test_the_stamp_of_a_new_building_finds_it_whole() -> void:
	var unit := place(TANK, -100, 0)
	sim.destroy(unit)
	var heard := []
	on_next_terrain_call(func() -> void:
		heard.append([sim.upgrade_target(BIG_MINE, at(-100, 0), 0), sim.progress[unit], sim.health[unit], sim.build_started[unit]]))
	same([sim.spawn(MINE, 0, at(-100, 0), false), heard], [unit, [[-1, 0.0, 1.0, 0]]])


func test_a_new_footprint_evicts_ground_units() -> void:
	var plane := define(MOBILE, {air = true})
	var rows := [
		[TANK, at(1, 0.5), at(5.5, 0.5)], [TANK, ZERO, at(0, 5.5)], [TANK, at(-2, 2), at(-5.5, 2)], [TANK, at(1, -3), at(1, -5.5)],
		[TANK, at(5, 0), at(5, 0)], [plane, at(1, 1), at(1, 1)], [BANK, at(1, 1), at(1, 1)],
	]
	var ids := rows.map(func(row): return sim.spawn(row[0], 1, row[1]))
	put(ids[0], {hold = 1})
	put(ids[1], {hold = 1, order_pos = at(50, 0)})
	site_of(HOUSE, 0, 0)
	for i in rows.size():
		expect(ids[i], {pos = rows[i][2], prev_pos = rows[i][1]})
	same(ids.slice(0, 3).map(func(id): return sim.order_pos[id]), [at(5.5, 0.5), at(50, 0), at(-2, 2)])

	var on_overhang := place(TANK, 103.5, 1)
	place(define(BUILDING, {radius = 2.1}), 100, 0)
	expect(on_overhang, {pos = at(106, 2)}, "on to the nearest open cell")


func test_build_orders_start_walk_or_are_refused() -> void:
	var builders := [place(BUILDER, 0, 12), place(BUILDER, 9, 12), place(BUILDER, 0, 90)]
	var saved := sim.snapshot()
	same([sim.order_build([0], HOUSE, ZERO), sim.order_build(builders, TANK, ZERO), sim.order_build(builders, MINE, ZERO)], [-1, -1, -1])
	same([sim.build_now(builders, MINE, ZERO), sim.snapshot()], [-1, saved])

	var site := sim.order_build(builders, HOUSE, at(1, 1))
	for id: int in builders:
		expect(id, {build_target = site, state = BUILD, order_pos = ZERO}, "the first starts it and the others join")
	same([sim.entity_count, sim.build_queue], [5, {}])

	same(sim.order_build(builders.slice(0, 2), HOUSE, at(80, 0), true), 8192)
	expect(builders[0], {build_target = site})
	same(sim.order_build([builders[1]], HOUSE, at(60, 0)), 8192)
	expect(builders[1], {build_target = -1, state = MOVE, order_pos = at(60, 0)})
	sim.order_build([builders[1]], HOUSE, at(80, 0), true)
	same([sim.planned_jobs(0), sim.planned_jobs(1)], [[[HOUSE, at(80, 0)], [HOUSE, at(60, 0)]], []])
	terrain.calls.clear()
	run(3)
	same(terrain.calls, [], "a builder on its way needs no new route")

	site = sim.build_now(builders, HOUSE, at(200, 0))
	same([sim.build_queue, sim.build_target[builders[2]], sim.pos[site]], [{}, site, at(200, 0)])


func test_lines_are_shared_or_dealt() -> void:
	var builders := [place(BUILDER), place(BUILDER, 5)]
	var points := [100, 120, 600, 160, 180].map(func(x): return at(x, 0))
	var shared := [[100.0, 120.0, 160.0, 180.0], [100.0, 120.0, 160.0, 180.0]]
	var dealt := [[100.0, 180.0], [120.0, 160.0]]
	for row: Array in [[0, true, shared], [1, false, dealt], [-1, false, shared], [-1, true, dealt]]:
		sim.builders_split = row[1]
		same([sim.order_build_line(builders, HOUSE, points, false, row[0]), builders.map(plans_of)], [4, row[2]], row)
	sim.order_build_line(builders, HOUSE, [at(40, 0), "junk"], true)
	same([plans_of(builders[0]), sim.order_build_line([0], HOUSE, points, false)], [[100.0, 180.0, 40.0], 0])


func test_impossible_jobs_are_dropped() -> void:
	var builder := place(BUILDER)
	place(HOUSE, 100, 0)
	sim.build_queue = {builder: ["junk", [99, ZERO], [HOUSE, at(100, 0)], [HOUSE, at(200, 0)], [HOUSE, at(0, 12)]], 50: [], "x": 1}
	run(1)
	same([sim.build_queue.keys(), plans_of(builder)], [[builder], [200.0, 0.0]])
	put(builder, {state = IDLE})
	run(1)
	same([sim.build_queue, sim.pos[sim.build_target[builder]]], [{}, at(0, 12)], "it stopped short, and gave that one up")

	sim.build_queue[builder] = [[99, ZERO]]
	sim.build_queue[builder].make_read_only()
	sim.destroy(sim.build_target[builder])
	run(1)


func test_a_queued_job_may_release_what_a_script_stored_in_its_place() -> void:
	var builder := place(BUILDER)
	var tripwire := Tripwire.new()
	tripwire.on_release = put.bind(builder, {team = 1})
	sim.build_queue = {builder: tripwire}
	tripwire = null
	sim.order_build([builder], HOUSE, at(100, 0), true)
	same([sim.build_queue[builder], sim.team[builder]], [[[HOUSE, at(100, 0)]], 1])


func test_a_builder_finds_out_anew_what_script_code_has_changed_at_a_site() -> void:
	var here := at(100, 0)
	var there := at(200, 0)
	var arrived := place(BUILDER, 100, 60)
	var walker := place(BUILDER, 150, 60)
	put(arrived, {order_pos = here})
	var plans := [[HOUSE, here], [HOUSE, there]]
	sim.build_queue = {arrived: plans.duplicate(), walker: plans.duplicate()}
	# While the first builder sets out for the second site, the ground under the first becomes uneven.
	on_next_terrain_call(Ground.block.bind(ground, Vector2i(76, 64)))
	run(1)
	same([plans_of(arrived), plans_of(walker), sim.order_pos[walker]], [[200.0], [200.0], there])


func test_a_builder_finds_out_anew_what_a_profiler_lap_or_a_release_has_changed_at_a_site() -> void:
	for row in ["profiler", "release"]:
		var z := -200.0 if row == "release" else 0.0
		var here := at(100, z)
		var there := at(200, z)
		var tile := Vector2i(76, 64 + int(z) / 8)
		Ground.block(ground, tile)
		# The finisher's site is complete, so it takes up its queue in the economy phase, where it finds the
		# ground under the first job uneven and goes on walking to the second.
		var finisher := place(BUILDER, -100, z + 70)
		put(finisher, {build_target = place(HOUSE, -100, z + 60), state = MOVE, order_pos = there})
		var starter := place(BUILDER, 100, z + 12)
		var record: Variant = null
		if row == "release":
			record = Tripwire.new()
			record.on_release = Ground.block.bind(ground, tile, 0)
		sim.build_queue[finisher] = [[HOUSE, here], record, [HOUSE, there]]
		sim.build_queue[starter] = [[HOUSE, here]]
		record = null
		sim.set_profiler(row == "profiler", func() -> void: pass, func(lap: String) -> void:
			if lap == "sim/economy":
				Ground.block(ground, tile, 0))
		run(1)
		var site := sim.build_target[starter]
		same([plans_of(finisher), site >= 0 and sim.pos[site] == here, sim.build_queue.has(starter)], [[200.0], true, false], row)


func test_a_builder_finds_out_anew_what_the_release_of_dropped_or_replaced_plans_has_changed() -> void:
	# A builder on its way to a site finds it clear, and then a release blocks the ground there before a
	# builder in range takes the same job up.
	for row in ["dead builder's plans", "replaced plans"]:
		var z := 100.0 * ["dead builder's plans", "replaced plans"].find(row) - 200
		var here := at(100, z)
		var walker := place(BUILDER, 100, z + 80)
		put(walker, {state = MOVE, order_pos = here})
		var starter := place(BUILDER, 100, z + 12)
		var record := Tripwire.new()
		record.on_release = Ground.block.bind(ground, Vector2i(76, 64 + int(z) / 8))
		signals.clear()
		match row:
			"dead builder's plans":
				var dead := place(BUILDER, 0, z)
				sim.destroy(dead)
				sim.build_queue = {walker: [[HOUSE, here]], dead: [record], starter: [[HOUSE, here]]}
				record = null
				run(1)
			"replaced plans":
				sim.build_queue = {starter: [record]}
				record = null
				same(sim.order_build([walker, starter], HOUSE, here), 8192)
		same([signals.filter(func(s): return s[0] == "construction_started"), sim.build_queue.has(starter)], [[], false], row)


func test_script_code_that_a_release_runs_ends_what_it_takes_away() -> void:
	# A dropped job lets go of the builder's last reference to a record, whose script destroys the builder.
	var builder := place(BUILDER)
	var record := Tripwire.new()
	record.on_release = sim.destroy.bind(builder)
	sim.build_queue[builder] = [record, [HOUSE, at(100, 0)]]
	record = null
	terrain.calls.clear()
	run(1)
	same([sim.is_alive(builder), sim.order_pos[builder], terrain.calls], [false, ZERO, []], "the dead builder walks nowhere")

	# Plans kept for a free slot let go of one whose script resets the match, which ends the spawn.
	var slot := place(BUILDER)
	sim.destroy(slot)
	var plan := Tripwire.new()
	plan.on_release = sim.reset
	sim.build_queue[slot] = [plan]
	plan = null
	same([sim.spawn(TANK, 0, ZERO, true), sim.entity_count, sim.alive.count(1)], [-1, 0, 0], "the reset match stays empty")

	# One that restores a match ends the spawn before the restored match loses its references to the slot.
	var victim := place(TANK)
	var hunter := place(TANK, 20, 0, 1)
	put(hunter, {attack_target = victim, forced_target = victim})
	var hunted := sim.snapshot()
	sim.destroy(victim)
	plan = Tripwire.new()
	plan.on_release = sim.restore.bind(hunted)
	sim.build_queue[victim] = [plan]
	plan = null
	same(sim.spawn(TANK, 0, ZERO, true), -1)
	same([sim.attack_target[hunter], sim.forced_target[hunter], sim.entity_count], [victim, victim, 2], "the restored match")


## Restores these bytes when it is let go of.
func restoring(bytes: PackedByteArray) -> Tripwire:
	var tripwire := Tripwire.new()
	tripwire.on_release = sim.restore.bind(bytes)
	return tripwire


func test_a_change_that_lets_go_of_a_script_value_ends_when_its_script_renews_the_match() -> void:
	# Each row stores a value whose release ends the match in the middle of a change, and gives what it
	# found and what the renewed match holds.
	var armed := define(MOBILE, GUN)
	var flier := define(MOBILE, GUN, {air = true})
	var afford := func() -> void:
		place(BANK, -400, -400)
		sim.get_economy(0).metal = 5000
		sim.get_economy(0).energy = 5000
	var rows := {
		destroy = func() -> Array:
			var unit := place(TANK, 50, 50)
			var saved := sim.snapshot()
			sim.rally_point[unit] = restoring(saved)
			sim.destroy(unit)
			return [[sim.is_alive(unit), unit in sim._free_slots], [true, false]],
		death_vision = func() -> Array:
			var unit := place(TANK, 60, 50)
			var first := Tripwire.new()
			first.on_release = sim.reset
			sim._death_vision = [[0, ZERO, 1.0, 99999, first]] + range(8191).map(func(_i): return [0, ZERO, 1.0, 99999])
			first = null
			sim.destroy(unit)
			return [[sim.entity_count, sim._free_slots], [0, PackedInt32Array()]],
		wrecks = func() -> Array:
			var site := sim.snap_to_grid(HOUSE, at(-200, 0))
			var kept := [2, HOUSE, site, 4.0, 9.0]
			sim.structure_wrecks = [kept]
			var saved := sim.snapshot()
			sim.structure_wrecks = [[1, HOUSE, site, 4.0, 9.0, restoring(saved)], kept]
			signals.clear()
			sim.build_now([place(BUILDER, -200, 12)], HOUSE, site)
			return [[sim.structure_wrecks, signals.filter(func(s): return s[0] == "wreck_cleared")], [[kept], [["wreck_cleared", 1]]]],
		clear_queue = func() -> Array:
			var factory := place(FACTORY, 100, -300)
			sim.production_queue[factory] = [TANK]
			sim.production_repeat[factory] = true
			var saved := sim.snapshot()
			sim.production_queue[factory] = [restoring(saved)]
			sim.clear_queue(factory)
			return [[sim.production_queue, sim.production_repeat], [{factory: [TANK]}, {factory: true}]],
		cancel_queued = func() -> Array:
			var factory := place(FACTORY, 100, -300)
			sim.production_queue[factory] = [TANK]
			var saved := sim.snapshot()
			sim.production_queue[factory] = [restoring(saved)]
			sim.cancel_queued(factory, 0)
			return [sim.production_queue, {factory: [TANK]}],
		upgrade = func() -> Array:
			afford.call()
			var old := place(FACTORY, 300, 0)
			sim.rally_point[old] = at(300, 40)
			var saved := sim.snapshot()
			var site := site_of(BIG_FACTORY, 300, 0, {upgrades = old, progress = 0.999, build_started = 1})
			sim.rally_point[site] = restoring(saved)
			put(place(BUILDER, 300, 12), {build_target = site, state = BUILD})
			run(1)
			return [sim.is_alive(old), true],
		hand_over = func() -> Array:
			afford.call()
			var old := place(FACTORY, 400, 0)
			var unit := site_of(TANK, 400, 0)
			put(old, {build_target = unit})
			sim.rally_point[old] = at(400, 40)
			sim.production_queue[old] = [TANK]
			sim.production_repeat[old] = true
			var site := site_of(BIG_FACTORY, 400, 0, {upgrades = old, progress = 0.999, build_started = 1})
			put(place(BUILDER, 400, 12), {build_target = site, state = BUILD})
			var saved := sim.snapshot()
			sim.rally_point[site] = restoring(saved)
			run(1)
			return [[sim.is_alive(old), sim.build_target[old], sim.production_queue, sim.production_repeat], [true, unit, {old: [TANK]}, {old: true}]],
		produced = func() -> Array:
			afford.call()
			var factory := place(FACTORY, 200, 300)
			var unit := site_of(TANK, 200, 300, {progress = 0.999, build_started = 1})
			put(factory, {build_target = unit})
			var saved := sim.snapshot()
			sim.rolling_out[unit] = restoring(saved)
			run(1)
			return [sim.state[unit], IDLE],
		announced = func() -> Array:
			afford.call()
			var factory := place(FACTORY, 200, 300)
			var unit := site_of(TANK, 200, 300, {progress = 0.999, build_started = 1})
			put(factory, {build_target = unit})
			sim.paths[unit] = restoring(sim.snapshot())
			signals.clear()
			run(1)
			return [signals.filter(func(s): return s[0] == "unit_produced"), []],
		taken_job = func() -> Array:
			var helper := place(BUILDER, 0, -250)
			var site := site_of(HOUSE, 0, -240)
			var saved := sim.snapshot()
			var job := [HOUSE, sim.pos[site], restoring(saved)]
			sim.build_queue[helper] = [job]
			job = []
			run(1)
			return [sim.build_target[helper], -1],
		# An assist, a move and a build_now let go of their units' plans first. Once the first unit's release has
		# restored a match, the order reaches no entity of it.
		assist = func() -> Array:
			var helpers := [place(BUILDER, 0, -300), place(BUILDER, 5, -300)]
			var target := place(HOUSE, 20, -300)
			put(target, {health = 10})
			sim.build_queue[helpers[1]] = [[HOUSE, at(100, 100)]]
			var saved := sim.snapshot()
			sim.build_queue[helpers[0]] = [restoring(saved)]
			sim.apply_command(["assist", PackedInt32Array(helpers), target], 0)
			return [[sim.build_target[helpers[0]], sim.build_queue], [-1, bytes_to_var(saved).build_queue]],
		move = func() -> Array:
			var units := [place(BUILDER, 0, 100), place(BUILDER, 10, 100)]
			sim.build_queue[units[1]] = [[HOUSE, at(200, 200)]]
			put(units[1], {forced_target = units[0]})
			var saved := sim.snapshot()
			sim.build_queue[units[0]] = [restoring(saved)]
			sim.order_move(units, at(50, 100))
			return [[sim.build_queue, sim.forced_target[units[1]], sim.state[units[0]]], [bytes_to_var(saved).build_queue, units[0], IDLE]],
		build_now = func() -> Array:
			var builder := place(BUILDER, 0, -488)
			var saved := sim.snapshot()
			sim.build_queue[builder] = [restoring(saved)]
			return [[sim.build_now([builder], HOUSE, at(0, -500)), sim.entity_count], [-1, bytes_to_var(saved).entity_count]],
		path = func() -> Array:
			var unit := place(TANK, 0, 300)
			put(unit, {path_index = 3})
			var saved := sim.snapshot()
			sim.paths[unit] = restoring(saved)
			sim.order_move([unit], at(50, 300))
			return [sim.path_index[unit], 3],
		departure = func() -> Array:
			var leader := place(TANK, 0, 350)
			var unit := place(TANK, 5, 350)
			var saved := sim.snapshot()
			sim.rolling_out[unit] = restoring(saved)
			sim.order_move([leader, unit], at(50, 350))
			return [[sim.paths, sim.state[unit]], [{}, IDLE]],
		attack = func() -> Array:
			var attacker := place(armed, 0, -400)
			var victim := place(TANK, 30, -400, 1)
			var saved := sim.snapshot()
			sim.build_queue[attacker] = [restoring(saved)]
			sim.order_attack([attacker], victim)
			return [sim.forced_target[attacker], -1],
		air_attack = func() -> Array:
			var attacker := place(flier, 0, -500)
			var victim := place(TANK, 30, -500, 1)
			var saved := sim.snapshot()
			sim.paths[attacker] = restoring(saved)
			sim.order_attack([attacker], victim)
			return [sim.order_pos[attacker], at(0, -500)],
		fog = func() -> Array:
			sim._prepare_vision()
			var saved := sim.snapshot()
			sim._death_vision = [[0, ZERO, 50.0, 0, restoring(saved)]]
			sim._update_vision()
			var fog: Dictionary = bytes_to_var(saved)
			return [[sim.visibility, sim.vision_version], [fog.visibility, fog.vision_version + 1]],
		prepared_fog = func() -> Array:
			var saved := sim.snapshot()
			sim.visibility = [restoring(saved)]
			sim._prepare_vision()
			return [sim.visibility, bytes_to_var(saved).visibility],
		radar = func() -> Array:
			var saved := sim.snapshot()
			sim.radar_seen = [restoring(saved), PackedByteArray()]
			run(1)
			return [sim.radar_seen, bytes_to_var(saved).radar_seen],
		reset = func() -> Array:
			place(TANK, 0, 70)
			var saved := sim.snapshot()
			sim.paths[0] = restoring(saved)
			sim.reset()
			return [[sim.entity_count, sim._high_water], [sim.alive.count(1), bytes_to_var(saved)._high_water]],
		restore = func() -> Array:
			place(TANK, 0, 80)
			var renewal := Tripwire.new()
			renewal.on_release = sim.reset
			sim.paths[0] = renewal
			renewal = null
			sim.restore(sim.snapshot())
			return [[sim.entity_count, sim.alive.count(1)], [0, 0]],
		terrain_link = func() -> Array:
			var fickle := Tripwire.new()
			fickle.on_release = func(): sim.terrain_object = terrain
			sim.terrain_object = fickle
			fickle = null
			sim.terrain_object = null
			Ground.raise(ground, Rect2i(64, 64, 1, 1), 3.0)
			var unit := place(TANK, 4, 4)
			return [sim.pos[unit].y, 3.0],
	}
	for row: String in rows:
		var found: Array = rows[row].call()
		same(found[0], found[1], row)
		sim.reset()


## A script that replaces a value which only one of the simulation's Dictionaries held lets go of it while the
## engine is still assigning over it, and no copy of it can be had until then. Script code that the release
## runs finds that entry passed over: it is not read, written or saved, and an order leaves that builder be.
func test_script_code_that_runs_while_a_script_replaces_an_entry_passes_over_it() -> void:
	var builder := place(BUILDER, -200, 0)
	var other := place(BUILDER, 200, 0)
	var factory := place(FACTORY, 0, -100)
	var site := site_of(HOUSE, -200, 12)
	var replacing := func(entries: Dictionary, key: int, old: Array, release: Callable) -> Array:
		var found := []
		var wire := Tripwire.new()
		wire.on_release = func(): found.append(release.call())
		entries[key] = old + [wire]
		wire = null
		run(1)
		entries[key] = []
		return found
	var plans := func(ask: Callable) -> Callable:
		return func() -> Array:
			sim.build_queue[other] = [[HOUSE, at(100, 0)]]
			var found: Array = replacing.call(sim.build_queue, builder, [[HOUSE, at(20, 0)]], ask)
			return found + [sim.build_queue[builder], plans_of(other)]
	for row: Array in [
		["queued order", plans.call(sim.order_build.bind([builder, other], HOUSE, at(52, 0), true)), [8192, [], [100.0, 52.0]]],
		["plain order", plans.call(func():
			put(builder, {build_target = site})
			return [sim.order_build([builder, other], HOUSE, at(152, 0)), sim.build_target[builder]]), [[8192, site], [], [152.0]]],
		["line of what it reads", plans.call(func(): return sim.order_build_line([other], HOUSE, sim.build_queue[builder], true)), [0, [], [100.0]]],
		["tick", plans.call(run.bind(1)), [null, [], [100.0]]],
		["planned jobs", plans.call(func(): return sim.planned_jobs(0).map(func(job): return job[1].x)), [[100.0], [], [100.0]]],
		["snapshot", plans.call(func(): return bytes_to_var(sim.snapshot()).build_queue.keys()), [[other], [], [100.0]]],
		["death", plans.call(func():
			sim.destroy(builder)
			run(1)
			return sim.build_queue.has(builder)), [true, [], [100.0]]],
		["production", func() -> Array:
			var found: Array = replacing.call(sim.production_queue, factory, [TANK], sim.queue_unit.bind(factory, SCOUT))
			return found + [sim.production_queue], [null, {factory: []}]],
		# Last, as it ends the match.
		["reset", plans.call(func(): sim.reset(); return sim.build_queue.keys()), [[builder], [], []]],
	]:
		same(row[1].call(), row[2], row[0])
		# The engine's own, each time that the entry is read.
		var errors := take(heard)
		var engine_errors := func(error: String) -> bool: return error.contains("!success") or error.contains("\"_fp\" is null")
		check(not errors.is_empty() and errors[0].contains("!success") and errors.all(engine_errors), [row[0], errors])
		sim.build_queue.clear()
		put(builder, {build_target = -1})


## What a script assigns over may be a Dictionary as well as an Array, and where the rules read a flag too.
## Whatever the release calls finds that entry passed over, and the entry ends up holding what was assigned.
func test_script_code_finds_an_entry_passed_over_whatever_a_script_assigns_over() -> void:
	# What holds the wire, and what the engine logs each time that the entry is read meanwhile.
	for kind: Array in [[func(wire: Tripwire) -> Array: return [wire], "!success"], [func(wire: Tripwire) -> Dictionary: return {w = wire}, "\"_p\" is null"]]:
		var hold: Callable = kind[0]
		var factory := place(FACTORY, 0, -100)
		var builder := place(BUILDER, -200, 0)
		var old := place(FACTORY, 200, 0)
		var replacing := func(entries: Dictionary, key: int, value: Variant, release: Callable) -> Variant:
			var found := []
			var wire := Tripwire.new()
			wire.on_release = func(): found.append(release.call())
			entries[key] = hold.call(wire)
			wire = null
			entries[key] = value
			same(entries[key], value, "what the script assigned")
			return found[0]
		# Each gives what it found, and what it should have found.
		for row: Array in [
			["turning repeat on", func() -> Array:
				put(factory, {build_target = site_of(TANK, 0, -100)})
				replacing.call(sim.production_repeat, factory, true, sim.set_production_repeat.bind(factory, true))
				return [sim.production_queue, {}]],
			["a unit started", func() -> Array:
				put(factory, {build_target = -1})
				sim.production_queue[factory] = [TANK, SCOUT]
				replacing.call(sim.production_repeat, factory, true, run.bind(1))
				return [sim.production_queue[factory], [SCOUT]]],
			["an upgrade", func() -> Array:
				place(BANK, -400, -400)
				sim.get_economy(0).metal = 5000
				sim.get_economy(0).energy = 5000
				var site := site_of(BIG_FACTORY, 200, 0, {upgrades = old, progress = 0.999, build_started = 1})
				put(place(BUILDER, 200, 12), {build_target = site, state = BUILD})
				replacing.call(sim.production_repeat, old, true, run.bind(1))
				return [[sim.is_alive(old), sim.is_complete(site), sim.production_repeat.has(site)], [false, true, false]]],
			["an order", func() -> Array:
				var result: Variant = replacing.call(sim.build_queue, builder, [], sim.order_build.bind([builder], HOUSE, at(-150, 0), true))
				return [[result, sim.build_queue], [8192, {builder: []}]]],
			["a tick", func() -> Array:
				replacing.call(sim.build_queue, builder, [[HOUSE, at(-150, 0)]], run.bind(1))
				return [sim.build_target[builder], -1]],
			["a queued unit", func() -> Array:
				replacing.call(sim.production_queue, factory, [TANK], sim.queue_unit.bind(factory, SCOUT))
				return [sim.production_queue[factory], [TANK]]],
			# Last, as it ends the match.
			["a reset", func() -> Array:
				replacing.call(sim.production_queue, factory, [TANK], sim.reset)
				return [[sim.entity_count, sim.production_queue], [0, {factory: [TANK]}]]],
		]:
			var found: Array = row[1].call()
			same(found[0], found[1], [row[0], hold.call(null)])
			var errors := take(heard)
			check(not errors.is_empty() and errors.all(func(error: String) -> bool: return error.contains(kind[1])), [row[0], errors])
		sim.reset()


func test_a_handler_may_replace_the_plans_being_worked() -> void:
	var builder := place(BUILDER)
	sim.construction_started.connect(func(_id): sim.order_build([builder], HOUSE, at(100, 0)), CONNECT_ONE_SHOT)
	sim.order_build([builder], HOUSE, at(0, 12))
	same(plans_of(builder), [100.0])
	sim.construction_started.connect(sim.destroy)
	same([sim.build_now([builder], HOUSE, at(0, -20)), sim.build_target[builder]], [-1, 2])


func test_a_reused_slot_leaves_the_departures_that_script_code_adds_while_it_drops_them() -> void:
	var victim := place(TANK)
	# Each departure that is let go stores another, as long as the test lets it. A reuse that dropped these too
	# would be held for ever by a script that always stores one more. It looks for eight one by one, and then
	# reads the list once.
	var stored := [0]
	var store := func(again: Callable) -> void:
		if stored[0] < 1000:
			stored[0] += 1
			var departure := Tripwire.new()
			departure.on_release = again.bind(again)
			sim.rolling_out[departure] = victim
	store.call(store)
	sim.destroy(victim)
	same(place(TANK), victim)
	var during_the_reuse: int = stored[0]
	stored[0] = 1000
	same([during_the_reuse, sim.rolling_out.size()], [10, 1])


func test_factory_queues() -> void:
	var factory := place(FACTORY)
	var unfinished := site_of(FACTORY, 60, 0)
	for definition: int in [TANK, HEAVY, 99, SCOUT, SCOUT]:
		sim.queue_unit(factory, definition)
		sim.queue_unit(unfinished, definition)
	for index: int in [3, -1, 2]:
		sim.cancel_queued(factory, index)
	same(sim.production_queue, {factory: [TANK, SCOUT]})

	sim._apply_factories()
	for i in 2:
		sim.set_production_repeat(factory, true)
		sim.set_production_repeat(0, true)
	same([sim.production_queue[factory], sim.production_repeat], [[SCOUT, TANK], {factory: true}])
	var made := []
	sim.unit_produced.connect(func(unit, _factory): made.append(sim.def_id[unit]))
	run_until(func(): return made.size() == 4)
	sim.clear_queue(factory)
	run(30)
	same([made, sim.production_queue, sim.production_repeat], [[TANK, SCOUT, TANK, SCOUT, TANK], {}, {}])

	sim.queue_unit(factory, TANK)
	sim.cancel_queued(factory, 0)
	for enabled in [true, false]:
		sim.set_production_repeat(factory, enabled)
	same([sim.production_queue, sim.production_repeat], [{}, {}])


func test_a_unit_rolls_out_through_the_exit() -> void:
	var factory := place(FACTORY, 2, 2)
	put(factory, {yaw = PI / 2})
	var exit := at(12, 2)
	near([sim._factory_bay(factory), sim.factory_exit(factory), sim._factory_exit(factory), sim.rally_of(factory)], [at(3.4, 2), exit, exit, exit])
	sim.rally_point[factory] = at(40, 30)
	sim.queue_unit(factory, TANK)
	signals.clear()
	run(1)
	var unit := sim.build_target[factory]
	expect(unit, {pos = at(3.4, 2), yaw = PI / 2, progress = 0.0})
	run_until(sim.is_complete.bind(unit))
	same(signals, [["construction_started", unit], ["entity_completed", unit], ["unit_produced", unit, factory]])
	near([sim.paths[unit], sim.rolling_out], [PackedVector3Array([exit, at(40, 30)]), {unit: factory}])

	sim.order_move([unit], at(40, -30))
	near([sim.paths[unit], terrain.calls[-1][1]], [PackedVector3Array([exit, at(40, -30)]), exit])
	run_until(func(): return not ground.is_built_over(sim.pos[unit]))
	same(sim.rolling_out, {})


func test_production_waits_for_a_slot_and_survives_handlers() -> void:
	var factory := place(FACTORY)
	sim.production_queue = {factory: ["junk", TANK, SCOUT], 50: [TANK]}
	sim._apply_factories()
	sim._free_slots = [-1]
	sim._apply_factories()
	expect_message("entity limit")
	same(sim.production_queue, {factory: [TANK, SCOUT]})
	sim.construction_started.connect(func(_id): sim.cancel_queued(factory, 0))
	sim._apply_factories()
	same([sim.production_queue[factory], sim.def_id[sim.build_target[factory]]], [[SCOUT], TANK])


func test_a_full_table_is_reported_once_until_a_slot_comes_free() -> void:
	var factories := [place(FACTORY), place(FACTORY, 40, 0)]
	var spare := place(TANK, 0, 40)
	for factory: int in factories:
		sim.production_queue[factory] = [TANK, TANK]
	sim._high_water = 8192
	run(5)
	expect_message("Sim: entity limit reached, spawn ignored.")
	sim.destroy(spare)
	run(5)
	same(factories.map(func(factory): return sim.production_queue[factory].size()), [1, 2], "one took the slot")
	expect_message("entity limit")
	for renewal: Callable in [func(): sim.restore(sim.snapshot()), sim.reset]:
		renewal.call()
		sim._high_water = 8192
		for i in 3:
			sim.spawn(TANK, 0, ZERO, true)
		expect_message("entity limit")


func test_in_a_full_table_a_builder_in_range_drops_its_job_and_the_wrecks_under_it() -> void:
	var builder := place(BUILDER, 0, 12)
	var far := [2, HOUSE, at(200, 0), 4.0, 9.0]
	sim.structure_wrecks = [[1, HOUSE, ZERO, 4.0, 9.0], far]
	sim._high_water = 8192
	signals.clear()
	same(sim.order_build_line([builder], HOUSE, [ZERO, at(100, 0)], false, 0), 2)
	expect_message("entity limit")
	same([signals, sim.structure_wrecks, sim.build_queue[builder], sim.order_pos[builder]], [[["wreck_cleared", 1]], [far], [[HOUSE, at(100, 0)]], at(100, 0)], "and walks to the next")


## A copy of a column that a script has read shares its storage until the rules look their columns up again,
## which they do only where script code may have run.
func test_in_a_full_table_a_crowd_that_runs_no_script_code_looks_nothing_up_again() -> void:
	var crowd := range(3).map(func(i): return place(BUILDER, 2 * i, 12))
	sim.structure_wrecks = [[2, HOUSE, at(300, 0), 4.0, 9.0]]
	for id: int in crowd:
		put(id, {build_target = 5})
	sim._high_water = 8192
	var seen := sim.build_target
	same(sim.order_build(crowd, HOUSE, ZERO, false), 8192)
	expect_message("entity limit")
	same(crowd.map(func(id): return seen[id]), [-1, -1, -1], "each builder left its work in the same column")


func test_in_a_full_table_a_crowd_clears_the_wrecks_under_its_site_once_until_script_code_runs() -> void:
	var crowd := range(4).map(func(i): return place(BUILDER, 2 * i, 12))
	var walker := place(BUILDER, 0, 200)
	var under := func(id: int) -> Array: return [id, HOUSE, ZERO, 4.0, 9.0]
	var moves_a_wreck_under_the_site := func(): sim.structure_wrecks[-1] = under.call(2)
	var tripwire := func() -> Tripwire:
		var wire := Tripwire.new()
		wire.on_release = moves_a_wreck_under_the_site
		return wire
	var ordered := func(builders: Array) -> Callable: return func(): sim.order_build(builders, HOUSE, ZERO, false)
	sim._high_water = 8192
	for row: Array in [
		# Made read-only by a script, the list keeps its wreck, and each handler that hears of it may change it.
		[func(): sim.structure_wrecks.make_read_only(), ordered.call(crowd), [1, 1, 1, 1]],
		# The first builder hears of the wreck under the site, and the second finds the site as it left it.
		[func(): on_next_terrain_call(moves_a_wreck_under_the_site), ordered.call([crowd[0], crowd[1], walker, crowd[2]]), [1, 2]],
		[func(): sim.build_queue[crowd[2]] = [tripwire.call()], ordered.call(crowd), [1, 2]],
		# A job that a script has written, and that holds more than its place, is let go of once taken up.
		[func(): sim.build_queue = {crowd[0]: [[HOUSE, ZERO]], crowd[1]: [[HOUSE, ZERO, tripwire.call()]], crowd[2]: [[HOUSE, ZERO]]}, run.bind(1), [1, 2]],
	]:
		sim.structure_wrecks = [under.call(1), [2, HOUSE, at(300, 0), 4.0, 9.0]]
		row[0].call()
		signals.clear()
		row[1].call()
		same([signals, crowd.filter(func(id): return sim.build_queue.has(id))], [row[2].map(func(id): return ["wreck_cleared", id]), []], row[2])
	expect_message("entity limit")


func test_a_factory_may_build_its_own_upgrade() -> void:
	var old := place(define(defs[FACTORY], {builds = [BIG_FACTORY]}), 2, 2)
	var site := sim.order_build([old], BIG_FACTORY, at(2, 2))
	signals.clear()
	run_until(sim.is_complete.bind(site))
	same(signals, [["entity_died", old], ["entity_completed", site], ["unit_produced", site, old]])
