extends "support/case.gd"

const Ground := preload("support/ground.gd")

var terrain := TerrainNative.new()


func relief(x: float, z: float) -> float:
	return sin(sin(z * 0.041) * 1.7 + x * 0.075) * 0.38 + sin(x * 0.033 + z * 0.13) * 0.17


func test_grids_keep_their_length() -> void:
	var lengths := {
		level = 16384, ramp = 16384, corner = 65536, blocked = 16384, structure_cells = 65536, edge_mask = 16384
	}
	for grid: String in lengths:
		var original: Variant = terrain.get(grid)
		same([original.size(), original.count(255 if grid == "ramp" else 0)], [lengths[grid], lengths[grid]])
		terrain.set(grid, original.slice(1))
		expect_message("TerrainNative.%s: expected %d entries" % [grid, lengths[grid]])
		same(terrain.get(grid), original)
	same([terrain.relief_enabled, terrain.room_cache_enabled, terrain.deposits.size()], [false, true, 0])


func test_accessors_read_tiles_and_cells_and_nothing_beyond() -> void:
	terrain.ramp[2 * 128 + 1] = 254
	Ground.block(terrain, Vector2i(127, 0))
	Ground.block(terrain, Vector2i(3, 3), 2)
	Ground.set_cell(terrain, Vector2i(128, 128), 2)
	Ground.set_cell(terrain, Vector2i(255, 0))
	same([terrain.is_ramp(1, 2), terrain.is_ramp(2, 1), terrain.is_ramp(129, 1)], [true, false, false])
	same([terrain.is_blocked(127, 0), terrain.is_blocked(3, 3), terrain.is_blocked(-1, 1)], [true, false, false])
	same([terrain.cell_value(128, 128), terrain.cell_value(-1, 1), terrain.edge_mask_at(0, 128)], [2, 0, 0])
	check(not terrain.is_built_over(Vector3(2, 0, 2)), "only a 1 is built over")
	check(terrain.is_built_over(Vector3(INF, 0, NAN)), "off the field counts as the border")
	check(not terrain.tile_open(128, 0, 0) and not terrain.connects(-1, 0, 0, 0))


func test_a_copy_of_a_grid_does_not_see_later_stamps() -> void:
	var cells := terrain.structure_cells
	var masks := terrain.edge_mask
	terrain.set_structure(Vector3.ZERO, 4.0, true)
	terrain.build_edge_masks()
	same([cells.count(0), masks.count(0)], [65536, 16384])


func test_heights_blend_the_corners() -> void:
	Ground.set_corners(terrain, Vector2i(64, 64), [1, 3, 9, 5])
	Ground.set_corners(terrain, Vector2i(127, 64), [0, 8, 8, 0])
	for row: Array in [
		[0, 0, 1.0], [4, 0, 2.0], [0, 4, 3.0], [2, 6, 4.875], [8, 4, 0.0], [-0.01, 4, 0.0],
		[508, 4, 4.0], [512, 4, 8.0], [1000, 4, 8.0],
	]:
		same(terrain.height_at(Vector3(row[0], 99, row[1])), row[2], row)
	terrain.relief_enabled = true
	near(terrain.height_at(Vector3(2, 0, 6)), 4.875 + relief(2, 6), "", 1e-12)
	near(TerrainNative.surface_relief(-310.5, 77.25), relief(-310.5, 77.25), "", 1e-12)


func test_normals_follow_the_slope_and_the_relief() -> void:
	Ground.set_corners(terrain, Vector2i(64, 64), [1, 3, 9, 5])
	var at := Vector3(2, 0, 6)
	for with_relief in [false, true]:
		terrain.relief_enabled = with_relief
		var slope := func(step: Vector3) -> float:
			return (terrain.height_at(at + step) - terrain.height_at(at - step)) * 5.0
		var expected := Vector3(-slope.call(Vector3(0.1, 0, 0)), 1, -slope.call(Vector3(0, 0, 0.1)))
		near(terrain.surface_normal_at(at), expected.normalized())
	Ground.set_corners(terrain, Vector2i(64, 64), [0, INF, 0, 0])
	same(terrain.surface_normal_at(at), Vector3.ZERO)


