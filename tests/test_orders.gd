# Move, attack and assist orders, and the formations that groups take.
extends "support/sim_case.gd"

const NORTH := Vector3(0, 0, 1)
## Between the slots of units of radius 1.
const SPACING := 3.12


func squad(count: int, def := define(MOBILE)) -> Array:
	return range(count).map(func(i): return place(def, -3.0 * i, -50))


func slots_of(ids: Array, facing := NORTH, spread := 1.0, ring := 0) -> Array:
	return sim.formation_preview(ids, ZERO, facing, spread, ring).map(func(record): return record[1])


func test_formation_classes() -> void:
	for row: Array in [
		[{tier = 3, damage = 1}, 0], [{tier = 3}, 3], [{tier = 2, damage = 1, anti_air = true}, 4],
		[{tier = 2, damage = 1, anti_air = true, ground_attack = false}, 5],
		[{damage = 1, ballistic = true, anti_air = true, ground_attack = false}, 10],
		[{kind = KIND_ENGINEER}, 12], [{kind = KIND_COMMANDER, tier = 3, damage = 1}, 14], [{tier = 5, damage = 1}, -8],
	]:
		same(sim.formation_class(place(define(row[0]))), row[1], row[0])


func test_rows_fill_front_first_and_keep_their_order() -> void:
	var ids := squad(50)
	for lengths: Array in [[1], [2], [3, 1], [4, 2], [5, 5], [6, 6, 6, 2], [10, 10, 10, 10, 10]]:
		var expected := []
		for row in lengths.size():
			for column: int in lengths[row]:
				expected.append(at((lengths[row] - 1) * 0.5 - column, -row) * SPACING)
		near(slots_of(ids.slice(0, expected.size())), expected, lengths)
	for row: Array in [[0.5, 1.0], [2.0, 2.0], [10.0, 4.0]]:
		near(slots_of(ids.slice(0, 2), NORTH, row[0])[0], at(0.5 * SPACING * row[1], 0), row)


func test_rows_rank_by_class_and_then_by_who_is_ahead() -> void:
	var engineer := place(define(MOBILE, {kind = KIND_ENGINEER, radius = 2}), 0, -10)
	var tanks := squad(4, define(MOBILE, GUN))
	put(tanks[1], {pos = at(-3, -60)})
	near(slots_of([engineer] + tanks), [at(1, -2), at(2, 0), at(-1, -2), at(0, 0), at(-2, 0)].map(func(p): return p * SPACING))


func test_the_way_a_formation_faces() -> void:
	var id := place(define(MOBILE), 30, 0)
	var yaw_for := func(facing: Vector3, to := ZERO) -> float: return sim.formation_preview([id], to, facing)[0][2]
	near(yaw_for.call(Vector3(3, 9, 4)), atan2(3, 4))
	near(yaw_for.call(Vector3(0.05, 5, 0.05)), -PI / 2, "no facing: the way it travels")
	near([yaw_for.call(at(0.5, 0.5)), yaw_for.call(ZERO, at(30.5, 0))], [0.0, 0.0], "too short to use")
	for step in 200:
		var yaw := step * 0.03 - 3
		near(yaw_for.call((heading(yaw) * 7).normalized()), yaw, "a normalised facing always counts")


func test_rings_fill_from_the_outside() -> void:
	var ids := squad(62)
	for counts: Array in [[2], [6], [0, 7], [1, 12], [0, 1, 18], [0, 0, 12, 25], [0, 0, 6, 25, 31]]:
		var total: int = counts.reduce(func(a, b): return a + b)
		var slots := slots_of(ids.slice(0, total), NORTH, 1.0, 1)
		for ring in counts.size():
			for k: int in counts[ring]:
				var slot := heading(-TAU * k / counts[ring]) * (ring + 1) * SPACING
				check(slots.any(func(p): return p.distance_to(slot) < 0.001), [counts, ring, k])
	same(sim.formation_preview([0], at(5, 5), NORTH, 1.0, 2), [[0, at(5, 5), 0.0]])


