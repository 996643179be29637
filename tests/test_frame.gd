# Which units a frame draws, where, in what colour, and what it remembers of them.
extends "support/draw_case.gd"


func faller(definition: int, length := 14) -> Array:
	var record := [definition, Vector3(1, 2, 3), 0.4, 0.5, 0.6]
	record.resize(length)
	return record


func test_part_buffers() -> void:
	parts.reset(3)
	parts.set_size(1, 2)
	var write := func(part: int, cursor: int) -> void:
		parts.write(part, cursor, Vector3(1, 5, 9), Vector3(2, 6, 10), Vector3(3, 7, 11), Vector3(4, 8, 12), Color(13, 14, 15, 16))
	for target: Array in [[1, 1], [1, 2], [1, -1], [0, 0], [3, 0], [-1, 0]]:
		write.callv(target)
	same([parts.part_count(), range(-1, 4).map(parts.size), parts.buffer(3)], [3, [0, 0, 32, 0, 0], PackedFloat32Array()])
	var copy := parts.buffer(1)
	parts.set_size(1, 2)
	write.call(1, 0)
	same([copy.count(0.0), copy.slice(16), parts.buffer(1).count(0.0)], [16, PackedFloat32Array(range(1, 17)), 0])

	parts.set_size(1, (1 << 20) + 1)
	expect_message("PartBuffers.set_size: expected at most 1048576")
	parts.reset((1 << 20) + 1)
	expect_message("PartBuffers.reset: expected at most 1048576")
	same([parts.part_count(), parts.size(1)], [3, 32])


func test_units_are_interpolated_between_ticks() -> void:
	var id := place(model({}, ["STATIC", "TURRET"]))
	put(id, {prev_pos = at(10, 0), pos = Vector3(20, 4, 0), prev_yaw = 3, yaw = -3, prev_aim_yaw = 0, aim_yaw = 1})
	for f: float in [0.0, 0.5, 1.0, 1.5]:
		frame(FRAME, f)
		var position := at(10, 0).lerp(Vector3(20, 4, 0), f)
		near([pose_of(0), pose_of(1)], [Transform3D(ry(lerp_angle(3, -3, f)), position), Transform3D(ry(f), position)], f)


func test_fog_hides_enemies_unless_the_scripts_say_otherwise() -> void:
	var def := model({}, ["STATIC"])
	var ids := [place(def), place(def, 9, 0, 1), place(def, 200, 0, 1), place(def, 300, 0, 1), sim.spawn(def, 0, at(400, 0), false)]
	sim.destroy(place(def))
	sim._prepare_vision()
	sim._update_vision()
	var drawn := func() -> Array: return range(drawer.count_of(def)).map(func(slot): return pose_of(0, slot).origin.x)
	frame()
	same([drawn.call(), parts.size(0)], [[0.0, 9.0, 400.0], 48])

	var positions := range(4).map(func(id): return at(id, 0))
	drawer.draw(0, 0, FRAME, 0, true, [2, -1, 8192, 5, 3, 1, 0, 4, 2], [0, 1, 0], positions, [0, 0, 0.7, 0], [])
	same(drawn.call(), [2.0, 0.0])
	near(pose_of(0).basis, ry(0.7))


func test_a_unit_listed_again_is_posed_once() -> void:
	var tank := place(model({leaves_tracks = true}, ["STATIC"]))
	var walker := place(model({kind = KIND_COMMANDER}, ["STATIC"]), 20, 0)
	var once := UnitDrawer.new()
	once.setup(tables, {motion = motion}, defs, COLORS, SLOTS)
	once.set_sim(sim)
	once.set_parts(PartBuffers.new())
	for i in 40:
		clock += FRAME
		for id: int in [tank, walker]:
			put(id, {velocity = at(0, 0.5 * i), pos = sim.pos[id] + at(0, 0.5 * i * FRAME)})
		for row: Array in [[drawer, [tank, walker, tank, walker, walker]], [once, [tank, walker]]]:
			row[0].begin_frame(FRAME, true, [], 0)
			row[0].draw(1, clock, FRAME, 0, true, row[1], [], sim.pos, PackedFloat64Array(Array(sim.yaw)), [])
	same([drawer.count_of(0), drawer.count_of(1), parts.size(0)], [1, 1, 16])
	same([drawer.hull(tank), drawer.hull(walker), drawer.walker_feet(walker)], [once.hull(tank), once.hull(walker), once.walker_feet(walker)])


