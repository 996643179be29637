# Fog of war, radar and jamming.
extends "support/sim_case.gd"


## The vision cells around (32, 32), the one that begins at the origin, row by row.
func cells_of(team: int) -> Array:
	return range(30, 35).map(func(row): return "".join(Array(sim.visibility[team].slice(row * 64 + 30, row * 64 + 35))))


func test_without_fog_everything_begun_can_be_targeted() -> void:
	var site := sim.spawn(define(), 1, ZERO, false)
	sim._update_vision()
	same([sim.is_visible_to(9, ZERO), sim.is_explored_by(9, ZERO), sim.can_target(0, site), sim.vision_version], [true, true, false, 0])
	put(site, {build_started = 1})
	check(sim.can_target(0, site))
	for row: Array in [[-600, 0], [-496.1, 0], [-496, 1], [511.99, 63], [INF, 63], [NAN, 0]]:
		same(SimNative.vision_cell(at(row[0], 0)), Vector2i(row[1], 32), row)


func test_cells_are_seen_then_explored() -> void:
	var scout := place(define({vision = 32}), 8, 8)
	sim.spawn(0, 1, at(8, 8), false)
	place(0, 8, 8, 2)
	sim._prepare_vision()
	sim._update_vision()
	same(cells_of(0), ["00200", "02220", "22222", "02220", "00200"])
	put(scout, {pos = at(56, 8)})
	sim._update_vision()
	same(cells_of(0), ["00100", "01112", "11122", "01112", "00100"])
	same([sim.is_visible_to(0, ZERO), sim.is_explored_by(0, ZERO), sim.is_explored_by(1, ZERO), sim.is_explored_by(2, ZERO)], [false, true, false, false])


func test_higher_ground_stays_hidden() -> void:
	Ground.raise(ground, Rect2i(60, 60, 10, 10), 0.0, 1)
	Ground.raise(ground, Rect2i(64, 64, 1, 1), 0.0, 2)
	Ground.raise(ground, Rect2i(67, 63, 1, 1), 0.0, 2)
	place(define(), 9, 9)
	place(0, 7, 7, 1)
	sim._prepare_vision()
	sim._update_vision()
	same(cells_of(0), ["00000", "02200", "02220", "02220", "00000"], "its own cell is always seen")
	same(cells_of(1), ["00000", "02220", "02220", "02220", "00000"])


func test_the_dead_see_for_a_while() -> void:
	sim._prepare_vision()
	sim.match_ticks = 100
	sim.destroy(place(define()))
	sim._death_vision.append("junk")
	for row: Array in [[144, true, 2], [145, false, 1]]:
		sim.match_ticks = row[0]
		sim._update_vision()
		same([sim.is_visible_to(0, ZERO), sim._death_vision.size()], row.slice(1))


func test_radar_contacts_and_jamming() -> void:
	var radar := place(define({radar = 100}))
	var omni := define({radar = 100, omni = true})
	var enemy := sim.spawn(define(), 1, at(100, 0), false)
	var others := [place(2, 100.1, 0, 1), place(2, 5, 0, 0)]
	var jammer := place(define({jam = 10}), 0, 0, 1)
	for row: Array in [
		["out of reach", {pos = at(10.01, 0)}, 0, [], true, 0], ["jammed", {pos = at(10, 0)}, 0, [], false, 1],
		["unfinished", {progress = 0.5}, 0, [], true, 0], ["its own", {team = 0}, 0, [], true, 0],
		["an omni radar", {}, omni, [], true, 0], ["an unpowered jammer", {}, 0, [1], true, 0], ["an unpowered radar", {}, 0, [0], false, 0],
	]:
		put(jammer, {pos = ZERO, progress = 1, team = 1}.merged(row[1], true))
		put(radar, {def_id = row[2]})
		for team in 2:
			sim.get_economy(team).powered = team not in row[3]
		sim._vision_countdown = 0
		run(1)
		same([sim.is_radar_contact(0, enemy), sim.radar_jammed[radar]], row.slice(4), row[0])
		check(not (others + [-1, 99]).any(func(id): return sim.is_radar_contact(0, id)) and not sim.is_radar_contact(2, enemy))


func test_radar_lets_a_gun_hit_the_unseen_until_it_is_jammed() -> void:
	place(define(GUN, {range = 90, vision = 20, reload = 0.2}))
	var enemy := place(define({max_health = 9000}), 80, 0, 1)
	var damage_over := func(ticks: int) -> float:
		var health := sim.health[enemy]
		run(ticks)
		return health - sim.health[enemy]
	sim._prepare_vision()
	same(damage_over.call(30), 0.0)
	place(define({radar = 100}), 0, 10)
	check(damage_over.call(40) > 0 and not sim.is_visible_to(0, sim.pos[enemy]))

	# A gun keeps the target that it has, so jamming shows with the next one.
	place(define({jam = 200}), 150, 0, 1)
	run(6)
	sim.destroy(enemy)
	run(30)
	place(1, 80, 0, 1)
	same(damage_over.call(40), 0.0)
