# Lists as long as a hostile command or snapshot can make them. Nothing is timed: work that grew with the
# square of these lengths would run into the runner's time-out.
extends "support/economy_case.gd"

const MILLION := 1000000
const MAX_JOBS := 65536


func repeated(entry: Variant, count: int) -> Array:
	var list := []
	list.resize(count)
	list.fill(entry)
	return list


func test_a_builder_that_is_listed_again_takes_a_job_once() -> void:
	var builder := place(BUILDER)
	var ids := PackedInt32Array(repeated(builder, 4096))
	sim.apply_command(["build_line", ids, HOUSE, repeated(at(100, 0), 256), true, false], 0)
	same(sim.build_queue[builder].size(), 256)

	var other := place(BUILDER, 5)
	sim.order_build_line([builder, builder, other], HOUSE, [at(100, 0), at(120, 0), at(140, 0)], true, 1)
	same([plans_of(builder).slice(256), plans_of(other)], [[100.0, 120.0], [140.0]], "but is dealt to twice")


func test_a_line_for_thousands_of_builders_plans_no_more_jobs_than_a_team_may() -> void:
	var builders := range(4096).map(func(i): return place(BUILDER, 8 * (i % 64) - 256, -200 - i / 64))
	var points := range(256).map(func(i): return at(8 * (i % 16), 100 + 8 * (i / 16)))
	same(sim.order_build_line(builders, HOUSE, points, true, 0), 256)
	var first_points := points.slice(0, 16).map(func(point): return [HOUSE, point])
	check(builders.all(func(id): return sim.build_queue[id] == first_points), "each takes the first 16 points")

	var rival := place(BUILDER, 0, -200, 1)
	sim.order_build([rival], HOUSE, points[0])
	sim.order_build([rival], HOUSE, points[1], true)
	sim.order_build([builders[0]], HOUSE, points[20])
	sim.order_build(builders.slice(1, 3), HOUSE, points[21], true)
	same([plans_of(rival).size(), plans_of(builders[0]), plans_of(builders[1]).size(), plans_of(builders[2]).size()], [2, [points[20].x], 17, 17])


func test_every_element_of_a_living_teammates_queue_counts_towards_the_limit() -> void:
	var job := [HOUSE, at(100, 0)]
	var builders := range(4).map(func(i): return place(BUILDER, 0, 40 + 5 * i))
	var rival := place(BUILDER, 0, 0, 1)
	var dead := place(BUILDER)
	sim.destroy(dead)
	sim.build_queue = {
		builders[0]: 7, builders[1]: [job] + repeated(null, MAX_JOBS - 5), builders[2]: [job], builders[3]: ["junk"],
		dead: [job], rival: [job], "x": [job],
	}
	same(sim.order_build(builders, HOUSE, at(120, 0), true), 8192)
	var queues := builders.map(func(id): return sim.build_queue[id])
	same([queues[0], queues[1].size(), queues[2], queues[3]], [[[HOUSE, at(120, 0)]], MAX_JOBS - 3, [job], ["junk"]])


func test_the_job_count_follows_the_orders_until_the_next_tick() -> void:
	var walker := place(BUILDER)
	var builder := place(BUILDER, 5, 0)
	sim.build_queue = {walker: repeated([HOUSE, at(200, 0)], MAX_JOBS - 10)}
	for x in [100, 120]:
		sim.order_build([builder], HOUSE, at(x, 0), true)
	sim.build_queue[walker].append_array(repeated([HOUSE, at(200, 0)], 20))
	sim.order_build([builder], HOUSE, at(140, 0), true)
	same(plans_of(builder), [100.0, 120.0, 140.0], "what a script adds counts from the next tick on")
	run(1)
	sim.order_build([builder], HOUSE, at(160, 0), true)
	same(plans_of(builder), [100.0, 120.0, 140.0])