func test_a_frame_without_a_simulation_is_skipped() -> void:
	place(model({}, ["STATIC"]))
	frame()
	put(0, {pos = at(5, 5)})
	for stranger: Object in [null, RefCounted.new()]:
		drawer.set_sim(stranger)
		frame()
	drawer.set_sim(sim)
	drawer.set_parts(null)
	frame()
	drawer.set_parts(parts)
	sim.free()
	frame()
	drawer.register_hit_reaction(0, ZERO, 1, 0)
	same([pose_of(0), drawer.gun_mouth(0), drawer.unit_color(0, 0, 1)], [Transform3D(), ZERO, Color()])


func test_what_cannot_be_posed_is_left_blank() -> void:
	var id := place(model({kind = KIND_COMMANDER}, ["STATIC", "STATIC", ["SPIDER_FOOT", {leg = 3}], "STATIC", "STATIC"]))
	put(place(0), {def_id = 7})
	frame()
	same([drawer.count_of(0), range(5).any(is_blank)], [1, false])

	tables.parts_of_def = [[0, 2, 3, 4, 99, -1]]
	tables.part_leg[2] = 4
	tables.part_def[3] = 5
	tables.part_scale.pop_back()
	set_up_drawer()
	frame()
	same([[0, 1, 2, 4].map(is_blank), parts.size(3)], [[false, true, true, true], 0])
	put(id, {pos = at(NAN, 0)})
	frame()
	check(is_blank(0))
	put(id, {pos = ZERO, prev_pos = ZERO})
	frame()
	check(pose_of(0).is_finite() and not is_blank(0), "and the rig recovers")

	var wrecks := []
	wrecks.resize(1 << 20)
	wrecks.fill(faller(0))
	frame(FRAME, 1.0, wrecks)
	expect_message("UnitDrawer.draw: expected at most 1048576 instances")
	var crowd := PackedInt32Array()
	crowd.resize((1 << 20) + 1)
	drawer.setup({part_def = crowd}, {}, [], [], [])
	expect_message("UnitDrawer.setup: expected at most 1048576 parts")
	same([drawer.count_of(0), parts.size(0)], [1, 16])


func test_a_setup_that_lists_too_much_is_refused_and_keeps_the_old_tables() -> void:
	var def := model({}, ["STATIC", "TURRET"])
	place(def)
	var most := PackedInt32Array()
	most.resize(1 << 20)
	var half := most.slice(1 << 19)
	var blank_definitions := func(count: int) -> Array: return range(count).map(func(_i): return {})
	for row: Array in [
		[[most + PackedInt32Array([1])], defs, "1048576 listed parts, got 1048577"],
		[[half, half + PackedInt32Array([1])], defs + [{}], "1048576 listed parts, got 1048577"],
		[tables.parts_of_def, defs + blank_definitions.call(8192), "8192 definitions, got 8193"],
	]:
		drawer.setup(tables.merged({parts_of_def = row[0]}, true), {}, row[1], COLORS, SLOTS)
		expect_message("UnitDrawer.setup: expected at most " + row[2])
		frame()
		same([drawer.count_of(def), parts.part_count(), is_blank(0), is_blank(1)], [1, 2, false, false], row[2])

	for row: Array in [[[half, half], defs + [{}]], [[most], defs + blank_definitions.call(8191)]]:
		drawer.setup(tables.merged({parts_of_def = row[0]}, true), {}, row[1], COLORS, SLOTS)
		frame()
		same([is_blank(0), is_blank(1)], [false, true], "part 0 is listed, and part 1 not")


func test_a_frame_with_too_many_instances_in_all_is_refused() -> void:
	# 1024 units of a model with 1024 parts fill the buffers; one part more would take past 2^20 instances.
	var def := model({}, range(1024).map(func(_i): return "STATIC"))
	for i in 1024:
		place(def, i % 32, i / 32)
	frame()
	same([parts.part_count(), parts.buffer(1023).size()], [1024, 16 * 1024])
	model({}, ["STATIC"])
	tables.part_def[1024] = def
	tables.parts_of_def[def].append(1024)
	set_up_drawer()
	frame()
	expect_message("UnitDrawer.draw: expected at most 1048576 instances in all, got 1049600")
	same([parts.part_count(), parts.buffer(1024).size()], [1024, 0], "the frame is skipped")


