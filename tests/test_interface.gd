extends "support/sim_case.gd"

const CLASSES := ["TerrainNative", "SimEconomy", "PartBuffers", "UnitDrawer", "SandStamps", "SimNative"]


# Runs script code at the moment when its last reference is dropped.
class LastWords:
	extends PartBuffers
	var say: Callable

	func _init(words: Callable) -> void:
		say = words

	func _notification(what: int) -> void:
		if what == NOTIFICATION_PREDELETE:
			say.call()


func type_name(info: Dictionary) -> String:
	if info.type == TYPE_NIL:
		return "Variant" if info.usage & PROPERTY_USAGE_NIL_IS_VARIANT else "void"
	return String(info.class_name) if info.class_name else type_string(info.type)


func signature(method: Dictionary) -> String:
	var arguments: Array = method.args.map(func(a): return "%s: %s" % [a.name, type_name(a)])
	for i in method.default_args.size():
		arguments[i - method.default_args.size()] += " = " + var_to_str(method.default_args[i])
	return "%s(%s)" % [method.name, ", ".join(arguments)]


func describe(method: Dictionary) -> String:
	var marks := {METHOD_FLAG_NORMAL: "", METHOD_FLAG_NORMAL | METHOD_FLAG_CONST: " const"}
	var mark: String = " static" if method.flags & METHOD_FLAG_STATIC else marks[method.flags]
	return "func %s -> %s%s" % [signature(method), type_name(method["return"]), mark]


func test_the_class_database_shows_exactly_the_interface() -> void:
	var lines := []
	for name: String in CLASSES:
		lines.append("class %s extends %s" % [name, ClassDB.get_parent_class(name)])
		lines += ClassDB.class_get_signal_list(name, true).map(func(s): return "signal " + signature(s))
		var methods := ClassDB.class_get_method_list(name, true).map(describe)
		var prefix := "_p_" if name == "SimNative" else ""
		for property in ClassDB.class_get_property_list(name, true):
			var names := [prefix, property.name, type_name(property)]
			lines.append("var %s: %s" % names.slice(1))
			same(methods.pop_front(), "func %sset_%s(v: %s) -> void" % names)
			same(methods.pop_front(), "func %sget_%s() -> %s const" % names)
			same(property.usage, PROPERTY_USAGE_NONE if property.name == "rng" else PROPERTY_USAGE_DEFAULT)
			same(property.hint_string, "RandomNumberGenerator" if property.name == "rng" else "")
		lines += methods
		same(ClassDB.class_get_integer_constant_list(name, true).size(), 0)

	var expected := Array(FileAccess.get_file_as_string("res://tests/support/interface.txt").split("\n", false))
	expected = expected.filter(func(line): return not line.begins_with("#"))
	same(lines.size(), expected.size())
	for i in mini(lines.size(), expected.size()):
		same(lines[i], expected[i])
	var ours := Array(ClassDB.get_class_list()).filter(func(c): return ClassDB.class_get_api_type(c) == ClassDB.API_EXTENSION)
	same(ours.size(), CLASSES.size())


func test_everything_public_is_described_in_the_class_reference() -> void:
	var entry := RegEx.create_from_string(r'<(?:method|member|signal) name="(\w+)"[^>]*>\s*(?:<(?:return|param|description)[^>]*>\s*)*[^<\s]')
	for name: String in CLASSES:
		var described := entry.search_all(FileAccess.get_file_as_string("res://doc_classes/%s.xml" % name)).map(func(m): return m.strings[1])
		var properties := ClassDB.class_get_property_list(name, true)
		var methods := ClassDB.class_get_method_list(name, true).slice(2 * properties.size())
		for member: Dictionary in properties + methods + ClassDB.class_get_signal_list(name, true):
			check(member.name.begins_with("_") or member.name in described, [name, member.name])