func test_what_script_code_changes_in_mid_order_counts_after_it() -> void:
	var actions := {
		nothing = func(_crew: Dictionary) -> void: pass,
		empties_a_queue = func(crew: Dictionary) -> void: sim.build_queue.erase(crew.hoarder),
		fills_a_queue = func(crew: Dictionary) -> void: sim.build_queue[crew.hoarder].append_array(repeated(null, MAX_JOBS)),
		kills_a_builder = func(crew: Dictionary) -> void: sim.destroy(crew.hoarder),
		moves_a_builder_out = func(crew: Dictionary) -> void: put(crew.hoarder, {team = 1}),
		moves_a_builder_in = func(crew: Dictionary) -> void: put(crew.rival, {team = 0}),
	}
	# The script code runs while the second of three builders starts its site, or sets out for it, after the
	# first has been counted in. A restore stands in for a new tick, and leaves the queues as they are.
	var rows := [
		["nothing", "start", MAX_JOBS - 3, 1], ["nothing", "walk", MAX_JOBS - 4, 1],
		["empties_a_queue", "start", MAX_JOBS - 3, 1], ["kills_a_builder", "walk", MAX_JOBS - 3, 1],
		["moves_a_builder_out", "start", MAX_JOBS - 3, 1], ["fills_a_queue", "walk", 100, 2],
		["moves_a_builder_in", "start", 100, 2],
	]
	for i in rows.size():
		var row: Array = rows[i]
		var x := 60.0 * i - 200
		var site := at(x, 40)
		var crew := {hoarder = place(BUILDER, x, 200), rival = place(BUILDER, x, 200, 1), first = place(BUILDER, x, 200)}
		crew.starter = place(BUILDER, x, 50 if row[1] == "start" else 80)
		crew.last = place(BUILDER, x, 200)
		sim.build_queue = {
			crew.hoarder: repeated(null, row[2]), crew.rival: repeated(null, MAX_JOBS), crew.first: [[HOUSE, site]], crew.last: [[HOUSE, site]],
		}
		sim.restore(sim.snapshot())
		if row[1] == "start":
			sim.construction_started.connect(func(_id): actions[row[0]].call(crew), CONNECT_ONE_SHOT)
		else:
			on_next_terrain_call(actions[row[0]].bind(crew))
		sim.order_build([crew.first, crew.starter, crew.last], HOUSE, site, true)
		same([sim.build_queue[crew.first].size(), sim.build_queue[crew.last].size()], [2, row[3]], row)


func planned_by(team_id: int) -> int:
	var jobs := 0
	for id: Variant in sim.build_queue:
		if sim.is_alive(id) and sim.team[id] == team_id:
			jobs += sim.build_queue[id].size()
	return jobs


func test_a_snapshot_of_what_orders_plan_restores() -> void:
	var hoarder := place(BUILDER)
	var line := range(256).map(func(i): return at(8 * (i % 16), 100 + 8 * (i / 16)))
	for i in 260:
		sim.apply_command(["build_line", PackedInt32Array([hoarder]), HOUSE, line, true, false], 0)
	# A plain order still gives each builder a job in place of its plans.
	var crew := PackedInt32Array(range(64).map(func(i): return place(BUILDER, 8 * i - 256, -200)))
	sim.apply_command(["build", crew, HOUSE, at(0, 300), false], 0)
	same(planned_by(0), MAX_JOBS + 64)
	var queues: Dictionary = sim.build_queue.duplicate(true)
	sim.restore(sim.snapshot())
	check(sim.build_queue == queues, "and the plans are restored")


func test_script_code_in_mid_order_leaves_the_job_count_no_lower_than_the_plans() -> void:
	# A plain order replaces the plans of a builder that holds a whole queue, and starts its site. Meanwhile
	# script code queues a job for a helper, which makes the tick's first count.
	var job := [HOUSE, at(0, 300)]
	for row in ["construction_started", "wreck_cleared", "terrain", "restore", "tick"]:
		sim.reset()
		var hoarder := place(BUILDER)
		var keeper := place(BUILDER, 100, 0)
		var helper := place(BUILDER, -100, 0)
		var last := place(BUILDER, 200, 0)
		sim.build_queue = {keeper: repeated(job, MAX_JOBS - 100), helper: [job], last: [job]}
		var without_the_hoard := sim.snapshot()
		sim.build_queue[hoarder] = repeated(job, MAX_JOBS)
		var site := sim.snap_to_grid(HOUSE, at(0, 12))
		sim.structure_wrecks = [[1, HOUSE, site, 4.0, 9.0]]
		var queue_for_helper := func(_id := 0) -> void:
			if row == "restore":
				sim.restore(without_the_hoard)
			elif row == "tick":
				sim.tick(0.0)
			sim.order_build([helper], HOUSE, at(-100, 300), true)
		if row == "terrain":
			on_next_terrain_call(queue_for_helper)
		else:
			sim.get(row if row == "wreck_cleared" else "construction_started").connect(queue_for_helper, CONNECT_ONE_SHOT)
		sim.order_build([hoarder], HOUSE, site)
		sim.order_build_line([last], HOUSE, repeated(at(200, 300), 256), true, 0)
		same([planned_by(0), sim.build_queue[helper].size()], [MAX_JOBS, 2], row)


