# Shapes a TerrainNative tile by tile. Tile (64, 64) has its near corner at the origin.


static func set_corners(terrain: TerrainNative, tile: Vector2i, heights: Array) -> void:
	var corner := terrain.corner
	for k in 4:
		corner[4 * (tile.y * 128 + tile.x) + k] = heights[k]
	terrain.corner = corner


static func raise(terrain: TerrainNative, tiles: Rect2i, height: float, level := 0) -> void:
	var corner := terrain.corner
	var levels := terrain.level
	for z in range(tiles.position.y, tiles.end.y):
		for x in range(tiles.position.x, tiles.end.x):
			levels[z * 128 + x] = level
			for k in 4:
				corner[4 * (z * 128 + x) + k] = height
	terrain.corner = corner
	terrain.level = levels
	terrain.build_edge_masks()


## Makes the whole field one plane through the origin.
static func tilt(terrain: TerrainNative, rise_x: float, rise_z: float) -> void:
	var corner := terrain.corner
	for i in corner.size():
		var x := (i >> 2 & 127) * 8 - 512 + (8 if i % 4 in [1, 2] else 0)
		var z := (i >> 9) * 8 - 512 + (8 if i % 4 >= 2 else 0)
		corner[i] = x * rise_x + z * rise_z
	terrain.corner = corner


static func block(terrain: TerrainNative, tile: Vector2i, value := 1) -> void:
	terrain.blocked[tile.y * 128 + tile.x] = value


static func set_cell(terrain: TerrainNative, cell: Vector2i, value := 1) -> void:
	terrain.structure_cells[cell.y * 256 + cell.x] = value