func test_typed_and_untyped_calls_agree() -> void:
	var def := define(MOBILE)
	var untyped: Variant = sim
	var wide := (1 << 32) + 1
	var ids: Array[int] = [sim.spawn(def, wide, at(1, 2), true), untyped.spawn(float(def), wide, Vector3i(1, 0, 2))]
	for id in ids:
		expect(id, {team = 1, pos = at(1, 2), progress = 1.0})
	same([sim.is_alive(wide), untyped.is_alive(wide), sim.is_alive(-1)], [true, true, false])
	same([sim.def_radius(def), untyped.def_radius(def)], [1.0, 1.0])
	same([SimNative.vision_cell(ZERO), untyped.vision_cell(ZERO)], [Vector2i(32, 32), Vector2i(32, 32)])
	same([sim.placement_problem(def, at(600, 0), 0), untyped.placement_problem(def, at(600, 0))], ["OFF THE MAP", "OFF THE MAP"])
	same(untyped.formation_preview([0], ZERO, ZERO), sim.formation_preview(PackedInt32Array([0]), ZERO, ZERO, 1.0, 0))


func test_a_wrong_call_gives_the_ordinary_error() -> void:
	for row: Array in [
		[sim, "spawn", [0, 0], "expected 3 argument"],
		[sim, "spawn", [0, 0, ZERO, true, 1], "expected 4 argument"],
		[sim, "spawn", [0, 0, "there"], "argument 3 from String to Vector3"],
		[UnitDrawer.new(), "set_parts", [RefCounted.new()], "argument 1 from Object"],
	]:
		row[0].callv(row[1], row[2])
		expect_message(row[3])


## The sanitizers' allocator ends the process where a real one throws, so only the other builds run this.
func test_a_call_that_runs_out_of_memory_gives_one_error_and_its_neutral_value() -> void:
	if OS.has_environment("ASAN_OPTIONS"):
		return
	var mover := place(define(MOBILE))
	var newcomer := place(0, 5, 0)
	var crowd := PackedInt32Array()
	crowd.resize(1 << 24)
	crowd.fill(mover)
	var untyped: Variant = sim
	for row: Array in [
		["formation_preview", [], func(ids: PackedInt32Array) -> Array: return [
			sim.formation_preview(ids, at(50, 0), ZERO, 1.0, 0), untyped.formation_preview(ids, at(50, 0), ZERO)]],
		["formation_join_slot", Vector3.INF, func(ids: PackedInt32Array) -> Array: return [
			sim.formation_join_slot(ids, newcomer, at(50, 0), ZERO, 1.0), untyped.formation_join_slot(ids, newcomer, at(50, 0), ZERO)]],
	]:
		for time in ["", ", when a caller has written into the last failure's answer"]:
			var answers := []
			short_of_memory(func(): answers.append_array(row[2].call(crowd)))
			same(answers, [row[1], row[1]], row[0] + time)
			for path in 2:
				expect_message("SimNative.%s: failed with std::bad_alloc" % row[0])
			for answer: Variant in answers:
				if answer is Array:
					answer.append("what a caller wrote")
		check(row[2].call(PackedInt32Array([mover])).all(func(answer): return answer != row[1]), "and then it answers again")

	var made := []
	short_of_memory(func(): made.append(UnitDrawer.new()), 4 << 20)
	same(made, [null])
	expect_message("UnitDrawer.new: failed with std::bad_alloc")
	expect_message("'UnitDrawer' is not instantiable")



## The sanitizers' allocator ends the process where a real one throws, so only the other builds run this.
func test_a_call_that_runs_out_of_memory_answers_none_and_changes_nothing() -> void:
	if OS.has_environment("ASAN_OPTIONS"):
		return
	var factory := define(BUILDING, {kind = KIND_FACTORY})
	var unit := define()
	place(factory)
	for name: String in SIGNALS:
		for connection: Dictionary in sim.get_signal_connection_list(name):
			sim.disconnect(name, connection.callable)
	# Dead units stay listed until the next tick. With these, the grids list 2^18 ids, which fills their lists,
	# so that the next spawn has to grow them, and a search in the field's last cell gathers all but one.
	var corner := at(511, 511)
	for i in (1 << 18) - 1:
		sim.destroy(sim.spawn(unit, 0, corner, false))
	var untyped: Variant = sim
	for row: Array in [
		["pick_entity", -1, func() -> Array: return [sim.pick_entity(corner, 1.0, -1), untyped.pick_entity(corner, 1.0)]],
		["upgrade_target", -1, func() -> Array: return [sim.upgrade_target(factory, ZERO, 0), untyped.upgrade_target(factory, ZERO, 0)]],
		["placement_problem", "OUT OF MEMORY", func() -> Array: return [sim.placement_problem(factory, ZERO, -1), untyped.placement_problem(factory, ZERO)]],
		["spawn", -1, func() -> Array: return [sim.spawn(unit, 0, corner, false), untyped.spawn(unit, 0, corner, false)]],
	]:
		var answers := []
		short_of_memory(func(): answers.append_array(row[2].call()), 256 << 10)
		same(answers, [row[1], row[1]], row[0])
		for path in 2:
			expect_message("SimNative.%s: failed with std::bad_alloc" % row[0])
	same([sim.entity_count, sim.slot_count(), sim.is_alive(1)], [1, 2, false], "no entity is half made")
	same(sim.placement_problem(factory, ZERO), "OBSTRUCTION", "the grids of buildings are whole")
	same([sim.spawn(unit, 0, corner, false), sim.entity_count], [1, 2])