func test_hopeless_jobs_are_dropped_together() -> void:
	var builder := place(BUILDER)
	place(HOUSE, 100, 0)
	sim.build_queue[builder] = repeated([HOUSE, at(100, 0)], MILLION) + repeated(null, MILLION) + [[HOUSE, at(200, 0)], 7]
	run(1)
	same([sim.build_queue[builder], sim.order_pos[builder]], [[[HOUSE, at(200, 0)], 7], at(200, 0)])


func test_wrecks_expire_together() -> void:
	var lasting := func(seconds: float) -> Array: return [[1, HOUSE, ZERO, 4.0, seconds]]
	sim.structure_wrecks = repeated(lasting.call(0)[0], MILLION) + lasting.call(9) + repeated(lasting.call(0)[0], MILLION)
	run(1, 0.5)
	same(sim.structure_wrecks, lasting.call(8.5))


func test_wrecks_are_cleared_together_whatever_a_handler_does() -> void:
	var far := [2, HOUSE, at(90, 0), 4.0, 9.0]
	sim.structure_wrecks = repeated(far, 100000) + repeated([1, HOUSE, ZERO, 4.0, 9.0], 200000) + [[3, HOUSE, ZERO, 4.0, 9.0]]
	sim.wreck_cleared.connect(func(_id):
		sim.structure_wrecks.pop_back()
		sim.structure_wrecks.push_front("junk"), CONNECT_ONE_SHOT)
	sim.build_now([place(BUILDER, 0, 12)], HOUSE, ZERO)
	same([signals.count(["wreck_cleared", 1]), signals.count(["wreck_cleared", 3])], [200000, 0])
	check(sim.structure_wrecks == ["junk"] + repeated(far, 100000))


func test_wrecks_that_a_handler_has_removed_are_not_each_searched_for() -> void:
	var wrecks := range(200000).map(func(id): return [id, HOUSE, at(90 if id < 100000 else 0, 0), 4.0, 9.0])
	sim.structure_wrecks = wrecks
	sim.wreck_cleared.connect(func(_id): wrecks.resize(100000))
	sim.build_now([place(BUILDER, 0, 12)], HOUSE, ZERO)
	same([signals.filter(func(s): return s[0] == "wreck_cleared"), wrecks.size()], [[["wreck_cleared", 100000]], 100000])


func test_a_short_wreck_list_that_a_handler_makes_long_is_cleared_together() -> void:
	# Enough that removing them one by one would outlast the time-out. They are counted, not recorded.
	var cleared := []
	for connection: Dictionary in sim.wreck_cleared.get_connections():
		sim.wreck_cleared.disconnect(connection.callable)
	sim.wreck_cleared.connect(cleared.append)
	sim.structure_wrecks = [[1, HOUSE, ZERO, 4.0, 9.0], [2, HOUSE, ZERO, 4.0, 9.0], [3, HOUSE, at(90, 0), 4.0, 9.0]]
	sim.wreck_cleared.connect(func(_id):
		sim.structure_wrecks.append_array(repeated([4, HOUSE, ZERO, 4.0, 9.0], 2 * MILLION)), CONNECT_ONE_SHOT)
	sim.build_now([place(BUILDER, 0, 12)], HOUSE, ZERO)
	same([cleared.slice(0, 2), cleared.count(4), cleared.size()], [[1, 2], 2 * MILLION, 2 * MILLION + 2])
	check(sim.structure_wrecks == [[3, HOUSE, at(90, 0), 4.0, 9.0]])


