# What only an exported game shows, with the scene that plugin.gd has saved in the editor.
extends "../support/case.gd"


func test_a_saved_scene_keeps_its_settings_and_plays_with_economies_of_its_own() -> void:
	check(not OS.is_debug_build(), "this is the release engine")
	var scene: PackedScene = load("res://tests/exported/saved.tscn")
	var sims: Array = range(2).map(func(_i): return scene.instantiate().get_child(0))
	check(sims[0].get_economy(0) != sims[1].get_economy(0))
	for sim: SimNative in sims:
		same([sim.match_mode, sim.health[0]], [1, 0.0])
		var overlay := Node.new()
		sim.set_profiler(true, overlay.get_name, overlay.has_meta)
		overlay.free()
		sim.setup([{metal_income = 3, metal_storage = 100}], {})
		sim.spawn(0, 0, Vector3.ZERO)
		expect_message("no terrain linked")
		sim.tick(0.5)
		same([sim.is_powered(0), bytes_to_var(sim.snapshot()).__economies[0].get("metal")], [true, 1.5])
		sim.owner.free()


func test_a_running_game_lists_the_whole_state_as_stored() -> void:
	var sim := SimNative.new()
	for row: Array in [[sim, "pos"], [sim, "economies"], [TerrainNative.new(), "corner"]]:
		var listed: Array = row[0].get_property_list().filter(func(property): return property.name == row[1])
		same(listed[0].usage, PROPERTY_USAGE_DEFAULT, row[1])
	sim.free()