func test_a_ring_turns_to_match_the_group_and_keeps_builders_inside() -> void:
	var tank := define(MOBILE, GUN)
	var ids := range(12).map(func(i): return sim.spawn(tank, 0, heading(TAU * (i * 5 + 0.3) / 12) * 20 + at(90, 0)))
	var engineer := place(define(MOBILE, {kind = KIND_ENGINEER}), 90, 0)
	for ring in [1, 2]:
		var preview := sim.formation_preview([engineer] + ids, ZERO, NORTH, 1.0, ring)
		near(preview[0][1], NORTH * SPACING)
		for i in 12:
			var outward := heading(TAU * i * 5 / 12)
			near([preview[i + 1][1], heading(preview[i + 1][2])], [outward * 2 * SPACING, outward * (1 if ring == 2 else -1)])


func test_a_repeated_id_gets_one_slot() -> void:
	var ids := squad(2)
	for ring in 2:
		var preview := sim.formation_preview([ids[0], ids[1], ids[0]], at(100, 100), NORTH, 1.0, ring)
		same(preview[2], preview[0])
		sim.order_move([ids[0], ids[1], ids[0]], at(100, 100), false, NORTH, 1.0, ring)
		expect(ids[0], {order_pos = preview[0][1]})


func test_a_preview_is_seated_and_changes_nothing() -> void:
	var ids := squad(2) + [place(define()), -1, 8192]
	Ground.raise(ground, Rect2i(64, 64, 1, 1), 3.0)
	var saved := sim.snapshot()
	near(sim.formation_preview(ids, at(1, 4), NORTH), [[0, Vector3(2.56, 3, 4), 0.0], [1, Vector3(1, 3, 4), 0.0]])
	same([sim.formation_preview(ids.slice(2), ZERO, NORTH), sim.snapshot(), terrain.calls], [[], saved, []])


func test_a_newcomer_takes_the_first_free_slot() -> void:
	var ids := squad(5, define(MOBILE, {radius = 2}))
	var newcomer: int = ids.pop_back()
	for i in 4:
		put(i, {order_pos = [at(6.24, 0), ZERO, at(-6.24, 0), at(0, -6.24)][i]})
	var join := func(members: Array) -> Vector3: return sim.formation_join_slot(members, newcomer, ZERO, NORTH)
	near(join.call(ids + [newcomer]), at(6.24, -6.24))
	put(0, {pos = at(6, -6)})
	near(join.call(ids), at(-6.24, -6.24), "a place where a member stands is taken too")
	put(1, {order_pos = at(0, -90)})
	near(join.call(ids), at(0, -12.48), "a straggler does not push the search far back")
	Ground.raise(ground, Rect2i(60, 62, 8, 1), 5.0)
	same([join.call(ids), join.call([newcomer])], [ZERO, ZERO])
	same(sim.formation_join_slot(ids, -1, ZERO, NORTH), Vector3.INF)


func test_a_group_shares_its_leaders_route() -> void:
	var ids := [place(define(MOBILE), -6, 0), place(define(MOBILE, {radius = 2}), 1, 0), place(define(MOBILE, {air = true, radius = 3}), 9, 0)]
	terrain.reachable = func(_to): return at(0, 80)
	terrain.route = func(_from, to): return [at(0, 40), to]
	put(ids[0], {forced_target = 1, build_target = 1, attack_target = 1, path_index = 3})
	sim.build_queue = {ids[0]: [], 50: []}
	sim.paths = {ids[2]: PackedVector3Array([ZERO])}
	sim.order_move(ids + [50], at(0, 100), true, at(0, 2))

	near(terrain.calls, [["reachable_destination", at(1, 0), at(0, 100)], ["find_path", at(1, 0), at(0, 80), 2.4]])
	expect(ids[0], {state = ATTACK_MOVE, order_pos = at(-9.36, 80), hold = 1, hold_face = 1, forced_target = -1,
			build_target = -1, attack_target = 1, path_index = 0})
	expect(ids[2], {order_pos = at(9.36, 100)}, "aircraft go where they were told")
	var route := PackedVector3Array([at(0, 40), at(0, 80)])
	same([sim.paths, sim.build_queue.keys()], [{ids[0]: route, ids[1]: route}, [50]])


func test_the_facing_that_a_move_order_holds() -> void:
	var ids := squad(2)
	for row: Array in [[at(0.05, 0.05), 0, 0, 0.0], [at(0.1, 0), 0, 1, PI / 2], [at(1, 0), 1, 1, -PI / 2], [at(1, 0), 2, 1, PI / 2]]:
		sim.order_move(ids, ZERO, false, row[0], 1.0, row[1])
		expect(ids[0], {state = MOVE, hold_face = row[2], hold_yaw = row[3]}, row)


