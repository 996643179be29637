# Shots in flight, shields, and what a hit does.
extends "support/sim_case.gd"

const EAST := Vector3.RIGHT


## A shot of team 0 that covers 10 units in a tick.
func launch(from: Vector3, values := {}) -> int:
	var slot := sim._alloc_projectile()
	put(slot, {shot_alive = 1, shot_pos = from, shot_vel = EAST * 100, shot_life = 1, shot_damage = 3, shot_target = -1,
			shot_gravity = 0, shot_guided = 0, shot_splash = 0, shot_team = 0}.merged(values, true))
	return slot


func test_shots_fall_and_expire() -> void:
	var slot := launch(Vector3(0, 50, 0), {shot_gravity = 38, shot_life = 0.2, shot_target = 5})
	run(1)
	expect(slot, {shot_prev = Vector3(0, 50, 0), shot_pos = Vector3(10, 49.62, 0), shot_vel = Vector3(100, -3.8, 0)})
	run(1)
	expect(slot, {shot_alive = 0, shot_target = -1, shot_pos = Vector3(10, 49.62, 0)})
	same([sim.impact_events, sim._free_shots], [[], PackedInt32Array([slot])])


func test_guided_shots_turn_at_a_limited_rate() -> void:
	var target := place(define({radius = 5}), 0, 0, 1)
	for row: Array in [[heading(0.5), heading(PI / 2 - 0.26)], [heading(1.5), heading(1.5)], [-EAST, heading(PI / 2 + 0.26)]]:
		put(target, {pos = row[0] * 200})
		var slot := launch(Vector3(0, 3, 0), {shot_guided = 1, shot_target = target})
		run(1)
		near(sim.shot_vel[slot] / 100, row[1], row)


func test_a_shot_hits_the_first_enemy_on_its_way() -> void:
	var def := define({radius = 2})
	var ids := [place(def, 8, 0, 1), place(def, 5, 0, 1), place(def, 2, 0, 0), place(def, 3, 2.6, 1)]
	var slot := launch(Vector3(0, 1, 0))
	run(1)
	same(ids.map(func(id): return sim.health[id]), [100.0, 97.0, 100.0, 100.0])
	near(take(sim.impact_events), [[Vector3(3.4, 1, 0), EAST, 0, true, 3.0, 1, -EAST, false, 0.0, false]])
	same([sim.hit_reaction_events, sim.shot_alive[slot]], [[[ids[1], EAST, 3.0]], 0])

	var plane := place(define({air = true}), 10.5, 50, 1)
	launch(Vector3(0, 0.5, 51), {shot_damage = 100})
	run(1)
	check(sim.is_alive(plane), "touched only at the very end of the step")
	run(1)
	near(sim.impact_events, [[Vector3(10.5, 0.5, 51), EAST, 0, false, 100.0, 1, at(0, 1), true, 0.0, true]])
	near(sim.death_events[0].slice(6, 9), [EAST, Vector3(10.5, 0.5, 51), true])


func test_a_ground_hit_splashes() -> void:
	var def := define(MOBILE, {speed = 100, braking = 0})
	var ids := [place(def, 10.5, 0, 1), place(def, 10, -5, 1), place(def, 19, 0, 1), place(def, 10, 3, 0)]
	launch(Vector3(0, 1, 0), {shot_vel = Vector3(100, -90, 0), shot_splash = 8, shot_damage = 40, shot_impulse = 24})
	run(1)
	near(ids.map(func(id): return [sim.health[id], sim.velocity[id]]), [[60.0, ZERO], [80.0, at(0, -3)], [100.0, ZERO], [100.0, ZERO]])
	near(sim.impact_events, [[at(10, 0), Vector3(100, -90, 0).normalized(), 0, false, 40.0, 0, Vector3.UP, false, 8.0, false]])

	sim.impact_events.resize(4096)
	sim._impact(launch(ZERO, {shot_splash = 8, shot_damage = 40}), at(10, 0), ids[0])
	same([sim.health[ids[0]], sim.health[ids[1]], sim.impact_events.size(), sim.shot_alive.count(1)], [20.0, 60.0, 4096, 0], "a direct victim is hurt once")


func test_shots_meet_the_relief() -> void:
	ground.relief_enabled = true
	var crest: Vector3 = range(300).map(func(i): return at(i % 20 * 4.3, i * 0.9)).reduce(func(a, b): return a if ground.height_at(a) > ground.height_at(b) else b)
	for clearance: float in [0.01, -0.01]:
		var slot := launch(crest + Vector3(-10, ground.height_at(crest) + clearance, 0))
		run(1)
		same(sim.shot_alive[slot], int(clearance > 0))


