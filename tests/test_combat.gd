# Choosing targets, aiming and firing.
extends "support/sim_case.gd"


func shots_fired() -> int:
	return take(sim.muzzle_events).size()


func test_targets_are_ranked_by_class_and_then_by_distance() -> void:
	var gun := place(define(GUN))
	var best_first := [
		place(0, 0, 18, 1), place(0, 0, 19, 1), place(define(GUN, {is_building = true}), 0, 16, 1),
		place(define(GUN, {build_power = 1}), 0, 14, 1), place(define(GUN, {ground_attack = false}), -9, 0, 1),
		place(define(), 9, 0, 1), sim.spawn(0, 1, at(0, 10), false), place(4, 0, 20, 1),
	]
	put(best_first[6], {build_started = 1})
	for never: Array in [[0, 0, 2, 0], [define(GUN, {air = true}), 0, 2, 1], [0, 0, 20.1, 1]]:
		place.callv(never)
	sim.spawn(0, 1, at(0, 2), false)
	for id: int in best_first:
		same(sim._find_target(gun, 20), id)
		sim.destroy(id)
	same([sim._find_target(gun, 20), sim._find_target(-1, 20)], [-1, -1])


func test_a_target_is_kept_until_a_better_class_or_it_is_gone() -> void:
	var gun := place(define(GUN, {damage = 0.001}))
	var first := place(define(), 15, 0, 1)
	run(1)
	place(1, 5, 0, 1)
	run(12)
	expect(gun, {attack_target = first, state = IDLE})
	var builder := place(define({build_power = 1}), 19, 0, 1)
	put(gun, {retarget_timer = 0.15})
	for target: int in [first, builder]:
		run(1)
		expect(gun, {attack_target = target})
	put(builder, {pos = Vector3(19, 9, 0)})
	run(1)
	expect(gun, {attack_target = -1, retarget_timer = 0.4})

	sim.order_attack([gun], place(1, 0, -90, 1))
	shots_fired()
	run(20)
	same([shots_fired(), sim.aim_yaw[gun]], [0, f32(-PI)], "an ordered target is tracked at any distance")
	sim.destroy(sim.forced_target[gun])
	run(1)
	expect(gun, {forced_target = -1, attack_target = 2})


func test_an_idle_unit_gives_chase_and_goes_back() -> void:
	var id := place(define(MOBILE, GUN, {aggro_range = 30, damage = 100, reload = 9}), 0, 0)
	var prey := place(define(), 29, 0, 1)
	put(id, {state = MOVE, order_pos = at(0, 99)})
	run(1)
	expect(id, {attack_target = -1}, "not while it is on its way")
	put(id, {state = IDLE, retarget_timer = 0, pos = ZERO, velocity = ZERO, guard_pos = at(9, 9)})
	run(1)
	expect(id, {state = ATTACK, attack_target = prey, guard_pos = ZERO})
	run_until(func(): return shots_fired() > 0)
	near(sim.pos[id].x, 9.2)
	run_until(func(): return sim.state[id] != ATTACK)
	expect(id, {state = MOVE, order_pos = ZERO})
	put(id, {state = ATTACK, pos = at(2.4, 0), order_pos = at(9, 9)})
	run(1)
	expect(id, {state = IDLE, order_pos = at(9, 9)}, "near enough to its post")


func test_guns_fire_once_they_are_lined_up() -> void:
	var target := place(define({max_health = 9000}), 10, 0, 1)
	constants.TURRET_T1 = 2
	for row: Array in [
		["a turret", {turret_turn_rate = 1}, 15], ["the wide tolerance", {turret_turn_rate = 1}, 11],
		["a body", {has_turret = false, turn_rate = 2}, 8], ["spinning up", {spin_up = 0.45}, 6],
	]:
		var id := place(define(GUN, row[1]))
		put(id, {retarget_timer = 0})
		same(run_until(func(): return shots_fired() > 0), row[2], row[0])
		expect(id, {reload_timer = 1.0, since_shot = 0.0})
		sim.destroy(id)

	var moving := place(3)
	put(moving, {velocity = at(0.71, 0), forced_target = target})
	var beside := place(1, 10.05, 0)
	put(beside, {forced_target = target})
	var unfinished := place(1)
	put(unfinished, {forced_target = target, progress = 0.99})
	run(20)
	same([shots_fired(), sim.yaw[moving], sim.aim_yaw[beside], sim.aim_yaw[unfinished]], [0, 0.0, 0.0, 0.0])


