# Ground units on the move.
extends "support/sim_case.gd"

const ExampleTerrain := preload("res://example/terrain.gd")


## One movement phase alone, which leaves match_ticks as it is.
func move(delta := DT) -> void:
	sim._rebuild_hashes()
	sim._apply_movement(delta)


func send(id: int, to: Vector3, more := {}) -> void:
	put(id, {state = MOVE, order_pos = to}.merged(more, true))


func test_a_unit_pivots_accelerates_and_brakes() -> void:
	var id := place(define(MOBILE, {turn_rate = 2, acceleration = 10, braking = 15}))
	send(id, at(100, 0), {pursuit_cooldown = 0.05, flee_timer = 1})
	for i in 2:
		move()
	expect(id, {yaw = 0.4, pos = ZERO, pursuit_cooldown = 0.0, flee_timer = 0.8}, "turning in place")
	move()
	var throttle := (cos(PI / 2 - 0.6) - 0.5) / 0.5
	expect(id, {velocity = heading(0.6) * 4 * throttle, pos = heading(0.6) * 0.4 * throttle})

	put(id, {pos = ZERO, yaw = PI / 2, velocity = at(2, 0)})
	move()
	expect(id, {velocity = at(3, 0), pos = at(0.3, 0)})
	put(id, {state = IDLE, stuck_timer = 0.3})
	move()
	expect(id, {velocity = at(1.5, 0)})
	move()
	expect(id, {velocity = ZERO, pos = at(0.45, 0), stuck_timer = 0.0})


func test_turning_takes_the_short_way_and_follows_a_skid() -> void:
	var id := place(define(MOBILE, {turn_rate = 1, braking = 0}))
	put(id, {yaw = 3.0, hold = 1, hold_face = 1, hold_yaw = -3.0})
	for yaw: float in [3.1, 3.2 - TAU, -3.0, -3.0]:
		move()
		expect(id, {yaw = yaw})
	for row: Array in [[0.44, 0.0], [0.46, 0.1]]:
		put(id, {hold = 0, yaw = 0, velocity = heading(row[0])})
		move()
		expect(id, {yaw = row[1]})


func test_a_step_of_no_time_moves_nothing() -> void:
	var ids := [place(define(MOBILE, GUN, {build_power = 10, builds = [0], build_range = 9})), place(0, 0.5, 0, 1),
			place(define(MOBILE, {air = true}), 9, 9)]
	sim.order_move(ids, at(50, 0))
	sim.order_assist([0], sim.spawn(0, 0, at(0, 5), false))
	run(3)
	var positions := sim.pos.duplicate()
	for delta: float in [0.0, -0.0, -1e-300, -0.1, -INF, NAN]:
		run(1, delta)
	same([sim.pos, sim.match_ticks], [positions, 9])
	var text := var_to_str(bytes_to_var(sim.snapshot()).values())
	check(not text.contains("nan") and not text.contains("inf"))


func test_waypoints_are_passed_and_corners_cut() -> void:
	var id := place(define(MOBILE, {acceleration = 0}), 4, -4)
	Ground.block(ground, Vector2i(66, 63))
	for row: Array in [
		["reached", [at(4, -2), at(4, 50)], 0, 1], ["cut", [at(4, 0.75), at(-50, 0)], 0, 1],
		["too far to cut", [at(4, 1), at(-50, 0)], 0, 0], ["a wall behind it", [at(4, 0), at(50, -4)], 0, 0],
		["the last is not cut", [at(9, 9), at(4, -1)], 1, 1], ["a negative index", [at(4, 50)], -5, 0],
	]:
		sim.paths[id] = PackedVector3Array(row[1])
		send(id, at(-90, -4), {path_index = row[2]})
		move()
		expect(id, {path_index = row[3]}, row[0])
		near(heading(sim.yaw[id]), at(4, -4).direction_to(row[1][row[3]]), row[0])
	for path: Variant in ["junk", PackedVector3Array([at(4, -3), at(5, -4)])]:
		sim.paths[id] = path
		put(id, {yaw = 0})
		move()
		expect(id, {path_index = 0, yaw = -PI / 2})
	same(sim.paths, {})


func test_arriving_and_holding() -> void:
	var id := place(define(MOBILE, {radius = 2}))
	for row: Array in [[MOVE, 2.5, IDLE, false], [MOVE, 2.51, MOVE, true], [ATTACK_MOVE, 2.5, IDLE, false],
			[IDLE, 1.7, IDLE, false], [IDLE, 1.9, IDLE, true], [BUILD, 50, BUILD, false]]:
		put(id, {pos = ZERO, velocity = ZERO, state = row[0], order_pos = at(row[1], 0), hold = 1})
		move()
		same([sim.state[id], sim.pos[id] != ZERO], row.slice(2), row)


