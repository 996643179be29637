# Runs the test_ methods of one file, each on a fresh instance, and reports to tests/run.
# Arguments: the file, and the name of one test or "".
extends Node


# Hears every error and warning, of the engine, the library and the scripts alike.
class Listener:
	extends Logger
	var messages: Array[String] = []
	var script_errors: Array[String] = []

	func _log_error(
		_function: String, file: String, line: int, code: String, rationale: String,
		_editor_notify: bool, type: int, _backtraces: Array[ScriptBacktrace]
	) -> void:
		var text := rationale if rationale else code
		if type == ERROR_TYPE_SCRIPT:
			script_errors.append("%s:%d: %s" % [file, line, text])
		else:
			messages.append(text)


var _listener := Listener.new()


func _ready() -> void:
	OS.add_logger(_listener)
	var arguments := OS.get_cmdline_user_args()
	var only := arguments[1] if arguments.size() > 1 else ""
	var file: GDScript = load(arguments[0])
	if file == null or not file.can_instantiate():
		get_tree().quit(1)
		return

	await get_tree().process_frame
	for method in file.get_script_method_list():
		if method.name.begins_with("test_") and only in ["", method.name]:
			await _run(file, method.name)
	OS.remove_logger(_listener)
	print("@done")
	get_tree().quit()


func _run(file: GDScript, test_name: String) -> void:
	print("@start ", test_name)
	_listener.messages.clear()
	_listener.script_errors.clear()
	var test: RefCounted = file.new()
	test.heard = _listener.messages
	test.before()
	await test.call(test_name)
	test.after()

	var problems: Array[String] = test.failures + _listener.script_errors
	for message in _listener.messages:
		problems.append("unexpected message: " + message)
	for problem in problems.slice(0, 20):
		print("  ", problem)
	print("@fail" if problems else "@pass")
