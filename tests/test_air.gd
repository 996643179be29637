# Aircraft. They turn at once here, so their heading after a step is the direction they wanted.
extends "support/sim_case.gd"

const PLANE := {air = true, speed = 20, range = 40, reload = 4, damage = 1, cruise_altitude = 20}


func fly(id: int, values := {}) -> Vector3:
	put(id, {pos = ZERO, yaw = 0, velocity = ZERO}.merged(values, true))
	sim._rebuild_hashes()
	sim._apply_movement(DT)
	return heading(sim.yaw[id])


func test_an_idle_aircraft_circles_its_order_position() -> void:
	var id := place(define(MOBILE, PLANE))
	for row: Array in [[30, at(1, 1)], [9, at(1, 0)], [4.5, at(1, -0.5)], [0, at(0, 1)]]:
		near(fly(id, {order_pos = at(0, row[0])}), row[1].normalized(), row)
	run(300)
	near(Vector2(sim.pos[id].x, sim.pos[id].z).length(), 9.0, "", 1.5)
	near(sim.pos[id].y, 20.0, "", 0.01)


func test_it_never_slows_much_and_stays_over_the_field() -> void:
	var id := place(define(MOBILE, PLANE, {turn_rate = 1}))
	for row: Array in [[3.0, 0.55], [1.1, 0.5 + 0.5 * cos(1)]]:
		fly(id, {state = MOVE, order_pos = heading(row[0]) * 99})
		expect(id, {velocity = heading(0.1) * 20 * row[1]})
	fly(id, {pos = at(520, 0)})
	same(sim.pos[id].x, 512.0)


func test_aircraft_yield_only_to_each_other() -> void:
	var id := place(define(MOBILE, PLANE))
	place(define({air = true}), 1, 0)
	place(define(), -1, 0)
	near(fly(id, {state = MOVE, order_pos = at(0, 99)}), at(-1.4 * 0.35, 1).normalized())


func test_altitude_looks_ahead_and_sinks_slowly() -> void:
	var id := place(define(MOBILE, PLANE))
	Ground.raise(ground, Rect2i(64, 68, 1, 1), 50.0)
	fly(id, {state = MOVE, order_pos = at(0, 99), pos = Vector3(0, 18, -3), climb_speed = 1})
	var climb := 1 + DT * (2.6 * 2 - 3.4)
	expect(id, {air_ground = 0.0, climb_speed = climb, pos = Vector3(0, 18 + climb * DT, -1)})
	fly(id)
	expect(id, {air_ground = 50.0, climb_speed = 14.0})
	fly(id, {pos = at(0, 60)})
	expect(id, {air_ground = 49.3})


func test_a_diver_drops_to_attack_and_overshoots_after_firing() -> void:
	var id := place(define(MOBILE, PLANE, {dive_attack = true}))
	var target := place(define(), 90, 0, 1)
	for row: Array in [[2.3, 90, at(0, 1), 20], [2.1, 90, at(1, 0), 20], [0, 90, at(1, 0), 9], [0, 100, at(1, 0), 20], [0, 9, at(1, 0), 9]]:
		put(target, {pos = at(row[1], 0)})
		near(fly(id, {state = ATTACK, attack_target = target, reload_timer = row[0], climb_speed = 0}), row[2], row)
		expect(id, {climb_speed = DT * 2.6 * row[3]}, row)


func test_a_stand_off_aircraft_keeps_its_distance_while_it_reloads() -> void:
	var id := place(define(MOBILE, PLANE, {stand_off = true, dive_attack = true}))
	var target := place(define(), 0, 0, 1)
	for row: Array in [[3.9, 30, at(1, 0.45)], [3, 36, at(1, 0)], [3, 29.7, at(1, 0.5)], [3, 5, at(1, 1)], [3.9, 41, at(0, -1)], [0, 30, at(0, -1)]]:
		put(target, {pos = at(0, -row[1])})
		near(fly(id, {state = ATTACK, attack_target = target, reload_timer = row[0]}), row[2].normalized(), row)


func test_dogfights() -> void:
	var id := place(define(MOBILE, PLANE))
	var foe := place(define({air = true}), 0, 0, 1)
	for row: Array in [
		["guns", at(0, 47), PI, at(0, 1)], ["lead", at(0, 49), PI, at(6, 49)], ["veer", at(0, 61), PI, at(0.7, 1)],
		["chase", at(0, 61), 0, at(6, 61)], ["veer early", heading(0.6) * 70, PI, heading(0.6) + at(0.7, 0)],
		["too wide to veer", heading(0.7) * 70, PI, heading(0.7) * 70 + at(6, 0)],
		["break left", at(0, -21), 0.5, at(-1.5, 1)], ["break right", at(0, -21), -0.5, at(1.5, 1)],
		["turn back", at(0, -23), 0.5, at(6, -23)],
	]:
		put(foe, {pos = row[1], yaw = row[2], velocity = at(10, 0)})
		near(fly(id, {state = ATTACK, attack_target = foe}), row[3].normalized(), row[0])
