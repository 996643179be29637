# Whatever scripts or other players throw at the library: no crash, no hang, nothing for the sanitizers.
# FUZZ_CALLS and FUZZ_SEED in the environment make the random calls run longer, or differently.
extends "support/case.gd"

const Defs := preload("res://example/unit_defs.gd")
const Models := preload("res://example/models.gd")

const CALLS_PER_WORLD := 200
const MAX_DEPTH := 3
const INTEGERS := [-1, -2, 127, 128, 255, 256, 4095, 4096, 8191, 8192, (1 << 20) + 1, (1 << 31) - 1, -(1 << 31), 1 << 32, 1 << 62]
const REALS := [0.0, -0.0, -1.0, 1e-300, 1e-7, 511.99, 512.0, -512.0, 1e4, 1e9, 3e38, -3e38, 1e300, INF, -INF, NAN]
const TYPES := [
	TYPE_BOOL, TYPE_INT, TYPE_FLOAT, TYPE_STRING, TYPE_VECTOR2, TYPE_VECTOR3, TYPE_ARRAY, TYPE_DICTIONARY, TYPE_OBJECT,
	TYPE_PACKED_BYTE_ARRAY, TYPE_PACKED_INT32_ARRAY, TYPE_PACKED_VECTOR3_ARRAY,
]


# A terrain script that does something of its own in every call, and now and then answers nonsense.
class MeddlingTerrain:
	var native := TerrainNative.new()
	var answer: Callable

	func find_path(from: Vector3, to: Vector3, _clearance: float) -> Variant:
		return answer.call([from.lerp(to, 0.5), to])

	func reachable_destination(_from: Vector3, to: Vector3) -> Variant:
		return answer.call(to)

	func set_structure(centre: Vector3, radius: float, present: bool) -> void:
		native.set_structure(centre, minf(radius, 64), present)
		answer.call(null)

	func clear_structures() -> void:
		native.clear_structures()
		answer.call(null)


var random := RandomNumberGenerator.new()
var tables: Dictionary = Models.new().tables
var definitions := quick_definitions()
var sim: SimNative
var terrain: MeddlingTerrain
var drawer: UnitDrawer
var parts: PartBuffers
var stamps: SandStamps
var calls := 0
var depth := 0
var meddling_left := 0
var methods := {}
var columns: Array = ClassDB.class_get_property_list("SimNative", true).slice(0, 67).map(func(p): return p.name)


func before() -> void:
	random.seed = OS.get_environment("FUZZ_SEED").to_int()
	seed(random.seed)


func after() -> void:
	end_world()
	heard.clear()


## The example's units, built in a few ticks, and a factory to upgrade to.
func quick_definitions() -> Array:
	var defs := Defs.all()
	defs.append(defs[Defs.FACTORY].merged({tier = 2}, true))
	for def: Dictionary in defs:
		def.merge({build_time = 1, metal_cost = 1, energy_cost = 1, builds = def.get("builds", []) + [defs.size() - 1]}, true)
	return defs


## A skirmish with everything going on in it.
func new_world() -> void:
	end_world()
	sim = SimNative.new()
	terrain = MeddlingTerrain.new()
	terrain.answer = func(sensible: Variant) -> Variant: return any_value() if meddle() and one_in(4) else sensible
	terrain.native.deposits = [Vector3(0, 0, 40)]
	terrain.native.relief_enabled = true
	sim.terrain_object = terrain
	sim.rng.seed = random.randi()
	sim.setup(definitions, {SQUAD_SLOTS = Defs.SQUAD_SLOTS, UNIT_DEFS = Defs})
	sim._prepare_vision()
	for i in 28:
		var id := sim.spawn(i >> 1, i % 2, Vector3(i % 2 * 30 - 15, 0, i * 3 - 50))
		sim.put("health", id, random.randf_range(1, 60) if i > 1 else 900)
		sim.queue_unit(id, Defs.SQUAD)
		sim.set_production_repeat(id, true)
		sim.order_build_line([id], Defs.GENERATOR, [Vector3(i * 20 - 30, 0, -70), Vector3(i * 20 - 30, 0, -85)], false)
		sim.structure_wrecks.append([i, Defs.GENERATOR, Vector3(i * 4 - 40, 0, -70), 3.0, 4.0])
	var engineer := sim.spawn(Defs.ENGINEER, 0, Vector3(-90, 0, 0))
	var factory := sim.spawn(Defs.FACTORY, 0, Vector3(-72, 0, 0))
	sim.queue_unit(factory, Defs.TANK)
	sim.set_production_repeat(factory, true)
	sim.order_build([engineer], definitions.size() - 1, sim.pos[factory])
	sim.order_assist([2], 0)
	for signal_info in ClassDB.class_get_signal_list("SimNative", true):
		sim.connect(signal_info.name, meddle.unbind(signal_info.args.size()))
	drawer = UnitDrawer.new()
	parts = PartBuffers.new()
	stamps = SandStamps.new()
	drawer.set_sim(sim)
	drawer.set_parts(parts)
	var any_motion: Array = tables.part_motion.map(func(_motion): return random.randi() % 31)
	drawer.setup(tables.merged({part_motion = any_motion}, true), {}, Defs.all(), [Color.RED], Defs.SQUAD_SLOTS)