func test_the_recoil_of_a_fixed_building_neither_hides_it_nor_stops_it_turning() -> void:
	var shooter := place(define(GUN), 0, 50, 1)
	var body_gun := GUN.merged({has_turret = false, turn_rate = 1, muzzle_height = 0}, true)
	for row: Array in [[define(BUILDING, body_gun), true], [define(BUILDING, body_gun, {speed = 1}), false]]:
		var building := place(row[0])
		put(building, {velocity = at(9, 0), forced_target = shooter, yaw = 1})
		sim._fire(shooter, 0, building)
		same(take(sim.muzzle_events)[0][1].x == 0, row[1], "aimed straight at it")
		run(1)
		same(is_equal_approx(sim.yaw[building], 0.9), row[1], "turning to its target")
		near(sim.velocity[building], at(9, 0))
		sim.destroy(building)


func test_rotary_weapons_spin_down_and_idle_turrets_return() -> void:
	var id := place(define(GUN, {spin_up = 1, turret_turn_rate = 1}))
	put(id, {spin = 1, yaw = -1})
	run(2)
	expect(id, {spin = 1 - 0.2 / 2.2, aim_yaw = -0.2, since_shot = 100.2})


func test_a_defensive_turret_sweeps() -> void:
	var id := place(define(GUN, BUILDING, {kind = KIND_TURRET, turret_turn_rate = 2}))
	var twin := twin_rng()
	var yaw := 0.0
	var rising := false
	for step in 30:
		put(id, {scan_wait = 0.05, aim_yaw = 0})
		run(1)
		var onward := twin.randf() < 0.65
		rising = rising if onward else not rising
		yaw = wrapf(yaw + (1 if rising else -1) * (twin.randf_range(0.15, 0.55) if onward else twin.randf_range(0.6, 1.6)), -PI, PI)
		expect(id, {scan_yaw = yaw, scan_dir = int(rising), scan_wait = twin.randf_range(0.8, 4.5), aim_yaw = clampf(yaw, -0.07, 0.07)})
	run(1)
	same(sim.rng.state, twin.state)


func test_muzzles() -> void:
	var shape := {muzzle_height = 2, muzzle_forward = 3, barrel_spacing = Vector2(0.5, 0.25)}
	var muzzles := func(def: int) -> Array:
		var id := place(def, 100, 0)
		return range(5).map(func(k):
			put(id, {yaw = PI, aim_yaw = PI / 2, barrel = k})
			return sim._muzzle_of(id, def) - Vector3(103, 2, 0))
	var across := func(offsets: Array) -> Array: return offsets.map(func(o): return Vector3(0, o[1] * 0.25, o[0] * 0.5))
	near(muzzles.call(define(GUN, shape, {barrels = 3})), across.call([[1, 0], [-1, 0], [-1, 0], [1, 0], [-1, 0]]))
	near(muzzles.call(define(GUN, shape, {barrels = 5})), across.call([[1, 1], [-1, -1], [-1, 1], [1, -1], [-1, 1]]))
	near(muzzles.call(define(GUN, shape, {has_turret = false}))[1], Vector3(-3, 0, -3))
	var squad := define(GUN, shape, {squad = true, barrels = 5})
	near(muzzles.call(squad)[1], ZERO, "a squad without slots")
	sim.setup(defs, {SQUAD_SLOTS = [at(1, 0), Vector3(0, 1, 2)]})
	near(muzzles.call(squad).slice(0, 3), [at(-1, 0), Vector3(0, 1, -2), at(-1, 0)])
	sim._d_barrels = [0, 0, 0, 0]
	sim._fire(0, 0, 1)
	near([muzzles.call(0)[1], sim._gun_facing(0, 0), sim._gun_facing(0, 2), sim._gun_facing(-1, 0)], [ZERO, at(1, 0), at(0, -1), ZERO])


func test_a_ballistic_gun_elevates_to_its_target() -> void:
	var def := define(GUN, {ballistic = true, gun_trunnion = Vector3(0, 1, -1), muzzle_height = 1, muzzle_forward = 2})
	var id := place(def)
	var target := place(define({radius = 5}), 0, 0, 1)
	same(sim._gun_elevation(id, def), 0.0)
	put(id, {attack_target = target})
	for row: Array in [[102, atan2((3 - 1 + 76) / 2.0, 50)], [4, atan2((3 - 1 + 0.76) / 0.2, 50)], [22, 0.25], [402, 0.92]]:
		put(target, {pos = at(0, row[0])})
		near(sim._gun_elevation(id, def), row[1], row)
		near(sim._muzzle_of(id, def), Vector3(0, 1 + 3 * sin(row[1]), -1 + 3 * cos(row[1])))


