# Lists as long as a hostile command or snapshot can make them. Nothing is timed: work that grew with the
# square of these lengths would run into the runner's time-out.
extends "support/economy_case.gd"

const MILLION := 1000000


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