func end_world() -> void:
	meddling_left = 0
	if sim:
		terrain.answer = func(sensible: Variant) -> Variant: return sensible
		sim.free()
		terrain.answer = Callable()


func step_and_draw() -> void:
	sim.tick(0.2)
	drawer.begin_frame(0.02, false, [], 0)
	drawer.register_hit_reaction(random.randi() % 28, Vector3.ONE, 50, calls * 0.02)
	drawer.draw(0.5, calls * 0.02, 0.02, 0, false, [], [], [], [], [])


func one_in(n: int) -> bool:
	return random.randi() % n == 0


func pick(choices: Array) -> Variant:
	return choices[random.randi() % choices.size()]


func several(type: int, nesting: int) -> Array:
	return range(pick([0, 1, 2, 3, 5, 9, 26] if nesting < 2 else [0, 2])).map(func(_i): return value_of(type, nesting + 1))


func any_value(nesting := 0) -> Variant:
	return null if one_in(12) else value_of(pick(TYPES), nesting)


## Mostly a plausible value, so that calls get past their first checks, and often an extreme one.
func value_of(type: int, nesting := 0) -> Variant:
	match type:
		TYPE_BOOL: return one_in(2)
		TYPE_INT: return pick(INTEGERS) if one_in(6) else random.randi() % pick([2, 14, 36])
		TYPE_FLOAT: return pick(REALS) if one_in(6) else random.randf_range(0, pick([1, 60]))
		TYPE_STRING, TYPE_STRING_NAME: return pick(columns) if not one_in(9) else "move"
		TYPE_VECTOR2: return Vector2(value_of(TYPE_FLOAT), value_of(TYPE_FLOAT))
		TYPE_VECTOR3: return Vector3(value_of(TYPE_FLOAT) - 30, 0 if one_in(2) else value_of(TYPE_FLOAT), -value_of(TYPE_FLOAT))
		TYPE_COLOR: return Color(value_of(TYPE_FLOAT), 0, 0)
		TYPE_RID: return RID()
		TYPE_CALLABLE: return pick([Callable(), meddle, meddle.unbind(1)])
		TYPE_OBJECT:
			return pick([terrain, terrain.native, sim, parts, SimEconomy.new(), RandomNumberGenerator.new(), null]) if nesting == 0 else SimEconomy.new()
		TYPE_ARRAY: return several(pick([TYPE_NIL, TYPE_INT, TYPE_VECTOR3, TYPE_ARRAY]), nesting)
		TYPE_DICTIONARY:
			var entries := {}
			for key: Variant in several(pick([TYPE_INT, TYPE_INT, TYPE_STRING]), nesting):
				entries[key] = any_value(nesting + 1)
			return entries
		TYPE_PACKED_BYTE_ARRAY, TYPE_PACKED_INT32_ARRAY: return type_convert(several(TYPE_INT, nesting), type)
		TYPE_PACKED_FLOAT32_ARRAY, TYPE_PACKED_FLOAT64_ARRAY: return type_convert(several(TYPE_FLOAT, nesting), type)
		TYPE_PACKED_VECTOR2_ARRAY: return PackedVector2Array(several(TYPE_VECTOR2, nesting))
		TYPE_PACKED_VECTOR3_ARRAY: return PackedVector3Array(several(TYPE_VECTOR3, nesting))
	return any_value(nesting)


## A copy of a well-formed value with something in it changed.
func mutated(value: Variant) -> Variant:
	if typeof(value) < TYPE_DICTIONARY or value.is_empty():
		return value_of(typeof(value), 1)
	var copy: Variant = value.duplicate()
	for i in pick([1, 1, 4]):
		var key: Variant = pick(copy.keys()) if copy is Dictionary else random.randi() % mini(copy.size(), pick([36, 1 << 16]))
		copy[key] = any_value(1) if typeof(copy) <= TYPE_ARRAY and one_in(6) else mutated(copy[key])
	if typeof(copy) <= TYPE_ARRAY and one_in(12):
		copy.make_read_only()
	return copy