func test_flat_and_buildable_ground() -> void:
	var centre := Vector3(4, 0, 4)
	terrain.relief_enabled = true
	Ground.set_corners(terrain, Vector2i(65, 65), [0, 0, 0.049, 0])
	check(terrain.is_flat(65, 65) and terrain.is_buildable(centre, 5.0))
	Ground.set_corners(terrain, Vector2i(65, 65), [0, 0, 0.051, 0])
	check(not terrain.is_flat(65, 65) and not terrain.is_buildable(centre, 5.0))
	check(terrain.is_buildable(centre, 3.0), "a small footprint stays on its tile")
	Ground.set_corners(terrain, Vector2i(65, 65), [1, 1, 1, 1])
	check(terrain.is_flat(65, 65) and not terrain.is_buildable(centre, 5.0), "a terrace")
	Ground.block(terrain, Vector2i(64, 64), 2)
	check(terrain.is_buildable(centre, 3.0))
	Ground.block(terrain, Vector2i(64, 64), 1)
	check(not terrain.is_buildable(centre, 3.0) and terrain.is_buildable(centre, -5.0))
	check(not terrain.is_flat(128, 0) and not terrain.is_flat(0, -1))


func test_tiles_connect_where_their_edges_meet() -> void:
	# One raised corner breaks the two edges that it lies on.
	var broken := [[Vector2i.LEFT, Vector2i.UP], [Vector2i.RIGHT, Vector2i.UP],
			[Vector2i.RIGHT, Vector2i.DOWN], [Vector2i.LEFT, Vector2i.DOWN]]
	for k in 4:
		for height in [0.04, 0.06]:
			Ground.set_corners(terrain, Vector2i(5, 5), range(4).map(func(i): return height * int(i == k)))
			for way in [Vector2i.LEFT, Vector2i.RIGHT, Vector2i.UP, Vector2i.DOWN]:
				var open: bool = height < 0.05 or way not in broken[k]
				same(terrain.connects(5, 5, 5 + way.x, 5 + way.y), open, [k, way])
				same(terrain.connects(5 + way.x, 5 + way.y, 5, 5), open, [k, way])
	check(not terrain.connects(127, 5, 128, 5))


func test_edge_masks() -> void:
	Ground.block(terrain, Vector2i(10, 10))
	Ground.block(terrain, Vector2i(30, 30), 2)
	same(terrain.edge_mask.count(0), 16384, "masks wait for the rebuild")
	Ground.raise(terrain, Rect2i(20, 20, 1, 1), 1.0)
	var around := func(x: int, z: int) -> Array:
		return range(9).map(func(i): return terrain.edge_mask_at(x - 1 + i % 3, z - 1 + i / 3))
	same(around.call(10, 10), [128, 8, 64, 2, 0, 1, 32, 4, 16], "a blocked tile can be left")
	same(around.call(20, 20), [128, 8, 64, 2, 15, 1, 32, 4, 16])
	same(around.call(30, 30), [0, 0, 0, 0, 0, 0, 0, 0, 0])
	for row: Array in [[0, 0, 5], [127, 0, 6], [0, 127, 9], [127, 127, 10], [50, 0, 4]]:
		same(terrain.edge_mask_at(row[0], row[1]), row[2], row)


func test_clear_walks() -> void:
	Ground.raise(terrain, Rect2i(63, 64, 1, 1), 1.0)
	Ground.block(terrain, Vector2i(65, 64))
	terrain.set_structure(Vector3(100, 0, 0), 4.0, true)
	terrain.set_structure(Vector3(120, 0, 0), 4.0, true)
	Ground.set_cell(terrain, Vector2i(128, 178), 2)
	for row: Array in [
		["open ground", Vector2(-20, -3), Vector2(40, -3), 0.0, true],
		["a cliff", Vector2(-20, 3), Vector2(-4, 3), 0.0, false],
		["the corner of a blocked tile", Vector2(2, 2), Vector2(10, 10), 0.0, false],
		["out of a blocked tile", Vector2(12, 4), Vector2(30, 4), 0.0, false],
		["nowhere, on a blocked tile", Vector2(12, 4), Vector2(12, 4), 2.0, true],
		["into a footprint", Vector2(80, 0), Vector2(97, 0), 0.0, false],
		["out of one footprint and through the next", Vector2(100, 0), Vector2(140, 0), 1.0, true],
		["over a cell holding 2", Vector2(-10, 202), Vector2(10, 202), 0.0, true],
		["brushing the left side", Vector2(2, -1), Vector2(30, -1), 2.0, false],
		["brushing the right side", Vector2(30, -1), Vector2(2, -1), 2.0, false],
		["just slim enough", Vector2(2, -1), Vector2(30, -1), 0.9, true],
		["onto the border", Vector2(500, 0), Vector2(512, 0), 0.0, false],
		["too wide for the border", Vector2(0, 510), Vector2(9, 510), 3.0, false],
		["in from off the field", Vector2(600, 50), Vector2(500, 50), 0.0, true],
		["from absurdly far", Vector2(1e18, 50), Vector2(500, 50), 0.0, false],
		["to no number", Vector2(0, 50), Vector2(NAN, 50), 0.0, false],
	]:
		var from := Vector3(row[1].x, 7, row[1].y)
		same(terrain.has_clear_walk(from, Vector3(row[2].x, -7, row[2].y), row[3]), row[4], row[0])
	check(terrain.has_clear_walk(Vector3(2, 0, -1), Vector3(30, 0, -1)), "the radius defaults to 0")