func test_a_handler_that_leaves_a_wreck_for_each_one_cleared_does_not_hold_the_site_for_ever() -> void:
	# Not recorded, since a walk that went on for ever would fill the memory with them.
	for connection: Dictionary in sim.wreck_cleared.get_connections():
		sim.wreck_cleared.disconnect(connection.callable)
	var first := []
	var far := [2, HOUSE, at(90, 0), 4.0, 9.0]
	sim.structure_wrecks = [[1, HOUSE, ZERO, 4.0, 9.0], far]
	sim.wreck_cleared.connect(func(id: int) -> void:
		if not first:
			first.append(id)
		sim.structure_wrecks.append([id + 10, HOUSE, ZERO, 4.0, 9.0]))
	var site := sim.build_now([place(BUILDER, 0, 12)], HOUSE, ZERO)
	same([sim.is_alive(site), first, sim.structure_wrecks[0]], [true, [1], far])


func test_a_reused_slot_drops_many_departing_units_together() -> void:
	var victim := place(TANK)
	var departures := {}
	for i in MILLION:
		departures[MILLION + i] = -1
	for i in MILLION:
		departures[2 * MILLION + i] = victim
	sim.rolling_out = departures
	sim.destroy(victim)
	same([place(TANK), sim.rolling_out.size()], [victim, MILLION])


func test_each_of_many_sites_clears_its_own_wrecks_of_a_long_list() -> void:
	var points := range(20).map(func(i): return at(12 * i, 0))
	var builders := points.map(func(point): return place(BUILDER, point.x, 12))
	var wrecks := range(3000).map(func(id): return [id, HOUSE, at(12 * (id % 100), 0), 4.0, 9.0])
	for row in 2:
		sim.structure_wrecks = wrecks.duplicate()
		signals.clear()
		sim.order_build_line(builders, HOUSE, points, false, 1)
		var cleared := signals.filter(func(s): return s[0] == "wreck_cleared").map(func(s): return s[1])
		var expected := []
		for point: Vector3 in points:
			expected += wrecks.filter(func(wreck): return wreck[2] == point).map(func(wreck): return wreck[0])
		same([cleared, sim.structure_wrecks], [expected, wrecks.filter(func(wreck): return wreck[2] not in points)])
		for builder: int in builders:
			sim.destroy(sim.build_target[builder])
		# The next list is as long as this one has become, and must not be taken for it.
		wrecks = wrecks.slice(7, 7 + sim.structure_wrecks.size())


func test_the_sites_of_a_tick_clear_whatever_their_circles_reach_in_a_long_list() -> void:
	var wide := define(BUILDING, {radius = 40, footprint = 20})
	var crew := define(MOBILE, {kind = KIND_COMMANDER, build_range = 16, builds = [HOUSE, FACTORY, wide]})
	var sites := [[HOUSE, ZERO], [FACTORY, at(100, 100)], [wide, at(-200, 200)], [HOUSE, at(300, -300)]]
	# A wreck's place and radius, and the first site that it overlaps (nearer than the sum of their radii) or -1.
	var rows := [
		[ZERO, 4.0, 0], [at(7.9, 0), 4.0, 0], [at(8, 0), 4.0, -1], [Vector3(0, 7, 0), 4.0, 0], [Vector3(0, 9, 0), 4.0, -1],
		[at(115, 100), 10.0, 1], [at(140, 100), 34.5, 1], [at(140, 100), 33.5, -1], [at(1e6, 0), 1e6 - 50, 1],
		[at(-170, 200), -4.0, 2], [at(-155, 200), -4.5, -1], [at(-200, 243.9), 4.0, 2], [at(-160, 240), 4.0, -1],
		[at(500, 500), INF, 0], [at(0, 700), -INF, 0], [at(-300, -200), -1000.0, 0], [at(3e38, 0), INF, -1],
		[at(1e30, 1e30), 1e31, -1], [ZERO, NAN, -1], [Vector3(NAN, 0, 0), 4.0, -1], [at(600, 0), 4.0, -1],
		[at(300, -300), 4.0, 3],
	]
	# Each comes after wrecks clear of every site, which make the list long.
	var wrecks := []
	for i in rows.size():
		wrecks += range(60).map(func(_j): return [0, HOUSE, at(-450, -300), 1.0, 9.0])
		wrecks.append([i + 1, HOUSE, rows[i][0], rows[i][1], 9.0])
	var ids_of := func(list: Array) -> Array: return list.map(func(wreck): return wreck[0])
	var expected := []
	for site in sites.size():
		expected += range(rows.size()).filter(func(i): return rows[i][2] == site).map(func(i): return i + 1)
	var left: Array = ids_of.call(wrecks.filter(func(wreck): return wreck[0] not in expected))
	# A handler that changes the list's length between two of them has the next read it anew.
	for handled in [false, true]:
		sim.reset()
		for site: Array in sites:
			sim.build_queue[place(crew, site[1].x, site[1].z + 2)] = [site]
		sim.structure_wrecks = wrecks.duplicate()
		if handled:
			sim.wreck_cleared.connect(func(_id): sim.structure_wrecks.pop_front(), CONNECT_ONE_SHOT)
		signals.clear()
		run(1)
		var cleared := signals.filter(func(s): return s[0] == "wreck_cleared").map(func(s): return s[1])
		same([cleared, ids_of.call(sim.structure_wrecks)], [expected, left.slice(1 if handled else 0)], handled)