func test_optional_tables_may_be_left_out() -> void:
	place(model({}, [["BARREL", {elevates = 1}], "ARM_FORE"]))
	for key in ["part_trunnion", "part_rest_pitch", "part_parent_pivot", "part_tool"]:
		tables.erase(key)
	tables.part_elevates = [1]
	set_up_drawer()
	frame()
	same([pose_of(0), pose_of(1), drawer.has_gun_elevation(0)], [Transform3D(), Transform3D(), false])


func test_colours() -> void:
	var id := place(model({size = Vector3(1, 10, 1)}, ["STATIC"]))
	var team: Color = COLORS[0]
	for row: Array in [[0.5, 0.6], [0.0, 0.504], [1.0, 0.0]]:
		near(drawer.unit_color(id, 0, row[0]), Color(team, row[1]), row)
	near(drawer.unit_color(id, model({size = Vector3(1, 99, 1)}, []), 0.9).a, 0.99)
	put(id, {health = 50})
	frame()
	near(color_of(0), Color(team.lerp(Color(0.2, 0.08, 0.05), 0.35), 0.06))

	for row: Array in [
		[KIND_GENERATOR, {}, 0.25], [KIND_EXTRACTOR, {}, 0.25], [KIND_SHIELD, {shield_hp = 1}, 0.25], [KIND_SHIELD, {}, 0.0],
		[KIND_UNIT, {build_target = 0, _desired_rate = 1}, 0.25], [KIND_UNIT, {build_target = 0}, 0.0],
		[KIND_UNIT, {build_target = 0, _desired_rate = 1, team = 5}, 0.0],
	]:
		var other := place(model({kind = row[0]}, []))
		put(other, row[1])
		near(drawer.unit_color(other, sim.def_id[other], 1), Color(Color.WEB_GRAY if sim.team[other] else team, row[2]), row, 0.01)


func test_barrel_heat() -> void:
	var id := place(model({}, ["BARREL", "SPIN", "TURRET"]), 0, 0, 1)
	var heats := [2, 0, 9, 2, 2].map(func(tier):
		drawer.note_shot(id, tier)
		return drawer.barrel_heat(id))
	near(heats, [0.24, 0.45, 0.72, 0.96, 1.0])
	frame()
	same(drawer.barrel_heat(id), 0.0, "the slot's first frame starts it afresh")
	drawer.set_barrel_heat(id, 0.57)
	frame(1.0)
	near(range(3).map(func(part): return color_of(part).r), [30.8, 30.8, 0.8])
	for cool: Callable in [drawer.clear_barrel_heat, frame.bind(8.0), drawer.set_barrel_heat.bind(id, 0), drawer.begin_frame.bind(0, true, [1], 0)]:
		drawer.set_barrel_heat(id, 0.5)
		cool.call()
		same(drawer.barrel_heat(id), 0.0, cool)


func test_a_gun_elevates_at_a_limited_rate() -> void:
	var def := model(GUN.merged({ballistic = true, gun_trunnion = Vector3(0, 1, -1), muzzle_height = 1, muzzle_forward = 2}, true),
			["STATIC", ["CRADLE", {elevates = 1, rest_pitch = 0.1}], ["BARREL", {elevates = 1, rest_pitch = 0.9}]])
	var id := place(def, 5, 0)
	same([drawer.has_gun_elevation(id), drawer.gun_direction(id)], [false, Vector3.BACK])
	for elevation: float in [0.19, 0.28, 0.3]:
		frame(0.2)
		near(drawer.gun_elevation(id), elevation)
	put(id, {attack_target = place(def, 400, 0, 1), aim_yaw = PI / 2})
	frame(9.0)
	var barrel := Vector3(cos(0.92), sin(0.92), 0)
	near([drawer.gun_direction(id), drawer.gun_mouth(id)], [barrel, Vector3(4, 1, 0) + barrel * 3])
	sim.destroy(id)
	same(drawer.gun_mouth(id), ZERO)