func test_a_crowded_unit_settles_short_of_a_taken_place() -> void:
	var id := place(define(MOBILE))
	var parked := place(0, 5, 0)
	for row: Array in [
		[{}, {}, true], [{state = IDLE, hold = 1}, {}, true], [{crowded = 0}, {}, false], [{pos = at(-1.1, 0)}, {}, false],
		[{}, {velocity = at(0, 1.1)}, false], [{}, {state = BUILD}, false], [{}, {pos = at(3, 0)}, false],
		[{}, {hold = 1}, true], [{}, {hold = 1, order_pos = at(5, 9)}, false],
	]:
		send(id, at(5, 0), {pos = ZERO, crowded = 1, hold = 0}.merged(row[0], true))
		put(parked, {pos = at(5, 0), order_pos = at(5, 0), velocity = ZERO, state = IDLE, hold = 0}.merged(row[1], true))
		move()
		same(sim.order_pos[id] == ZERO and sim.state[id] == IDLE, row[2], row)


func test_separation() -> void:
	var id := place(define(MOBILE))
	var heavy := place(define(MOBILE, {mass = 3, radius = 2}), 0, 3, 1)
	for other: Array in [[0, 0, 0.005], [0, 2.4, 0], [define({air = true}), 1, 0], [define({is_building = true}), -1, 9]]:
		put(place(other[0], 100, 100), {pos = at(other[1], other[2])})
	put(5, {pos = at(-1, 0)})
	sim._rebuild_hashes()
	near(sim._separation(id, ZERO, 1, false), at(0, -0.6 * 1.5))
	near(sim._separation(id, ZERO, 1, true), at(0, -0.6 * 1.5 * 1.9))
	sim._live_crowd_radius = [1, 1]
	same(sim._separation(id, ZERO, 1, false), ZERO, "beyond the live bound")
	sim.live_crowd_bound_enabled = false
	near(sim._separation(id, ZERO, 1, false), at(0, -0.9))

	sim.destroy(heavy)
	for i in 20:
		place(0, 1, 0)
	near(sim._separation(id, ZERO, 1, false), at(-1.4 * 12, 0), "twelve neighbours at most")


func test_a_crowded_unit_is_nudged_and_drifts() -> void:
	var id := place(define(MOBILE))
	var post := place(define(), 0, -2.2)
	move()
	var push := 0.2 * 1.9
	expect(id, {crowded = 1, velocity = at(0, 4 * 0.3 * push), pos = at(0, 0.3 * push + 0.4 * 0.3 * push)})
	put(id, {pos = at(0, -2)})
	move()
	expect(id, {velocity = at(0, 1.2), pos = at(0, -2 + 0.6 + 0.12)}, "both are capped")
	sim.destroy(post)
	move()
	expect(id, {crowded = 0})


func test_which_steps_are_clear() -> void:
	define(MOBILE)
	Ground.raise(ground, Rect2i(70, 64, 1, 1), 5.0)
	ground.set_structure(at(4, 4), 4, true)
	for row: Array in [
		[at(-30, 4), at(-22, 4), 9.0, true], [at(-3, 4), at(-1.5, 4), 1.0, true], [at(-3, 4), at(-1.3, 4), 1.0, false],
		[at(-3, 4), at(-0.1, 4), 0.0, true], [at(-3, 4), at(1, 4), 0.0, false], [at(-0.9, 4), at(-0.8995, 4), 1.0, true],
		[at(-0.9, 4), at(-0.8, 4), 1.0, false], [at(45, 4), at(46.9, 4), 1.0, true], [at(45, 4), at(47.1, 4), 1.0, false],
		[at(500, 4), at(512, 4), 0.0, false],
	]:
		same(sim._step_clear(row[0], row[1], row[2]), row[3], row)


func test_steering_is_chosen_every_third_tick() -> void:
	var id := place(define(MOBILE, {radius = 0.5, speed = 20, acceleration = 0}), 2, -5)
	ground.set_structure(at(2, 6), 1, true)
	send(id, at(2, 100))
	for row: Array in [[1, 0.0], [3, 0.35]]:
		sim.match_ticks = row[0]
		move()
		expect(id, {avoid_turn = row[1], yaw = row[1]})
	ground.set_structure(at(6, 6), 1, true)
	for row: Array in [[5, 0.35], [6, -0.35]]:
		sim.match_ticks = row[0]
		move()
		expect(id, {avoid_turn = row[1], yaw = row[1]})


func test_a_blocked_step_slides_turns_or_stops() -> void:
	var id := place(define(MOBILE, {braking = 0, radius = 0}))
	Ground.raise(ground, Rect2i(65, 60, 1, 8), 5.0)
	Ground.raise(ground, Rect2i(10, 10, 1, 1), 5.0)
	for row: Array in [
		[at(7.9, 0), at(10, 5), at(7.9, 0.5)], [at(7.4, 0), at(10, 0), at(7.4, 0) + heading(PI / 2 + 1.05)],
		[at(511.2, 0), at(5, 0), at(511.5, 0)], [at(-428, -428), at(200, 0), at(-428, -428)],
	]:
		put(id, {pos = row[0], velocity = row[1]})
		move()
		expect(id, {pos = row[2]})
		near(sim.velocity[id], (row[2] - row[0]) / DT, row, 0.001)