func test_an_impact_spares_a_shot_that_a_handler_put_in_its_slot() -> void:
	var slot := launch(ZERO, {shot_damage = 100})
	sim.entity_died.connect(func(_id):
		sim._retire_projectile(slot)
		launch(at(50, 50)))
	sim._impact(slot, ZERO, place(define(), 0, 0, 1))
	expect(slot, {shot_alive = 1, shot_pos = at(50, 50)})


func test_a_shield_absorbs_collapses_and_reboots() -> void:
	var id := place(define({shield_radius = 5, shield_hp = 40, shield_regen = 20}), 15, 0, 1)
	var inside := launch(Vector3(11, 2, 3), {shot_vel = EAST})
	var friendly := launch(Vector3(2, 2, 3), {shot_team = 1})
	launch(Vector3(0, 2, 0))
	run(1)
	expect(id, {shield_hp = 10.0 + 2 - 3, shield_flash = 1.0, health = 100.0})
	near([sim.impact_events, sim.shot_alive[inside], sim.shot_alive[friendly]], [[[Vector3(10, 2, 0), EAST, 0, false, 3.0, 2]], 1, 1])

	launch(Vector3(5, 2, 0), {shot_damage = 11})
	run(1)
	expect(id, {shield_hp = -8.0, health = 100.0})
	run(16, 0.5)
	same([sim.shield_hp[id], sim._active_shields.size(), sim.shield_flash[id]], [6.0, 0, 0.0])
	run(5, 0.5)
	same([sim.shield_hp[id], sim._active_shields], [40.0, PackedInt32Array([id])])


func test_an_unpowered_shield_drains() -> void:
	var id := place(define({shield_radius = 5, shield_hp = 30, energy_storage = 1, energy_upkeep = 1}))
	for row: Array in [[30, 28.0], [1, 0.0], [-3, -3.0]]:
		put(id, {shield_hp = row[0]})
		run(1)
		same([sim.shield_hp[id], sim._active_shields.size()], [row[1], 0])


func test_a_shield_holds_until_the_phase_in_which_it_is_destroyed_ends() -> void:
	place(define({shield_radius = 5, shield_hp = 400}), 15, 0, 1)
	launch(Vector3(12, 1, 0), {shot_damage = 100})
	launch(Vector3(0, 2, 0))
	run(1)
	same([sim.is_alive(0), sim.impact_events.map(func(impact): return impact[5])], [false, [1, 2]])


func test_who_reacts_to_a_hit() -> void:
	var plane := define({air = true})
	for row: Array in [[define(), 7.9, true, 1], [0, 8, false, 1], [plane, 39, true, 0], [plane, 39, false, 1], [plane, 40, true, 1], [define(BUILDING), 9, false, 0]]:
		var id := place(row[0])
		sim._damage(id, row[1], ZERO, -1, EAST, ZERO, row[2])
		same([take(sim.hit_reaction_events).size(), sim.since_hit[id]], [row[3], 100.0 if row[1] < 8 else 0.0], row)
	var site := sim.spawn(plane, 0, ZERO, false)
	sim._damage(site, 50, ZERO, -1)
	expect(site, {health = 1.0})


func test_deaths_leave_records_and_buildings_a_wreck() -> void:
	var tank := place(define(MOBILE, {mass = 2, speed = 5}), 1, 2, 1)
	put(tank, {yaw = 0.5, velocity = at(1, 0)})
	sim._damage(tank, 100, Vector3(0, 40, 30), -1, EAST, at(7, 7), true)
	var site := sim.spawn(define(BUILDING), 0, at(20, 0), false)
	put(site, {build_started = 1, progress = 0.2})
	sim._next_wreck_id = 6
	sim.kill(site)
	near(sim.death_events, [
		[at(1, 2), 1.0, 1, false, 0, 0.5, EAST, at(7, 7), true, -1, at(1, 1.2)],
		[at(20, 0), 1.4, 0, true, 1, 0.0, ZERO, ZERO, false, 6, ZERO],
	])
	sim.death_events.resize(4096)
	var broken := place(1, 20, 0)
	put(broken, {health = INF})
	sim.kill(broken)
	same([sim.structure_wrecks, sim._next_wreck_id, sim.entity_count], [[[6, 1, at(20, 0), 4.0, 300.0]], 7, 0], "no room for the event, so no wreck")


func test_timid_units_flee() -> void:
	var id := place(define(MOBILE, {flees = true}))
	var attacker := place(define(), 0, 0, 1)
	for row: Array in [[at(-3, -4), EAST, 0, at(27, 36)], [ZERO, EAST, 0, at(45, 0)], [ZERO, Vector3.UP, 0, ZERO], [at(3, 0), EAST, 1.6, ZERO]]:
		put(attacker, {pos = row[0]})
		put(id, {flee_timer = row[2], order_pos = ZERO})
		sim._damage(id, 1, ZERO, attacker, row[1])
		expect(id, {order_pos = row[3], flee_timer = 1.6}, row)
