# The columns, properties, set-up and small queries of SimNative.
extends "support/sim_case.gd"


class Counterparts:
	static func counterpart(definition: int, faction: int) -> int:
		return (1 << 32) + 10 * definition + faction


# One method is misnamed, one takes too few arguments, one the wrong type, and one is missing.
class FaultyTerrain:
	var native := TerrainNative.new()

	func reachable(_from: Vector3, _to: Vector3) -> Vector3:
		return Vector3.ONE

	func find_path(_from: Vector3, _to: Vector3) -> Array:
		return []

	func set_structure(_centre: Vector2, _radius: float, _present: bool) -> void:
		pass


func test_a_new_simulation() -> void:
	var properties := ClassDB.class_get_property_list("SimNative", true)
	for i in 130:
		var length := 8192 if i < 52 else 4096 if i < 67 else 0
		var column: Variant = sim.get(properties[i].name)
		same([column.size(), PackedByteArray(column if i < 10 else []).count(1)], [length, 0], properties[i].name)
	for name in ["team_faction", "team_present", "eliminated", "_collapse_cursor", "_live_crowd_radius", "economies"]:
		same(sim.get(name).size(), 2, name)
	same([sim.live_crowd_bound_enabled, sim.builders_split, sim.visibility, sim.match_mode], [true, false, [], 0])
	var economy := sim.get_economy(1)
	same([economy.metal, economy.energy_cap, economy.efficiency, economy.powered], [0.0, 0.0, 1.0, true])
	run(2)
	same(sim.match_ticks, 2, "it ticks before any set-up")


func test_every_property_holds_its_own_value() -> void:
	define()
	var values := {}
	for property in ClassDB.class_get_property_list("SimNative", true):
		var mark := values.size() + 1
		var value: Variant = sim.get(property.name)
		match property.type:
			TYPE_OBJECT: continue
			TYPE_BOOL: value = not value
			TYPE_INT, TYPE_FLOAT: value += mark
			TYPE_ARRAY: value = [mark]
			TYPE_DICTIONARY: value = {mark: mark}
			_:
				value.resize(maxi(value.size(), 1))
				value[-1] = {TYPE_VECTOR2: Vector2(mark, 0), TYPE_VECTOR3: at(mark, 0)}.get(typeof(value[-1]), mark)
		values[property.name] = value
		sim.set(property.name, value)
	for name: String in values:
		same(sim.get(name), values[name], name)


func test_columns_are_copies_and_containers_are_shared() -> void:
	var id := place(define())
	var health := sim.health
	health[id] = 50
	expect(id, {health = 100.0})
	sim.health = health
	health[id] = 70
	sim._damage(id, 5, ZERO, -1)
	same([sim.health[id], health[id]], [45.0, 70.0])

	var shared := sim.health
	sim._damage(id, 5, ZERO, -1)
	same(shared[id], 40.0, "a copy sees native writes until the next refresh")
	sim.put("health", id, 1)
	same(shared[id], 40.0)

	var events := sim.hit_reaction_events
	same(events.size(), 2)
	events.clear()
	same(sim.hit_reaction_events, [])


func test_values_that_would_break_the_limits_are_refused() -> void:
	define()
	var saved := sim.snapshot()
	for row: Array in [
		["pos", PackedVector3Array([ZERO]), "8192 entries"], ["shot_life", PackedFloat32Array(), "4096 entries"],
		["_d_size", PackedVector3Array([ZERO, ZERO]), "1 entries"], ["_high_water", 8193, "0 to 8192"],
		["_high_water", -1, "0 to 8192"], ["_shot_high_water", 4097, "0 to 4096"],
		["rng", null, "a RandomNumberGenerator"],
	]:
		sim.set(row[0], row[1])
		expect_message("Sim.%s: expected %s" % [row[0], row[2]])
	for row: Array in [["alive", -1], ["alive", 8192], ["shot_alive", 4096]]:
		sim.put(row[0], row[1], 1)
		expect_message("Sim.put: expected an index")
	for name: String in ["_d_speed", "team_faction", "Alive"]:
		sim.put(name, 0, 1)
		expect_message("Sim.put: no array named " + name)
	same([sim.spawn(1, 0, ZERO), sim.spawn(-1, 0, ZERO)], [-1, -1])
	expect_message("Sim.spawn: expected")
	expect_message("Sim.spawn: expected")
	same(sim.snapshot(), saved)


func test_put_converts_as_the_engine_does() -> void:
	for row: Array in [
		["alive", true, 1], ["hold", 256, 0], ["barrel", -1, 255], ["team", -3.9, -3], ["state", (1 << 32) + 5, 5],
		["yaw", 0.1, f32(0.1)], ["yaw", 3, 3.0], ["yaw", null, 0.0], ["shot_vel", Vector3i(1, 2, 3), Vector3(1, 2, 3)],
	]:
		sim.put(row[0], 7, row[1])
		same(sim.get(row[0])[7], row[2], row)
	same([sim.is_alive(7), sim.entity_count, sim.slot_count()], [true, 0, 0])
	sim.put("alive", 7, 2)
	check(not sim.is_alive(7))