func test_a_long_walk_notices_every_change_of_the_ground() -> void:
	var is_clear := terrain.has_clear_walk.bind(Vector3(-400, 0, -299), Vector3(400, 0, 301))
	for x in range(-390, 400, 26):
		var point := Vector3(x, 0, 1 + x * 0.75)
		var tile := Vector2i((Vector2(point.x, point.z) + Vector2(512, 512)) / 8)
		for obstruct: Callable in [
			func(on: int): terrain.set_structure(point, 3, on),
			func(on: int): Ground.block(terrain, tile, on),
			func(on: int): Ground.set_corners(terrain, tile, [on, on, on, on]),
		]:
			for on in [1, 0]:
				obstruct.call(on)
				same(is_clear.call(), on == 0, x)


func test_footprints_report_the_tiles_they_touch() -> void:
	same(terrain.set_structure(Vector3(4, 0, 4), 4.0, true), PackedInt32Array([8256, 1]))
	same(terrain.set_structure(Vector3.ZERO, 4.0, true), PackedInt32Array([8127, 0, 8128, 0, 8255, 0, 8256, 1]))
	same(terrain.structure_cells.count(1), 7)
	same(terrain.set_structure(Vector3(4, 0, 4), 4.0, false), PackedInt32Array([8256, 0]))
	for radius: float in [2.0, -9.0, NAN]:
		same(terrain.set_structure(Vector3(40, 0, 40), radius, true), PackedInt32Array(), radius)
	same(terrain.set_structure(Vector3.ZERO, INF, true).size(), 2 * 16384)
	terrain.clear_structures()
	same(terrain.structure_cells.count(0), 65536)


func test_open_tiles_and_when_their_answers_are_forgotten() -> void:
	terrain.build_edge_masks()
	Ground.block(terrain, Vector2i(9, 9), 2)
	Ground.set_cell(terrain, Vector2i(130, 128), 2)
	check(not terrain.tile_open(0, 64, 0) and not terrain.tile_open(9, 9, 0))
	same([0, 1, 2147483647].map(func(margin): return terrain.tile_open(64, 64, margin)), [true, false, false])
	check(terrain.tile_open(65, 64, -1), "a negative margin looks at no cell")

	for forget: Callable in [
		terrain.forget_open_tiles, terrain.build_edge_masks, terrain.clear_structures,
		terrain.set_structure.bind(Vector3.ZERO, 0.0, true), terrain.tile_open.bind(1, 1, 5),
	]:
		Ground.block(terrain, Vector2i(40, 40), 0)
		terrain.forget_open_tiles()
		check(terrain.tile_open(40, 40, 0))
		Ground.block(terrain, Vector2i(40, 40), 2)
		check(terrain.tile_open(40, 40, 0), "assigning a grid forgets nothing")
		forget.call()
		check(not terrain.tile_open(40, 40, 0), forget)


func test_nearest_open_ground() -> void:
	var middle := Vector3(2, 9, 2)
	same(terrain.nearest_open_ground(middle), middle)
	terrain.set_structure(middle, 6.0, true)
	Ground.raise(terrain, Rect2i(64, 63, 1, 1), 3.0)
	same(terrain.nearest_open_ground(middle), Vector3(2, 3, -6), "the first of four equally near cells")
	same(terrain.nearest_open_ground(Vector3(3, 0, 2)), Vector3(10, 0, 2))
	Ground.block(terrain, Vector2i(64, 63))
	same(terrain.nearest_open_ground(middle), Vector3(-6, 0, 2))
	terrain.set_structure(middle, 18.0, true)
	same(terrain.nearest_open_ground(middle), Vector3(2, 0, -18), "the fifth ring is the last")
	terrain.set_structure(middle, 22.0, true)
	same(terrain.nearest_open_ground(middle), middle)


func test_nearest_deposit() -> void:
	same(terrain.nearest_deposit(Vector3.ZERO, 100.0), -1)
	terrain.deposits = [Vector3(10, 0, 0), Vector3(0, 50, 6), Vector3(-6, 0, 0)]
	same(terrain.nearest_deposit(Vector3.ZERO, 100.0), 1, "height is ignored, and the lower index wins")
	same(terrain.nearest_deposit(Vector3.ZERO, 6.0), -1)
	same(terrain.nearest_deposit(Vector3(9, 0, 0), 6.0), 0)


