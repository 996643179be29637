# The ten player commands: what is accepted, what it does, and what a game of them adds up to.
extends "support/economy_case.gd"


## One well-formed command of each kind, at its least size.
func every_kind(ids: PackedInt32Array, factory: int, target: int) -> Array:
	return [
		["move", ids, at(50, 0), true, at(1, 0)], ["assist", ids, target], ["attack", ids, target],
		["build", ids, HOUSE, at(100, 0), false], ["build_line", ids, HOUSE, [at(100, 0)], false, true],
		["queue_unit", factory, TANK], ["cancel_queued", factory, 0], ["repeat_queue", factory, true],
		["clear_queue", factory], ["rally", factory, at(9, 9)],
	]


func test_every_element_is_needed_and_must_have_its_exact_type() -> void:
	var lookalikes := {
		TYPE_STRING: [&"move", "dance", 0], TYPE_PACKED_INT32_ARRAY: [[1], PackedInt64Array([1]), PackedInt32Array(range(4097))],
		TYPE_VECTOR3: [Vector3i.ONE, Vector2.ONE, at(NAN, 0), Vector3(0, INF, 0)], TYPE_BOOL: [1, null], TYPE_INT: [1.0, true],
		TYPE_ARRAY: [PackedVector3Array([ZERO]), [ZERO, Vector2.ONE], [at(0, -INF)], range(257).map(func(_i): return ZERO)],
	}
	var factory := place(FACTORY, 0, 50)
	sim.queue_unit(factory, TANK)
	var commands := every_kind([place(BUILDER)], factory, site_of(HOUSE, 0, -30))
	var saved := sim.snapshot()
	for command: Array in commands:
		check(sim.valid_command(command), command)
		for i in command.size():
			var broken: Array = lookalikes[typeof(command[i])].map(func(value): return command.slice(0, i) + [value] + command.slice(i + 1))
			for bad: Array in broken + [command.slice(0, i)]:
				check(not sim.valid_command(bad), [command[0], i])
				sim.apply_command(bad, 0)
	same(sim.snapshot(), saved)


func test_limits_of_values() -> void:
	var ids := PackedInt32Array(range(4096))
	var move := ["move", ids, ZERO, false, ZERO]
	for row: Array in [
		[move + [2], true], [move + [4.0, 2, "ignored"], true], [move + [0.99], false], [move + [4.5], false],
		[move + [NAN], false], [move + [true], false], [move + [1, -1], false], [move + [1, 3], false], [move + [1, 1.0], false],
		[["queue_unit", 0, defs.size()], false], [["build", ids, -1, ZERO, true], false], [["queue_unit", 0, 1 << 32], false],
		[["cancel_queued", -5, -5], true], [["build_line", ids, 0, range(256).map(func(_i): return ZERO), true, true], true],
	]:
		same(sim.valid_command(row[0]), row[1], row[0].slice(2, 7))


func test_a_player_commands_only_its_own() -> void:
	var builder := place(define(defs[BUILDER], GUN))
	var factory := place(FACTORY, 0, 50)
	sim.queue_unit(factory, TANK)
	sim.order_build([builder], HOUSE, at(200, 0))
	var targets := [site_of(HOUSE, 0, -30), place(TANK, 30, 30, 1)]
	var saved := sim.snapshot()
	for target: int in targets:
		for command: Array in every_kind([builder, -1, 8192], factory, target):
			sim.apply_command(command, 1)
		for command: Array in every_kind([], (1 << 32) + factory, target):
			sim.apply_command(command, 0)
	same(sim.snapshot(), saved)