func test_each_definition_key_reaches_its_column() -> void:
	var renamed := {
		max_health = "health", pivot_threshold = "pivot", impact_impulse = "impulse", turret_turn_rate = "turret_turn",
		aggro_range = "aggro", splash_radius = "splash", cruise_altitude = "altitude", leaves_tracks = "tracks",
		dive_attack = "dive",
	}
	var numbers := """speed radius max_health build_power build_range metal_cost energy_cost build_time kind metal_income
		energy_income energy_upkeep metal_storage energy_storage damage range reload spin_up radar jam mass acceleration
		braking turn_rate pivot_threshold projectile_speed muzzle_height muzzle_forward barrels impact_impulse recoil
		spread turret_turn_rate aggro_range vision shield_radius shield_hp shield_regen splash_radius cruise_altitude
		accuracy footprint tier""".replace("\n\t\t", " ").split(" ")
	var flags := "is_building omni squad leaves_tracks has_turret ballistic flees air anti_air dive_attack guided stand_off".split(" ")
	var all := {size = Vector3(1, 2, 3), barrel_spacing = Vector2(4, 5)}
	for key in numbers:
		all[key] = all.size()
	sim.setup([all] + Array(flags).map(func(key): return {key: true}), {})
	for key: String in all:
		check(sim.get("_d_" + renamed.get(key, key))[0] == all[key], key)
	for i in flags.size():
		var column: PackedByteArray = sim.get("_d_" + renamed.get(flags[i], flags[i]))
		same([column[i + 1], column.count(1)], [1, 1], flags[i])


func test_derived_definition_values() -> void:
	for row: Array in [
		[7, {_d_build_time = 0.001, _d_reload = 0.05, _d_mass = 0.001, _d_barrels = 1, _d_vision = 28.0,
				_d_ground_attack = 1, _d_gun_elevates = 0}],
		[{mass = NAN, reload = 0.06, barrels = -3, ground_attack = null}, {_d_mass = 0.001, _d_reload = 0.06, _d_barrels = 1, _d_ground_attack = 0}],
		[{range = 30}, {_d_vision = 40.5}],
		[{range = 30, vision = 12}, {_d_vision = 12.0}],
		[{build_power = 72}, {_d_build_rate = 7.2}],
		[{build_power = 72, kind = KIND_FACTORY}, {_d_build_rate = 2.0}],
		[{laser = true, tier = 258}, {_d_laser = 2}],
		[{tier = 2}, {_d_laser = 0}],
		[{aggro_range = 9, damage = 1}, {_d_aggro = 0.0}],
		[{aggro_range = 9, speed = 1}, {_d_aggro = 0.0}],
		[{air = true, is_building = true}, {_d_air = 0}],
		[{gun_trunnion = Vector3(2, 1, -1), muzzle_height = 4, muzzle_forward = 5},
				{_d_gun_elevates = 1, _d_gun_bore = 7.0, _d_gun_rest = atan2(3, 6), _d_gun_trunnion_y = 1.0, _d_gun_trunnion_z = -1.0}],
	]:
		sim.setup([row[0]], {})
		expect(0, row[1], row[0])


func test_a_second_setup_replaces_everything() -> void:
	sim.setup([{radius = 1, builds = [1, -1, 7, 1], kind = 9, build_power = 36}, {radius = 4}, {radius = 9, air = true},
			{radius = 12, is_building = true}], {KIND_FACTORY = 9})
	var id := place(0)
	same([sim._open_margin, sim._max_crowd_radius, sim._d_build_rate[0]], [2, 9.0, 1.0])
	same(range(-1, 5).map(func(d): return sim.can_build(id, d)), [false, false, true, false, false, false])
	sim.setup([{kind = 9, build_power = 30}, {}], {})
	same([sim._open_margin, sim._max_crowd_radius, sim._d_build_rate[0], sim.can_build(id, 1)], [1, 0.0, 3.0, false])
	sim.setup([], {})
	same([sim._open_margin, sim._d_size.size(), sim.is_alive(id), sim.max_health_of(id)], [1, 0, true, 0.0])


func test_an_entity_without_a_definition_is_passed_over() -> void:
	var lost := place(define(MOBILE, GUN, {metal_income = 1}))
	var enemy := place(0, 5, 0, 1)
	sim.order_move([lost], at(50, 0))
	put(lost, {def_id = 99})
	run(10)
	expect(lost, {pos = ZERO, health = 100.0, def_id = 99})
	same([sim.attack_target[enemy], sim.get_economy(0).metal_income, sim.pick_entity(ZERO, 1)], [-1, 0.0, -1])
	sim.kill(lost)
	check(not sim.is_alive(lost))