func test_a_grid_rebuild_that_runs_out_of_memory_leaves_the_grids_as_they_were() -> void:
	if OS.has_environment("ASAN_OPTIONS"):
		return
	# Units that have left the field are listed apart, in a list that the rebuild has to grow for all of them.
	var unit := define()
	var ids := range(8192).map(func(i): return place(unit, i % 90 - 45, i / 90 - 45))
	var listed := func() -> Array: return [sim._query_fine(ZERO, 60.0), sim._query_coarse(at(-40, 30), 20.0)]
	var before: Array = listed.call()
	var moved := sim.pos
	for id: int in ids:
		moved[id] = at(2000 + id, 0)
	sim.pos = moved
	short_of_memory(sim._rebuild_hashes, 48 << 10)
	expect_message("SimNative._rebuild_hashes: failed with std::bad_alloc")
	same(listed.call(), before)
	sim._rebuild_hashes()
	same(listed.call(), [PackedInt32Array(), PackedInt32Array()], "and the next rebuild lists them where they are")


func test_objects_are_counted_correctly_on_both_call_paths() -> void:
	var untyped: Variant = sim
	var economy := sim.get_economy(0)
	var counts := func() -> Array: return [economy, terrain, sim.rng].map(func(o): return o.get_reference_count())
	var use := func() -> void:
		same([sim.get_economy(0), untyped.get_economy(0), sim.get_economy(2)], [economy, economy, untyped.get_economy(2)])
		same([sim._p_get_terrain_object(), untyped.terrain_object], [terrain, terrain])
		sim._p_set_rng(sim._p_get_rng())
		sim.terrain_object = terrain
	var before_calls: Array = counts.call()
	for i in 3:
		use.call()
	same(counts.call(), before_calls)
	sim.free()
	economy.metal = 5
	same([economy.metal, terrain.calls], [5.0, []], "an economy outlives its simulation")


func test_an_argument_cannot_be_changed_under_a_running_call() -> void:
	var ids := PackedInt32Array([place(define(MOBILE, GUN)), place(0, 9)])
	var target := place(0, 0, 50, 1)
	on_next_terrain_call(func(): ids.resize(100000))
	sim.order_attack(ids, target)
	expect(1, {forced_target = target})


func test_the_simulation_may_be_freed_from_inside_its_own_call() -> void:
	var building := define(BUILDING)
	on_next_terrain_call(func(): sim.free())
	var doomed := sim
	doomed.spawn(building, 0, ZERO, true)
	same([is_instance_valid(sim), signals], [false, []])


## A debug engine refuses sim.free() in a handler, but lets the node go with its parent.
func test_the_simulation_outlasts_the_signal_in_which_it_is_freed() -> void:
	var parent := Node.new()
	parent.add_child(sim)
	var doomed := parent if OS.is_debug_build() else sim
	sim.entity_completed.connect(func(id: int):
		sim.entity_died.connect(func(_id): doomed.free())
		sim.destroy(id)
		signals.append(is_instance_valid(sim)))
	place(define())
	same([signals[-1], is_instance_valid(sim)], [true, false])
	if is_instance_valid(parent):
		parent.free()