func test_each_command_reaches_its_order() -> void:
	var ids := PackedInt32Array([place(define(defs[BUILDER], GUN)), place(BUILDER, 9)])
	var factory := place(FACTORY, 0, 50)
	var site := site_of(HOUSE, 0, -30)
	var enemy := place(TANK, 30, 30, 1)
	var saved := sim.snapshot()
	var line := [at(100, 0), at(120, 0)]
	for row: Array in [
		[["move", ids, at(50, 0), true, at(1, 0), 3, 2], sim.order_move.bind(ids, at(50, 0), true, at(1, 0), 3, 2)],
		[["move", ids, at(50, 0), false, ZERO], sim.order_move.bind(ids, at(50, 0))],
		[["assist", ids, site], func():
			sim.build_queue.clear()
			sim.order_assist(ids, site)],
		[["attack", ids, enemy], sim.order_attack.bind(ids, enemy)],
		[["build", ids, HOUSE, line[0], true], sim.order_build.bind(ids, HOUSE, line[0], true)],
		[["build_line", ids, HOUSE, line, false, true], sim.order_build_line.bind(ids, HOUSE, line, false, 1)],
		[["build_line", ids, HOUSE, line, true, false], sim.order_build_line.bind(ids, HOUSE, line, true, 0)],
		[["queue_unit", factory, TANK], sim.queue_unit.bind(factory, TANK)],
		[["cancel_queued", factory, 1], sim.cancel_queued.bind(factory, 1)],
		[["repeat_queue", factory, true], sim.set_production_repeat.bind(factory, true)],
		[["clear_queue", factory], sim.clear_queue.bind(factory)],
		[["rally", ids[0], at(1, 2)], func(): sim.rally_point[ids[0]] = at(1, 2)],
	]:
		var outcomes := [sim.apply_command.bind(row[0], 0), row[1], func(): pass].map(func(action: Callable):
			sim.restore(saved)
			sim.builders_split = true
			sim.production_queue[factory] = [TANK, SCOUT]
			sim.order_build(ids, HOUSE, at(200, 0))
			action.call()
			return sim.snapshot())
		check(outcomes[0] == outcomes[1] and outcomes[0] != outcomes[2], row[0][0])


func test_only_a_factory_is_commanded_to_queue_a_building() -> void:
	var maker := {builds = [MINE, TANK]}
	var builder := place(define(defs[BUILDER], maker))
	var factory := place(define(defs[FACTORY], maker), 50, 0)
	for id: int in [builder, factory]:
		for definition: int in [MINE, TANK]:
			check(sim.valid_command(["queue_unit", id, definition]))
			sim.apply_command(["queue_unit", id, definition], 0)
	sim.queue_unit(builder, MINE)
	same(sim.production_queue, {builder: [TANK, MINE], factory: [MINE, TANK]}, "the game's own call still may")


func test_a_lone_commander_raises_a_base_and_pays_its_prices() -> void:
	var commander := PackedInt32Array([place(BUILDER, -60, 0)])
	# A lambda cannot change a local number, but it can change an array.
	var earned := [0.0, 0.0]
	var play_until := func(condition: Callable) -> void:
		run_until(func():
			earned[0] += economy.metal_income * DT
			earned[1] += economy.energy_income * DT
			return condition.call())
		earned[0] -= economy.metal_income * DT
		earned[1] -= economy.energy_income * DT

	for job: Array in [[MINE, at(-95, 3)], [HOUSE, at(-60, -20)], [FACTORY, at(-20, 0)]]:
		sim.apply_command(["build", commander, job[0], job[1], true], 0)
	play_until.call(sim.is_complete.bind(4))
	same(range(2, 5).map(func(id): return [sim.def_id[id], sim.pos[id]]), [[MINE, at(-100, 0)], [HOUSE, at(-60, -20)], [FACTORY, at(-18, 2)]])

	for command: Array in [["rally", 4, at(10, 40)], ["queue_unit", 4, TANK], ["queue_unit", 4, SCOUT]]:
		sim.apply_command(command, 0)
	play_until.call(func(): return [5, 6].all(func(id): return sim.is_complete(id) and sim.state[id] == IDLE))
	for id: int in [5, 6]:
		near(sim.pos[id], at(10, 40), id, 6)
	near([economy.metal - earned[0] - 0.5, economy.energy - earned[1] - 2], [5000.0 - 5 * 100, 5000.0 - 5 * 40], "", 0.01)


func test_an_upgraded_factory_keeps_its_work_at_half_price() -> void:
	var old := place(FACTORY, 2, 2)
	var builder := place(BUILDER, 0, -12)
	sim.apply_command(["build", PackedInt32Array([builder]), BIG_FACTORY, at(2, 2), false], 0)
	var site := sim.build_target[builder]
	run(95)
	near(economy.metal, 5000 - 0.95 * 50)
	for command: Array in [["rally", old, at(0, 60)], ["repeat_queue", old, true], ["queue_unit", old, TANK], ["queue_unit", old, SCOUT]]:
		sim.apply_command(command, 0)
	run(1)
	var unit := sim.build_target[old]
	signals.clear()
	run_until(sim.is_complete.bind(site))
	same(signals, [["entity_died", old], ["entity_completed", site]])
	same([sim.production_queue, sim.production_repeat, sim.rally_point], [{site: [TANK]}, {site: true}, {site: at(0, 60)}])
	same([sim.build_target[site], sim.upgrades[site], ground.is_built_over(at(2, 2))], [unit, -1, true])
	run_until(sim.is_complete.bind(unit), 10)