func test_entity_queries() -> void:
	var flak := place(define(GUN, {anti_air = true, ground_attack = false, shield_hp = 40, shield_radius = 9}))
	var plane := sim.spawn(define({air = true, max_health = 7}), 1, ZERO, false)
	same([sim.can_engage(flak, plane), sim.can_engage(flak, flak), sim.can_engage(plane, flak)], [true, false, false])
	same([sim.is_air(plane), sim.is_complete(plane), sim.is_complete(flak), sim.shield_radius_of(flak)], [true, false, true, 9.0])
	for row: Array in [[10, 0.25], [-8, 0.0], [50, 1.0]]:
		put(flak, {shield_hp = row[0]})
		same(sim.shield_fraction(flak), row[1])
	sim.destroy(plane)
	same([sim.max_health_of(plane), sim.shield_fraction(plane), sim.slot_count()], [7.0, 0.0, 2])
	for bad: int in [-1, 8192]:
		for query in ["is_alive", "is_complete", "is_working", "is_air", "spawn_serial", "shield_fraction", "max_health_of",
				"def_radius", "is_powered", "get_economy", "faction_of", "formation_class", "factory_exit", "rally_of"]:
			check(not sim.call(query, bad), query)
		check(not sim.can_engage(flak, bad) and not sim.can_engage(bad, flak) and not sim.can_target(0, bad))


func test_factions() -> void:
	sim.set_factions([4, 1.7, 2])
	same(range(4).map(sim.faction_of), [4, 1, 2, 0])
	same(sim.faction_def(0, 3), 3)
	sim.setup([], {UNIT_DEFS = Counterparts})
	same([sim.faction_def(0, 3), sim.faction_def(9, 3)], [34, 30])
	sim.setup([], {UNIT_DEFS = Counterparts.new()})
	same(sim.faction_def(0, 3), 3, "only a Script is asked")


func test_the_economy_list_follows_assignments_only() -> void:
	var first := SimEconomy.new()
	for field in ["metal_income", "energy_income", "energy_upkeep", "metal_drain", "energy_drain", "efficiency"]:
		first.set(field, {metal_income = 10, energy_income = 10, energy_upkeep = 3, efficiency = 0.5}.get(field, 4))
	same([first.net_metal(), first.net_energy()], [8.0, 5.0])

	sim.economies = [first, 5, SimEconomy.new()]
	same(range(4).map(sim.is_powered), [true, false, true, false])
	sim.economies.clear()
	same([sim.get_economy(0), sim.is_powered(2)], [null, true])
	place(define({metal_income = 3}), 0, 0, 2)
	place(0, 0, 0, 1)
	run(1)
	var saved: Array = bytes_to_var(sim.snapshot()).__economies
	same([saved[1], saved[2].metal_income], [{}, 3.0])


func test_without_a_terrain_the_ground_is_flat_and_open() -> void:
	var script := GDScript.new()
	script.source_code = "extends Node\nvar native"
	script.reload()
	var node: Node = script.new()
	node.native = ground
	Ground.tilt(ground, 1, 0)
	sim.terrain_object = node
	expect(place(define(MOBILE), 5, 0), {pos = Vector3(5, 5, 0)})

	node.free()
	same(sim.terrain_object, null)
	var id := place(0, 20, 0)
	expect_message("no terrain linked")
	place(define(BUILDING), 0, 50)
	sim.order_move([id], at(30, 0))
	same(sim.paths[id], PackedVector3Array([at(30, 0)]))
	run(30)
	near(sim.pos[id], at(30, 0), "", 1.5)

	sim.terrain_object = ground
	expect(place(0, 9, 90), {pos = at(9, 90)}, "a TerrainNative is no terrain object")


func test_a_terrain_method_that_cannot_be_called_is_reported_once_per_link() -> void:
	var unit := define(MOBILE)
	var building := define(BUILDING)
	var faulty := FaultyTerrain.new()
	for link in 2:
		sim.terrain_object = faulty
		for i in 2:
			sim.order_move([place(unit)], at(30, 0))
			same([sim.order_pos[0], sim.paths[0]], [at(30, 0), PackedVector3Array([at(30, 0)])])
			place(building, 0, 50)
			sim.reset()
		for method: String in [
			"reachable_destination(from, to)", "find_path(from, to, clearance)", "set_structure(centre, radius, present)",
			"clear_structures()",
		]:
			expect_message(method)

	sim.terrain_object = terrain
	terrain.route = func(_from, _to): return null
	sim.order_move([place(unit)], at(30, 0))
	same(sim.paths, {}, "a method that answers nothing has been called all the same")