func test_gait_and_tracks() -> void:
	Ground.tilt(ground, 0, 0.5)
	var id := place(define(MOBILE, {speed = 10, radius = 2, leaves_tracks = true}), 0, 0, 1)
	send(id, at(0, 100))
	for i in 7:
		move()
	near(sim.track_events, [[Vector3(0, 1.5, 3), 0.0, 2.0, 1, id], [Vector3(0, 3, 6), 0.0, 2.0, 1, id]])
	expect(id, {gait = 7 / 3.2 * PI - TAU, track_accum = 1.0})
	sim.track_events.resize(4096)
	move(0.2)
	same([sim.track_events.size(), sim.track_accum[id]], [4096, 0.0])


func test_stuck_units_ask_for_routes_within_the_budget() -> void:
	var def := define(MOBILE, {acceleration = 0})
	var ids := range(26).map(func(i): return place(def, 10 * i, 0))
	for id: int in ids:
		send(id, at(10 * id, 100), {velocity = at(0, 1.1 if id == 25 else 0.9)})
	run(4, 0.125)
	same(terrain.calls, [])
	run(1, 0.125)
	same([sim.paths.size(), sim._repaths_this_tick], [24, 24])
	near(terrain.calls[1], ["find_path", at(0, 0.5625), at(0, 100), 1.4])
	run(1, 0.125)
	near([0, 24, 25].map(func(id): return sim.stuck_timer[id]), [-1.375, -1.5, 0.0])

	var target := place(define(), 0, 300, 1)
	for orders: Dictionary in [{build_target = target}, {build_target = -1, state = ATTACK_MOVE, attack_target = target}]:
		put(0, orders.merged({stuck_timer = 0.6}))
		sim._repaths_this_tick = 0
		move()
		same(terrain.calls[-1][2], at(0, 300), "the route leads to what it is after")


func test_a_chase_stops_in_range_and_ends_at_the_leash() -> void:
	var id := place(define(MOBILE, GUN, {range = 30, aggro_range = 40}))
	var target := place(define(), 0, 0, 1)
	for row: Array in [[25.5, 0, false], [25.6, 0, true], [10, 1, true]]:
		put(target, {pos = at(row[0], 0)})
		put(id, {pos = ZERO, velocity = ZERO, state = ATTACK, attack_target = target, blocked_shot = row[1]})
		move()
		same(sim.pos[id].x > 0, row[2], row)
	for row: Array in [[64, -1, ATTACK], [64.1, target, ATTACK], [64.1, -1, MOVE]]:
		put(id, {pos = ZERO, guard_pos = at(0, row[0]), forced_target = row[1]})
		move()
		expect(id, {state = row[2]})
	expect(id, {attack_target = -1, order_pos = at(0, 64.1)})
	same(sim.paths[id], PackedVector3Array([at(0, 64.1)]))


func test_a_blocked_chase_takes_a_route() -> void:
	var target := place(define(), 90, 4, 1)
	var id := place(define(MOBILE, GUN), 0, 4)
	Ground.block(ground, Vector2i(68, 64))
	terrain.route = func(_from, _to): return [at(0, 50)]
	put(id, {state = ATTACK, attack_target = target, forced_target = target})
	sim.match_ticks = 100
	move()
	expect(id, {_pursuit_walk_tick = 105, _pursuit_walk_clear = 0, pursuit_cooldown = 1.5, velocity = at(0, 4)})
	sim.paths.clear()
	Ground.block(ground, Vector2i(68, 64), 0)
	sim.match_ticks = 104
	move()
	same([sim.velocity[id], terrain.calls.size()], [ZERO, 2], "the old answer stands, and it is too soon for a new route")
	sim.match_ticks = 105
	move()
	expect(id, {_pursuit_walk_tick = 111, _pursuit_walk_clear = 1})
	check(sim.velocity[id].x > 3.9)


func test_a_mixed_group_crosses_a_ramp_and_stands_in_formation() -> void:
	var map := ExampleTerrain.new()
	sim.terrain_object = map
	var nimble := {speed = 9, acceleration = 14, braking = 20, turn_rate = 3}
	var kinds := [define(MOBILE, nimble, GUN, {radius = 1.9}), define(MOBILE, nimble, {radius = 1.2, speed = 7}),
			define(MOBILE, nimble, GUN, {radius = 1.5, ballistic = true})]
	var ids := range(12).map(func(i): return place(kinds[i % 3], -150 + 6 * (i % 4), -100 + 6 * (i >> 2)))
	place(define(BUILDING), -96, 8)
	var destination := Vector3(-140, 6, 30)
	sim.order_move(ids, destination, false, at(-1, 0))
	var slots := ids.map(func(id): return sim.order_pos[id])

	for tick in 2400:
		sim.tick(1.0 / 30)
		for id: int in ids:
			check(absf(sim.pos[id].y - sim.prev_pos[id].y) < 1, ["over a cliff", id, sim.pos[id]])
			check(not map.native.is_built_over(sim.pos[id]), ["in a footprint", id, sim.pos[id]])
	for id: int in ids:
		same([sim.state[id], sim.pos[id].y > 5], [IDLE, true], id)
		near(sim.pos[id], slots[id], id, 2.5)
		near(sim.yaw[id], -PI / 2, id)