func test_a_shot_follows_the_order_of_its_random_draws() -> void:
	Ground.tilt(ground, 0.1, 0)
	var def := define(GUN, {accuracy = 0.5, spread = 0.02, recoil = 6, mass = 2, barrels = 2, splash_radius = 3, impact_impulse = 7})
	var shooter := place(def)
	var targets := [place(define({radius = 2}), 30, 5, 1), place(define({radius = 2, air = true}), 4, 3, 1)]
	var twin := twin_rng()
	var muzzle := Vector3(0, 0.6, 0)
	for slot in 21:
		var target: int = targets[slot % 2]
		put(target, {velocity = at(0, 5)})
		put(shooter, {velocity = ZERO})
		sim._fire(shooter, def, target)

		var aim := sim.pos[target] + Vector3(0, 1.2, 0)
		aim += at(0, 5) * aim.distance_to(muzzle) / 50
		if twin.randf() >= 0.5:
			aim += (aim - muzzle).cross(Vector3.UP).normalized() * (-2.5 if twin.randf() < 0.5 else 2.5) * twin.randf_range(1.8, 3)
			aim.y = ground.height_at(aim) if target == targets[0] else aim.y
		var spread := minf(0.02, 0.18 * 2.5 / aim.distance_to(muzzle))
		var direction := muzzle.direction_to(aim).rotated(Vector3.UP, twin.randf_range(-spread, spread))
		direction = direction.rotated(direction.cross(Vector3.UP).normalized(), twin.randf_range(-spread, spread))

		near(sim.muzzle_events[slot], [muzzle, direction, 0, 10.0, shooter])
		expect(shooter, {velocity = at(direction.x, direction.z) * -3, barrel = (slot + 1) % 2})
		expect(slot, {shot_alive = 1, shot_pos = muzzle, shot_prev = muzzle, shot_origin = muzzle, shot_vel = direction * 50,
				shot_target = target, shot_damage = 10.0, shot_splash = 3.0, shot_impulse = 7.0, shot_life = 4.0, shot_gravity = 0.0})
	same(sim.rng.state, twin.state)


func test_kinds_of_shot() -> void:
	var target := place(define(), 0, 100, 1)
	var shooter := place(0)
	var light := define(GUN, {damage = 7.9})
	for def: int in [light, light, define(GUN, {damage = 8}), define(GUN, {damage = 1, laser = true, tier = 2}), light, light]:
		sim._fire(shooter, def, target)
	same([sim.shot_tracer.slice(0, 6), sim.shot_laser[3]], [PackedByteArray([0, 0, 1, 1, 1, 0]), 2])
	sim._fire(shooter, define(GUN, {guided = true}), target)
	expect(6, {shot_guided = 1, shot_life = 12.0})
	sim._fire(shooter, define(GUN, {ballistic = true, spread = 1}), target)
	expect(7, {shot_vel = Vector3(0, 38, 50), shot_gravity = 38.0, shot_life = 3.0})
	constants.TURRET_T1 = defs.size()
	put(shooter, {aim_yaw = 0.5})
	sim._fire(shooter, define(GUN), target)
	expect(8, {shot_vel = (heading(0.5) + Vector3(0, -0.225, 0)).normalized() * 50})

	shots_fired()
	sim._fire(target, light, target)
	same(shots_fired(), 0, "no shot at a point on top of the muzzle")


func test_projectile_slots_are_never_handed_out_twice() -> void:
	same([sim._alloc_projectile(), sim._alloc_projectile(), sim._alloc_projectile()], [0, 1, 2])
	for slot: int in [0, 1, 1, 0, 7, -1, 4096]:
		sim._retire_projectile(slot)
	same([sim._alloc_projectile(), sim._alloc_projectile(), sim._alloc_projectile()], [1, 0, 3])
	sim._shot_high_water = 4096
	sim._fire(place(define(GUN)), 0, place(0, 9, 0, 1))
	same([sim._alloc_projectile(), shots_fired(), sim.shot_alive.count(1)], [-1, 1, 0])


func test_a_ridge_stops_direct_fire_but_not_artillery() -> void:
	Ground.raise(ground, Rect2i(68, 60, 1, 8), 4.0)
	var target := place(define(), 72, 4, 1)
	var cannon := place(define(GUN, {range = 90}), 0, 4)
	run(40)
	same([shots_fired(), sim.blocked_shot[cannon], sim.reload_timer[cannon]], [0, 1, 0.0])
	place(define(GUN, {range = 90, ballistic = true, splash_radius = 6}), 0, 8)
	run(120, 1.0 / 30)
	check(sim.health[target] < 100)
	Ground.raise(ground, Rect2i(68, 60, 1, 8), 1.05)
	run(1)
	expect(cannon, {blocked_shot = 0, reload_timer = 1.0}, "a shot may graze the ground")