func test_a_stack_of_sites_is_stamped_again_once_per_removal() -> void:
	for i in 500:
		site_of(HOUSE, 0, 0, {abandoned_for = 9})
	terrain.calls.clear()
	run(1)
	same([sim.entity_count, terrain.calls.size(), ground.structure_cells.count(1)], [1, 500 + 499, 0])


func test_removals_leave_exactly_the_cells_of_the_buildings_that_stand() -> void:
	var random := RandomNumberGenerator.new()
	random.seed = 5
	var ids := range(40).map(func(i): return place([HOUSE, FACTORY][i % 2], random.randi_range(0, 24), random.randi_range(0, 24)))
	while ids:
		sim.destroy(ids.pop_at(random.randi() % ids.size()))
		var expected := TerrainNative.new()
		for id: int in ids:
			expected.set_structure(sim.pos[id], sim.def_radius(sim.def_id[id]), true)
		check(ground.structure_cells == expected.structure_cells, ids.size())


func test_a_crowd_that_finds_no_slot_for_a_site_is_warned_once() -> void:
	var builders := range(50).map(func(_i): return place(BUILDER, 0, 12))
	sim._high_water = 8192
	sim.order_build_line(builders, HOUSE, [ZERO, at(8, 0)], true, 0)
	same([take(heard).size(), sim.build_queue], [1, {}])


func test_a_walk_from_far_off_the_field_meets_the_border_cells_on_its_way() -> void:
	var walk := ground.has_clear_walk.bind(at(-15000, -40), at(-500, 42))
	for row: Array in [[Vector2i(0, 140), true], [Vector2i(0, 128), false]]:
		Ground.set_cell(ground, row[0])
		same(walk.call(), row[1], row[0])


func test_a_member_listed_again_widens_the_rows_of_a_newcomers_search() -> void:
	# Three members hold row 2 of a grid with a spacing of 6.24, and the first of them is listed again.
	var unit := define(MOBILE, {radius = 2})
	var members := [0.0, 6.24, -6.24].map(func(x: float) -> int: return place(unit, x, -12.48))
	for id: int in members:
		put(id, {order_pos = sim.pos[id]})
	var newcomer := place(unit, 100, 100)
	var join := func(times: int) -> Vector3:
		var ids := PackedInt32Array(members.slice(1))
		ids.resize(times + 2)
		ids.fill(members[0])
		ids[0] = members[1]
		ids[1] = members[2]
		return sim.formation_join_slot(ids, newcomer, ZERO, Vector3.BACK)
	# 3 columns, then 687 and 5496: row 2 is full, then has a free slot beside them.
	for row: Array in [[1, at(0, -18.72)], [1 << 18, at(12.48, -12.48)], [1 << 24, at(15.6, -12.48)]]:
		near(join.call(row[0]), row[1], row[0])
	Ground.raise(ground, Rect2i(63, 63, 2, 2), 5.0)
	same(join.call(1 << 24), ZERO, "and where no slot can be walked to, each of them is tried")
