# Turns extension_api.json, in the working folder, into engine_hashes.h beside it.
extends SceneTree

const CLASSES := ["Engine", "Object", "RandomNumberGenerator", "RenderingServer"]


func _init() -> void:
	var api: Dictionary = JSON.parse_string(FileAccess.get_file_as_string("extension_api.json"))
	if api.header.precision != "single":
		printerr("rts_native needs an engine built with single precision.")
		quit(1)
		return

	var rows := _rows("", api.utility_functions)
	var classes: Array = api.classes.filter(func(type: Dictionary) -> bool: return type.name in CLASSES)
	for type: Dictionary in api.builtin_classes + classes:
		rows += _rows(type.name + ".", type.get("methods", []))

	var header := FileAccess.open("engine_hashes.h", FileAccess.WRITE)
	header.store_line("// Generated from %s.\n#pragma once\n" % api.header.version_full_name)
	header.store_line("#include <cstdint>\n#include <string_view>\n")
	header.store_line("struct EngineHash {\n    std::string_view name;\n    int64_t hash;\n};\n")
	header.store_line("inline constexpr EngineHash ENGINE_HASHES[] = {\n%s};" % rows)
	quit()


func _rows(prefix: String, functions: Array) -> String:
	var rows := ""
	for function: Dictionary in functions:
		rows += '    {"%s%s", %d},\n' % [prefix, function.name, function.get("hash", 0)]
	return rows
