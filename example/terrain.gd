## The game's terrain object. The simulation queries `native` directly, and calls the four public
## methods below by name. Routes depend only on the map and the footprints, which exact replay needs.
extends RefCounted

const SIDE := 128
const TILE := 8.0
const LEVEL_HEIGHT := 6.0
## Routes pass through a tile with a structure on it only as a last resort.
const STRUCTURE_COST := 40.0
## For each move out of a tile, the edge-mask bits that forbid it.
const MOVES := {Vector2i(1, 0): 2, Vector2i(0, 1): 8, Vector2i(1, 1): 2 | 8 | 128, Vector2i(-1, 1): 1 | 8 | 64}

# The west half of the map, in tiles. The east half is the same, turned about the centre.
const BASE := Rect2i(42, 57, 13, 14)
const RAMP := Rect2i(55, 62, 2, 4)
const OUTCROPS: Array[Rect2i] = [Rect2i(63, 63, 1, 2), Rect2i(59, 70, 3, 2), Rect2i(58, 55, 2, 2)]
const DEPOSITS: Array[Vector2] = [Vector2(-156, -20), Vector2(-156, 20), Vector2(-132, 44)]

var native := TerrainNative.new()
var _graph := AStar2D.new()
var _built_on := {}


func _init() -> void:
	_shape_map()
	native.build_edge_masks()
	for index in SIDE * SIDE:
		_graph.add_point(index, (Vector2(_tile(index)) + Vector2(0.5, 0.5)) * TILE - Vector2(512, 512))
	var masks := native.edge_mask
	for index in SIDE * SIDE:
		for move: Vector2i in MOVES:
			if masks[index] & MOVES[move] == 0:
				_graph.connect_points(index, index + move.y * SIDE + move.x)


func find_path(from: Vector3, to: Vector3, clearance: float) -> PackedVector3Array:
	if native.has_clear_walk(from, to, clearance):
		return [to]
	var points := _search(from, to)
	if _index_at(points[-1]) == _index_at(to):
		points.append(to)

	# Keep only the corners: the points that cannot be walked past in a straight line.
	var route := PackedVector3Array()
	for i in range(1, points.size()):
		if i == points.size() - 1 or not native.has_clear_walk(from, points[i + 1], clearance):
			route.append(points[i])
			from = points[i]
	return route


func reachable_destination(from: Vector3, to: Vector3) -> Vector3:
	var wanted := _on_ground(Vector2(to.x, to.z).clampf(-508, 508))
	if not native.has_clear_walk(from, wanted):
		var nearest := _search(from, wanted)[-1]
		if _index_at(nearest) != _index_at(wanted):
			wanted = nearest
	return native.nearest_open_ground(wanted)


func set_structure(centre: Vector3, radius: float, present: bool) -> void:
	var touched := native.set_structure(centre, radius, present)
	for i in range(0, touched.size(), 2):
		var cell := _tile(touched[i]) * 2
		var occupied := range(4).any(func(k: int) -> bool: return native.cell_value(cell.x + k % 2, cell.y + (k >> 1)) != 0)
		_graph.set_point_weight_scale(touched[i], STRUCTURE_COST if occupied else 1.0)
		_built_on[touched[i]] = true


func clear_structures() -> void:
	native.clear_structures()
	for index: int in _built_on:
		_graph.set_point_weight_scale(index, 1.0)
	_built_on.clear()


## The centres of the tiles from one point to as near the other as cliffs allow.
func _search(from: Vector3, to: Vector3) -> PackedVector3Array:
	var points := PackedVector3Array()
	for centre in _graph.get_point_path(_index_at(from), _index_at(to), true):
		points.append(_on_ground(centre))
	return points


func _shape_map() -> void:
	_raise(BASE, 1, func(_x: int) -> float: return LEVEL_HEIGHT)
	_raise(RAMP, 0, func(x: int) -> float: return remap(x, RAMP.position.x, RAMP.end.x, LEVEL_HEIGHT, 0))
	for outcrop in OUTCROPS:
		_raise(outcrop, 1, func(_x: int) -> float: return LEVEL_HEIGHT)
	native.relief_enabled = true
	var deposits := PackedVector3Array()
	for side in [1, -1]:
		for deposit in DEPOSITS:
			deposits.append(_on_ground(deposit * side))
	native.deposits = deposits


## Shapes a block of tiles and its twin. `height` gives the ground's height along a line between columns.
func _raise(tiles: Rect2i, level: int, height: Callable) -> void:
	var corners := native.corner
	var levels := native.level
	var ramps := native.ramp
	for z in range(tiles.position.y, tiles.end.y):
		for x in range(tiles.position.x, tiles.end.x):
			var heights := [height.call(x), height.call(x + 1), height.call(x + 1), height.call(x)]
			var index := z * SIDE + x
			var twin := SIDE * SIDE - 1 - index
			for k in 4:
				corners[4 * index + k] = heights[k]
				corners[4 * twin + (k + 2) % 4] = heights[k]
			for tile in [index, twin]:
				levels[tile] = level
				ramps[tile] = 255 if heights[0] == heights[1] else 0
	native.corner = corners
	native.level = levels
	native.ramp = ramps


func _on_ground(point: Vector2) -> Vector3:
	return Vector3(point.x, native.height_at(Vector3(point.x, 0, point.y)), point.y)


func _tile(index: int) -> Vector2i:
	return Vector2i(index % SIDE, index >> 7)


func _index_at(point: Vector3) -> int:
	var tile := Vector2i((Vector2(point.x, point.z) + Vector2(512, 512)) / TILE).clampi(0, SIDE - 1)
	return tile.y * SIDE + tile.x