func test_hit_reactions_start_and_end() -> void:
	var tank := place(model({leaves_tracks = true}, []))
	var plane := place(model({air = true}, []))
	var walker := place(model({}, []))
	frame(0)
	put(tank, {yaw = 1})
	for row: Array in [
		[tank, Vector3(3, 9, 4), 100, 0.0, {time = 0.0, direction = at(0.6, 0.8), power = 0.12}],
		[tank, Vector3.UP, 0, 0.34, {time = 0.0, direction = at(0.6, 0.8), power = 0.12}],
		[tank, Vector3.UP, 0, 0.5, {time = 0.5, direction = heading(1), power = 0.025}],
		[plane, Vector3.UP, 100, 0.0, {time = 0.0, direction = Vector3.UP, power = 0.35}],
		[plane, Vector3.UP, 10000, 1.0, {time = 1.0, direction = Vector3.UP, power = 0.38}],
		[walker, Vector3.UP, 100, 0.0, {}], [8192, Vector3.UP, 100, 0.0, {}],
	]:
		drawer.register_hit_reaction.callv(row.slice(0, 4))
		near(drawer.hit_reaction(row[0]), row[4], row)
	for row: Array in [[2.69, true], [0.02, false]]:
		frame(row[0])
		same(drawer.has_hit_reaction(tank), row[1])


func test_a_hit_shakes_an_aircraft() -> void:
	var ids := [place(model({air = true}, ["STATIC"])), place(0)]
	var push := Vector3(2, -6, 3) / 7
	frame(0)
	for id: int in ids:
		put(id, {pos = Vector3(0, 9 - 9 * id, 0), yaw = 1})
		drawer.register_hit_reaction(id, push, 100, 0)
	frame(0.2)
	var swing := sin(8.5 * 0.2) * exp(-2.8 * 0.2) * 0.35
	var local := ry(-1) * push
	for id: int in ids:
		var position := sim.pos[id] + push * 5 * swing
		position.y = maxf(position.y - 2 * 0.35 * exp(-1.8 * 0.2) * sin(PI * 0.2 / 2.2), 0.35)
		var roll := -(local.x + (0.65 if id == 0 else -0.65) * local.y) * swing
		near(pose_of(0, id), Transform3D(ry(1) * rx((local.z + 0.35 * local.y) * swing) * rz(roll), position), id)


func test_state_ends_with_death_hiding_or_a_new_tenant() -> void:
	var def := model({leaves_tracks = true, air = true, kind = KIND_COMMANDER, rig = 1}, [["BARREL", {elevates = 1}]])
	var id := place(def)
	var state := func() -> Array:
		var held := ["has_air_pose", "has_walker_feet", "has_squad_members", "has_gun_elevation", "has_hull", "has_hit_reaction"]
		return held.filter(func(query): return drawer.call(query, id)) + Array(drawer.suspended_ids()) + [drawer.spin_angle(id) > 0]
	same([state.call(), drawer.hull(id), drawer.hull(-1), drawer.squad_member_pos(0, 3)], [[false], Transform3D(), Transform3D(), ZERO])
	put(id, {spin = 1})
	frame()
	drawer.register_hit_reaction(id, Vector3.RIGHT, 1, clock)
	same(state.call().size(), 8)

	drawer.begin_frame(FRAME, true, [1], 0)
	drawer.draw(1, clock, FRAME, 0, true, [id], [1], [ZERO], [0], [])
	same(state.call(), ["has_hit_reaction", id, true])
	sim.destroy(id)
	frame()
	same(state.call(), ["has_hit_reaction", true])
	place(def)
	drawer.begin_frame(FRAME, false, [], 0)
	same(state.call(), [false])