func test_units_cut_off_from_their_slot_or_the_route() -> void:
	var ids := [place(define(MOBILE), 20, -20), place(0, -20, -20)]
	Ground.block(ground, Vector2i(63, 64))
	terrain.route = func(_from, to): return [to] if terrain.calls.size() > 2 else null
	sim.order_move(ids, at(1, 12), false, NORTH)
	expect(ids[1], {order_pos = at(-0.56, 12)})
	near(terrain.calls.slice(2), [["reachable_destination", at(-20, -20), at(-0.56, 12)], ["find_path", at(-20, -20), at(-0.56, 12), 1.4]])
	same(sim.paths.keys(), [ids[1]], "an empty route is no entry")
	sim.order_move(ids, at(1, 4), false, NORTH)
	expect(ids[1], {order_pos = at(1, 4)})

	terrain.reachable = func(to): return to if to == at(1, 12) else at(-9, 12)
	sim.order_move(ids, at(1, 12), false, NORTH)
	expect(ids[1], {order_pos = at(-9, 12)}, "as near to its slot as it can get")
	same(sim.paths[ids[1]], PackedVector3Array([at(-9, 12)]))


func test_a_unit_removed_by_the_terrain_script_gets_no_order() -> void:
	var ids := squad(2)
	on_next_terrain_call(func():
		sim.destroy(ids[0])
		place(0, 7, 7, 1))
	sim.order_move(ids, ZERO)
	expect(ids[0], {state = IDLE, order_pos = at(7, 7)})
	same(sim.paths.keys(), [ids[1]])


func test_attack_orders() -> void:
	var tank := place(define(MOBILE, GUN), 0, 0)
	var bomber := place(define(MOBILE, GUN, {air = true}), 5, 0)
	var tower := place(define(GUN), 10, 0)
	var truck := place(define(MOBILE), 15, 0)
	var target := place(0, 0, 90, 1)
	var plane := place(1, 9, 90, 1)
	var saved := sim.snapshot()
	sim.order_attack([tank, truck], plane)
	sim.order_attack([tank, truck], tower)
	sim.order_attack([tank], 99)
	same(sim.snapshot(), saved)

	put(tank, {hold = 1, build_target = 2, guard_pos = at(9, 9), retarget_timer = 1})
	terrain.reachable = func(to): return to - NORTH
	sim.order_attack([tank, bomber, tower, truck, plane], target)
	expect(tank, {state = ATTACK, forced_target = target, attack_target = target, hold = 0, build_target = -1,
			guard_pos = ZERO, retarget_timer = 0.0, order_pos = ZERO})
	expect(bomber, {state = ATTACK, order_pos = at(0, 90)})
	expect(tower, {state = IDLE, forced_target = target})
	expect(truck, {state = ATTACK_MOVE, forced_target = -1, order_pos = at(0, 89)})
	same([sim.paths.keys(), sim.paths[tank], sim.state[plane]], [[tank, truck], PackedVector3Array([at(0, 89)]), IDLE])


func test_assist_orders() -> void:
	var site := sim.spawn(define(), 0, at(0, 30), false)
	var mason := place(define(MOBILE, {build_power = 10, builds = [0]}))
	var medic := place(define(MOBILE, {build_power = 10}))
	var crane := place(define({build_power = 10, builds = [0]}))
	var all := [mason, medic, crane, place(1, 0, 0, 1), sim.spawn(1, 0, ZERO, false), site]
	same(sim.order_assist(all, site), 2)
	expect(mason, {state = BUILD, build_target = site, order_pos = at(0, 30)})
	same(sim.paths.keys(), [mason, crane])

	put(site, {progress = 1, health = 100})
	same([sim.order_assist(all, site), sim.order_assist(all, -1)], [0, 0])
	put(site, {health = 99})
	same(sim.order_assist(all + [medic], site), 3)
	same([mason, medic, crane].map(func(id): return sim.state[id]), [REPAIR, REPAIR, BUILD])
	same([sim.can_repair(mason, mason), sim.can_repair(mason, all[4]), sim.can_repair(mason, crane)], [false, false, true])
	same([sim.build_seconds(mason, 0), sim.build_seconds(site, 0), sim.build_seconds(mason, 99)], [10.0, 0.0, 0.0])
