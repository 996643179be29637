# Does in the real editor what a new user would: adds a SimNative to its copy of saved.tscn, changes a setting
# and saves. Any error that it prints fails the tests.
@tool
extends EditorPlugin

## A help page prints every default value in full.
const LONGEST_DEFAULT := 100


func _ready() -> void:
	scene_changed.connect(func(root: Node) -> void:
		if root and root.name == "Saved" and "save" in OS.get_cmdline_user_args():
			await get_tree().process_frame
			_check_defaults()
			_add_simulation(root)
			get_tree().quit())


func _check_defaults() -> void:
	for type: String in ["SimNative", "TerrainNative"]:
		for property in ClassDB.class_get_property_list(type, true):
			if var_to_str(ClassDB.class_get_property_default_value(type, property.name)).length() > LONGEST_DEFAULT:
				push_error("The help page would print all of %s.%s." % [type, property.name])
			if property.usage != PROPERTY_USAGE_DEFAULT and property.name != "rng":
				push_error("The class database hides %s.%s." % [type, property.name])


func _add_simulation(root: Node) -> void:
	var sim := SimNative.new()
	sim.match_mode = 1
	sim.put("health", 0, 5)
	root.add_child(sim)
	sim.owner = root
	EditorInterface.save_scene_as(root.scene_file_path, false)