## Well-formed arguments for the calls that random ones would never get into.
func sensible_arguments(object: Object, method: String) -> Array:
	var ids := PackedInt32Array(range(28))
	var point: Vector3 = value_of(TYPE_VECTOR3)
	match method:
		"setup":
			return [Defs.all(), {SQUAD_SLOTS = Defs.SQUAD_SLOTS, TURRET_T1 = 2}] if object == sim \
					else [tables, {motion = Models.Motion}, Defs.all(), [Color.RED], Defs.SQUAD_SLOTS]
		"apply_command":
			return [pick([
				["move", ids, point, true, point, 2, 1], ["attack", ids, 5], ["assist", ids, 6], ["rally", 6, point],
				["build_line", ids, Defs.FACTORY, [point, -point], false, true], ["queue_unit", 6, Defs.TANK],
				["build", ids, Defs.RADAR, point, true], ["cancel_queued", 6, 0], ["repeat_queue", 6, false], ["clear_queue", 6],
			]), 0]
		"draw":
			var positions := sim.pos.slice(0, 28)
			return [0.5, 1.0, 0.02, 0, true, ids, PackedByteArray([1]), positions, PackedFloat64Array(range(28)), [range(26), range(1, 15)]]
	var getter := method.replace("set_", "get_")
	return [object.call(getter)] if getter != method and object.has_method(getter) else []


## One call of any method or accessor that the class database lists.
func random_call() -> void:
	calls += 1
	var object: Object = pick([sim, sim, sim, sim, sim, drawer, drawer, terrain.native, parts, stamps, sim.get_economy(0)])
	if object == null:
		return
	var listed: Array = methods.get_or_add(object.get_class(), [])
	if listed.is_empty():
		listed.assign(ClassDB.class_get_method_list(object.get_class(), true))
	var method: Dictionary = pick(listed.slice(346) if object == sim and not one_in(3) else listed)
	if object == sim and one_in(6):
		method = pick(listed.filter(func(m): return m.name in ["destroy", "kill", "spawn", "apply_command"]))

	var arguments := sensible_arguments(object, method.name)
	if method.name == "restore":
		arguments = [damaged_snapshot()]
	elif arguments and not one_in(4):
		var index := random.randi() % arguments.size()
		arguments[index] = mutated(arguments[index])
	else:
		arguments = method.args.map(func(argument): return any_value() if one_in(40) else value_of(argument.type))
	object.callv(method.name, arguments)


## A random call from inside a signal handler, the terrain script or the profiler.
func meddle() -> bool:
	if meddling_left <= 0 or depth >= MAX_DEPTH or one_in(2):
		return false
	meddling_left -= 1
	depth += 1
	random_call()
	depth -= 1
	return true


func damaged_snapshot() -> PackedByteArray:
	var bytes := sim.snapshot()
	if bytes.is_empty() or one_in(5):
		return bytes.slice(0, random.randi() % (bytes.size() + 1))
	if one_in(2):
		return var_to_bytes(mutated(bytes_to_var(bytes)))
	for flip in pick([1, 3, 20]):
		bytes[random.randi() % bytes.size()] ^= 1 << random.randi() % 8
	return bytes


func test_random_calls() -> void:
	var wanted := OS.get_environment("FUZZ_CALLS").to_int()
	while calls < (wanted if wanted > 0 else 20000):
		new_world()
		for i in CALLS_PER_WORLD:
			meddling_left = 8
			random_call()
			if i % 5 == 0:
				step_and_draw()
		heard.clear()


func test_a_refused_call_changes_nothing() -> void:
	var refusals := 0
	for world in 10:
		new_world()
		for i in CALLS_PER_WORLD:
			var saved := sim.snapshot()
			heard.clear()
			random_call()
			if heard.size() == 1 and (heard[0].begins_with("Sim.") or heard[0].contains("callv")):
				refusals += 1
				check(sim.snapshot() == saved, heard[0])
	check(refusals > 50, refusals)


func test_damaged_snapshots() -> void:
	new_world()
	for i in 12:
		step_and_draw()
	var sound := sim.snapshot()
	var outcomes := {}
	for i in 600:
		sim.restore(sound)
		var saved := sim.snapshot()
		heard.clear()
		sim.restore(damaged_snapshot())
		var refused := "Sim.restore: bad snapshot" in heard
		outcomes[refused] = true
		check(not refused or sim.snapshot() == saved, i)
		step_and_draw()
	same(outcomes.size(), 2, "some are refused, and some are taken")


func test_a_full_house() -> void:
	new_world()
	sim.reset()
	sim.match_mode = 1
	for id in 8192:
		sim.spawn([Defs.TANK, Defs.SQUAD, Defs.ARTILLERY, Defs.BEAST, Defs.GUNSHIP][id % 5], id % 2, Vector3(id % 91, 0, id / 91) * 4)
	for id in 4100:
		sim._fire(id, Defs.ARTILLERY, 8191 - id)
	same([sim.spawn(0, 0, Vector3.ZERO), sim.shot_alive.count(1)], [-1, 4096])
	sim.order_move(range(4096), Vector3(-300, 0, 0))

	var event_arrays := [sim.muzzle_events, sim.impact_events, sim.hit_reaction_events, sim.death_events, sim.track_events]
	for events: Array in event_arrays:
		events.resize(4090)
	for i in 40:
		step_and_draw()
	same(event_arrays.map(func(events): return events.size()), [4096, 4096, 4096, 4096, 4096])
	same(sim.entity_count, sim.alive.count(1))
	digest("full_house", sim.snapshot())