func test_spare_room_from_structures() -> void:
	Ground.set_cell(terrain, Vector2i(130, 128), 2)
	for cached in [false, true]:
		terrain.room_cache_enabled = cached
		same(terrain.spare_room(Vector3(2, 0, 2), 5.0, 0.0), 1.0)
		same(terrain.spare_room(Vector3(3, 0, 2), 5.0, 0.0), 0.0)
		same(terrain.spare_room(Vector3(2, 0, 2), 4.0, 0.0), INF, "the cell lies outside the square")
		same(terrain.spare_room(Vector3(10, 0, 2), 1.5, 0.0), -1.5)
		same(terrain.spare_room(Vector3(15, 0, 8), 6.0, 0.0), -1.0)
		same(terrain.room_cache_size(), 4 if cached else 0)
	same([1, 2, 3].map(func(reach): return terrain.room_cache_entries(128, 128, reach)), [0, 1, -1])


func test_spare_room_from_edges() -> void:
	var distances := [1.0, 7.0, 2.0, 6.0, sqrt(5), sqrt(53), sqrt(37), sqrt(85)]
	for bit in 8:
		terrain.edge_mask[64 * 128 + 64] = 1 << bit
		near(terrain.spare_room(Vector3(1, 0, 2), 1.0, 0.5), distances[bit] - 0.5, bit)
		near(terrain.spare_room(Vector3(1, 0, 2), 1.0, 9.0), distances[bit] - 3.6, bit)


func test_the_room_cache_is_emptied_by_stamps_and_overflow_only() -> void:
	terrain.spare_room(Vector3(2, 0, 2), 1.0, 0.0)
	Ground.set_cell(terrain, Vector2i(128, 128))
	terrain.build_edge_masks()
	same(terrain.spare_room(Vector3(2, 0, 2), 1.0, 0.0), INF)
	terrain.set_structure(Vector3.ZERO, 0.0, true)
	same(terrain.room_cache_size(), 0)
	for key in 8193:
		terrain.spare_room(Vector3(key % 256 * 4 - 510, 0, (key >> 8) * 4), 1.0, 0.0)
		if key >= 8191:
			same(terrain.room_cache_size(), 8192 if key == 8191 else 1)
	terrain.clear_structures()
	same(terrain.room_cache_size(), 0)


func test_the_room_cache_is_emptied_when_its_lists_grow_too_long() -> void:
	terrain.set_structure(Vector3.ZERO, 1e6, true)
	var sizes := []
	for key in 18:
		same(terrain.spare_room(Vector3(key * 4 + 2, 0, 2), 1100.0, 0.0), -1100.0, key)
		sizes.append(terrain.room_cache_size())
	same(sizes, range(1, 18) + [1], "a key's square is the whole field, and 17 fields are more than 2^20 cells")
	same([terrain.room_cache_entries(145, 128, 275), terrain.room_cache_entries(144, 128, 275)], [65536, -1])


## The sanitizers' allocator ends the process where a real one throws, so only the other builds run this.
func test_a_room_list_cut_short_by_memory_is_not_kept() -> void:
	if OS.has_environment("ASAN_OPTIONS"):
		return
	# The list of the whole field's cells outgrows a quarter of a megabyte as its rows come in.
	terrain.set_structure(Vector3.ZERO, 1e6, true)
	var far_row := Vector3(2, 0, 490)
	var answers := []
	short_of_memory(func(): answers.append(terrain.spare_room(far_row, 1100.0, 0.0)), 256 << 10)
	same(answers, [0.0])
	expect_message("TerrainNative.spare_room: failed with std::bad_alloc")
	same([terrain.spare_room(far_row, 1100.0, 0.0), terrain.room_cache_entries(128, 250, 275)], [-1100.0, 65536], "the list is whole")


## The sanitizers' allocator ends the process where a real one throws, so only the other builds run this.
func test_a_footprint_that_runs_out_of_memory_stamps_no_cell() -> void:
	if OS.has_environment("ASAN_OPTIONS"):
		return
	# Its lists of the field's 16384 tiles take some hundreds of kilobytes, and none are spared.
	var cells := terrain.structure_cells.duplicate()
	var answers := []
	short_of_memory(func(): answers.append(terrain.set_structure(Vector3.ZERO, 1e6, true)), 0)
	same(answers, [PackedInt32Array()])
	expect_message("TerrainNative.set_structure: failed with std::bad_alloc")
	same(terrain.structure_cells, cells, "no cell has changed")
	same(terrain.set_structure(Vector3.ZERO, 1e6, true).size(), 2 * 16384)
