# Says whether the library has loaded, and creates one object of each of its classes.
extends SceneTree


func _init() -> void:
	print("@loaded ", ClassDB.class_exists("TerrainNative"))
	for name in ClassDB.get_class_list():
		if ClassDB.class_get_api_type(name) == ClassDB.API_EXTENSION:
			var object: Object = ClassDB.instantiate(name)
			if object is Node:
				object.free()
	quit()