func test_falling_wrecks_come_after_the_living() -> void:
	var def := model({kind = KIND_GENERATOR}, ["DRILL", "SPIDER_FOOT", ["AIR_ROTOR", {pivot = at(1, 0)}], ["ARM_FORE", {tool = at(0, 1)}]])
	place(def)
	var of_team := func(team: int) -> Array: return faller(def, 24) + [team]
	frame(0.3, 1.0, [faller(def), faller(def, 13), faller(9), "junk", of_team.call(1), of_team.call(2)])
	same([drawer.count_of(def), drawer.arm_tools(0).size()], [4, 1])
	var tumbled := Transform3D(ry(0.4) * rz(0.5) * rx(0.6), Vector3(1, 2, 3))
	near(range(4).map(func(part): return pose_of(part, 3)), [tumbled, tumbled, tumbled * about(at(1, 0), ry(34 * 0.3)), tumbled])
	near([1, 2, 3].map(func(slot): return color_of(0, slot)), [Color(0.5, 0.5, 0.5, 0), Color(COLORS[1], 0), Color(0.5, 0.5, 0.5, 0)])


## The sanitizers' allocator ends the process where a real one throws, so only the other builds run this.
func test_lists_past_the_limit_are_not_all_converted_first() -> void:
	if OS.has_environment("ASAN_OPTIONS"):
		return
	var def := model({}, ["STATIC"])
	place(def)
	# 8192 definitions that share one untyped list of 4096 parts would take 128 MB as packed arrays.
	var untyped := []
	untyped.resize(4096)
	untyped.fill(0)
	var lists := []
	lists.resize(8192)
	lists.fill(untyped)
	var blank := lists.map(func(_list): return {})
	short_of_memory(func(): drawer.setup(tables.merged({parts_of_def = lists}, true), {}, blank, COLORS, SLOTS), 32 << 20)
	expect_message("UnitDrawer.setup: expected at most 1048576 listed parts")
	frame()
	same([drawer.count_of(def), is_blank(0)], [1, false], "the old tables are kept")


## The sanitizers' allocator ends the process where a real one throws, so only the other builds run this.
func test_a_setup_that_runs_out_of_memory_keeps_the_old_tables() -> void:
	if OS.has_environment("ASAN_OPTIONS"):
		return
	place(model({}, ["STATIC", "TURRET"]))
	frame()
	var drawn := [color_of(0), is_blank(1)]
	# The colours are read last, into 64 MB.
	var colors := []
	colors.resize(1 << 22)
	colors.fill(Color.RED)
	short_of_memory(func(): drawer.setup(tables.merged({parts_of_def = [[0]]}, true), {}, defs, colors, SLOTS))
	expect_message("UnitDrawer.setup: failed with std::bad_alloc")
	frame()
	same([color_of(0), is_blank(1)], drawn, "nothing has changed")


func test_a_part_listed_again_is_posed_once() -> void:
	# Else 2^18 wrecks of a model that lists its one part 2^20 times would take 2^38 poses, and hours.
	var def := model({}, ["STATIC"])
	var again := PackedInt32Array()
	again.resize(1 << 20)
	tables.parts_of_def[def] = again
	set_up_drawer()
	place(def)
	var wrecks := []
	wrecks.resize(1 << 18)
	wrecks.fill(faller(def))
	frame(FRAME, 1.0, wrecks)
	same([drawer.count_of(def), parts.size(0), is_blank(0), is_blank(0, 1 << 18)], [(1 << 18) + 1, 16 * ((1 << 18) + 1), false, false])


## The sanitizers' allocator ends the process where a real one throws, so only the other builds run this.
func test_a_stamp_that_runs_out_of_memory_queues_nothing() -> void:
	if OS.has_environment("ASAN_OPTIONS"):
		return
	# With a million vertices queued, each list grows by 8 to 32 MB at a time, so the first disc that has to
	# grow them runs out part way.
	var stamps := SandStamps.new()
	var queued := (1 << 20) / 22
	for i in queued:
		stamps.disc(ZERO, 1.0, 1.0)
	var tries := [0]
	var until_one_fails := func() -> void:
		while heard.is_empty() and tries[0] < queued:
			stamps.disc(ZERO, 1.0, 1.0)
			tries[0] += 1
	short_of_memory(until_one_fails, 24 << 20)
	expect_message("SandStamps.disc: failed with std::bad_alloc")
	same(stamps.pending(), queued + tries[0] - 1)
	var item := RenderingServer.canvas_item_create()
	stamps.flush(item, RID())
	RenderingServer.free_rid(item)
	same(stamps.pending(), 0, "and the engine takes what was queued")