func test_a_released_object_may_call_back_into_its_holder() -> void:
	var drawer := UnitDrawer.new()
	var draw := drawer.draw.bind(1, 0, 0, 0, false, [], [], [], [], [])
	var kept := PartBuffers.new()
	drawer.set_sim(sim)
	drawer.setup({part_def = [0]}, {}, [{kind = 9}], [], [])
	drawer.set_parts(LastWords.new(drawer.set_parts.bind(kept)))
	drawer.set_parts(PartBuffers.new())
	place(define())
	draw.call()
	same(kept.size(0), 16)

	sim.paths[0] = LastWords.new(func(): sim.paths = {})
	sim.reset()
	sim.paths = {0: 0, 1: LastWords.new(func(): sim.paths.clear()), 2: 0}
	sim.reset()

	place(0)
	var link := func() -> void:
		sim.terrain_object = LastWords.new(func():
			draw.call()
			signals.append(is_instance_valid(sim) and sim.is_powered(0)))
	link.call()
	sim.free()
	same(signals[-1], false, "a simulation that is being destroyed answers nothing")


func test_a_released_object_may_change_the_container_that_held_it() -> void:
	# Each script runs while the library lets go of its object, and changes the very container it was in.
	var unit := place(define(MOBILE))
	var factory := place(define(BUILDING, {kind = KIND_FACTORY}))
	var saved := sim.snapshot()
	sim.paths[unit] = LastWords.new(func(): sim.paths.clear())
	sim.destroy(unit)
	sim.paths[7] = PackedVector3Array([ZERO])
	same(sim.paths, {7: PackedVector3Array([ZERO])}, "paths, as an entity leaves it")
	sim.rally_point[factory] = LastWords.new(func(): sim.rally_point.erase(factory))
	sim.apply_command(["rally", factory, at(5, 5)], 0)
	sim.rally_point[8] = ZERO
	same(sim.rally_point, {8: ZERO}, "rally points, as a command replaces one")
	sim.muzzle_events.append(LastWords.new(func(): sim.muzzle_events.append_array([1, 2])))
	sim.restore(saved)
	same(sim.muzzle_events, [1, 2], "muzzle events, as a restore empties them")


func test_a_freed_object_is_not_handed_on_to_the_engine() -> void:
	var gone := Node.new()
	var arguments := [gone, RID()]
	var typed: Dictionary[Node, int] = {gone: 0}
	var plain := {gone: 0}
	gone.free()
	sim.build_queue = typed
	sim.production_queue = plain
	run(1)
	same([sim.planned_jobs(0), plain], [[], {}])
	SandStamps.new().callv("flush", arguments)
	expect_message("argument 1 from Object to RID")


func test_threads_that_only_read_leave_the_object_alive() -> void:
	Ground.raise(ground, Rect2i(64, 64, 1, 1), 3.0)
	var read := func() -> float:
		var sum := 0.0
		for i in 200000:
			sum += ground.height_at(ZERO)
		return sum
	var workers := range(4).map(func(_i): return Thread.new())
	for worker: Thread in workers:
		worker.start(read)
	for worker: Thread in workers:
		same(worker.wait_to_finish(), 600000.0)


func test_build_info() -> void:
	var pattern := RegEx.create_from_string(r"^NATIVE  \w+ \d+\.\d+  [A-Z][a-z]{2} \d\d? \d{4}$")
	check(pattern.search(SimNative.build_info()) != null, SimNative.build_info())


## The sanitizers' allocator ends the process where a real one throws, so only the other builds run this.
func test_a_packed_array_that_the_engine_cannot_grow_ends_the_call() -> void:
	if OS.has_environment("ASAN_OPTIONS"):
		return
	# What each builder may build is one table of 8192 × 8192 bytes.
	var builders := range(8192).map(func(_i): return BODY.merged({builds = [8191]}))
	short_of_memory(func(): sim.setup(builders, constants))
	check(heard.has("SimNative.setup: failed with std::bad_alloc"), "the library's error")
	heard.clear() # And the engine's allocator reports its own.
	same([sim.can_build(place(define(MOBILE)), 0), sim.alive.count(1)], [false, 1], "and the simulation goes on")

