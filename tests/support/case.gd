# Base of every test file: the checks, and the engine messages heard so far.
extends RefCounted

const TOLERANCE := 0.0001

var failures: Array[String] = []
## Errors and warnings that no check has claimed yet. Any left at the end fail the test.
var heard: Array[String]


func before() -> void:
	pass


func after() -> void:
	pass


func check(condition: bool, what: Variant = "") -> void:
	if not condition:
		_fail("not so", what)


## Equal in type and value, all the way down.
func same(actual: Variant, expected: Variant, what: Variant = "") -> void:
	if not _matches(actual, expected, 0.0):
		_fail("got %s, expected %s" % [_show(actual), _show(expected)], what)


## As same(), but reals may be off by the tolerance.
func near(actual: Variant, expected: Variant, what: Variant = "", tolerance := TOLERANCE) -> void:
	if not _matches(actual, expected, tolerance):
		_fail("got %s, expected about %s" % [_show(actual), _show(expected)], what)


## Claims the oldest unclaimed message, which must contain the text.
func expect_message(text: String) -> void:
	var message: Variant = heard.pop_front()
	if message == null or not message.contains(text):
		_fail("heard %s, expected a message with \"%s\"" % [_show(message), text], "")


## Reports bytes that must come out the same in every build.
func digest(name: String, bytes: PackedByteArray) -> void:
	print("@digest %s %s" % [name, bytes.hex_encode().sha256_text()])


## Runs a call with little address space to spare, so that a large allocation in it really fails. Small pieces
## first take up what the allocator keeps free from earlier calls, and a reserve too large for it to keep is
## given back before the limit is lifted, since starting prlimit takes memory too.
func short_of_memory(call: Callable, spare := 16 << 20) -> void:
	var kept := []
	for piece in 1024:
		kept.append(PackedByteArray())
		kept[-1].resize(64 << 10)
	var reserve := PackedByteArray()
	reserve.resize(96 << 20)
	var pid := str(OS.get_process_id())
	var soft := proc_line("/proc/self/limits", "Max address space").split(" ", false)[3]
	var used := proc_line("/proc/self/status", "VmSize:").get_slice(":", 1).to_int() * 1024
	var limited := OS.execute("prlimit", ["--pid", pid, "--as=%d:" % (used + spare)]) == 0
	check(limited, "the address space is limited")
	if limited:
		call.call()
		reserve.clear()
		same(OS.execute("prlimit", ["--pid", pid, "--as=%s:" % soft]), 0, "and the limit is lifted")


func proc_line(file: String, start: String) -> String:
	var lines := FileAccess.open(file, FileAccess.READ)
	var line := ""
	while not line.begins_with(start) and not lines.eof_reached():
		line = lines.get_line()
	return line


## A real as a column holds it.
func f32(value: float) -> float:
	return PackedFloat32Array([value])[0]


func _matches(a: Variant, b: Variant, tolerance: float) -> bool:
	if typeof(a) != typeof(b):
		return a == null and b == null
	if a == b and a is not Array:
		return true
	match typeof(a):
		TYPE_FLOAT:
			return absf(a - b) <= tolerance
		TYPE_VECTOR2, TYPE_VECTOR3:
			return a.distance_to(b) <= tolerance
		TYPE_COLOR:
			return _matches([a.r, a.g, a.b, a.a], [b.r, b.g, b.b, b.a], tolerance)
		TYPE_BASIS:
			return _matches([a.x, a.y, a.z], [b.x, b.y, b.z], tolerance)
		TYPE_TRANSFORM3D:
			return _matches([a.basis, a.origin], [b.basis, b.origin], tolerance)
		TYPE_DICTIONARY:
			return a.keys().map(str) == b.keys().map(str) and _matches(a.values(), b.values(), tolerance)
		TYPE_ARRAY, TYPE_PACKED_FLOAT32_ARRAY, TYPE_PACKED_VECTOR3_ARRAY:
			var element_matches := func(i: int) -> bool: return _matches(a[i], b[i], tolerance)
			return a.size() == b.size() and range(a.size()).all(element_matches)
	return false


func _show(value: Variant) -> String:
	return var_to_str(value).replace("\n", " ").left(500)


func _fail(problem: String, what: Variant) -> void:
	var trace := Engine.capture_script_backtraces()[0]
	var lines := []
	for frame in trace.get_frame_count():
		if trace.get_frame_file(frame).get_file().begins_with("test_"):
			lines.append(trace.get_frame_line(frame))
	failures.append("line %s: %s  %s" % [str(lines), problem, str(what)])
