# A simulation and a drawer to be timed: the example's units on open ground, with relief and fog.
extends RefCounted

const Defs := preload("res://example/unit_defs.gd")
const Match := preload("res://example/match.gd")
const Models := preload("res://example/models.gd")
const M := Models.Motion

const APART := 4.7
## Eight parts for each kind of unit that is drawn.
const PARTS := {
	Defs.TANK: [M.STATIC, M.STATIC, M.STATIC, M.STATIC, M.TURRET, M.TURRET, M.BARREL, M.BARREL],
	Defs.SPIDER: [M.STATIC, M.TURRET, M.SPIDER_UPPER, M.SPIDER_LOWER, M.SPIDER_FOOT, M.SPIDER_UPPER, M.SPIDER_LOWER, M.SPIDER_FOOT],
	Defs.BEAST: [M.CREATURE_BODY, M.CREATURE_HEAD, M.CREATURE_TAIL, M.CREATURE_TAIL, M.SPIDER_UPPER, M.SPIDER_LOWER, M.SPIDER_FOOT, M.SPIDER_UPPER],
	Defs.SQUAD: [M.SQUAD_BODY, M.SQUAD_BODY, M.SQUAD_THIGH, M.SQUAD_THIGH, M.SQUAD_THIGH, M.SQUAD_SHIN, M.SQUAD_SHIN, M.SQUAD_SHIN],
}


# Straight routes, so that no route search is timed.
class OpenTerrain:
	var native := TerrainNative.new()

	func find_path(_from: Vector3, to: Vector3, _clearance: float) -> PackedVector3Array:
		return [to]

	func reachable_destination(_from: Vector3, to: Vector3) -> Vector3:
		return to

	func clear_structures() -> void:
		pass


var sim := SimNative.new()
var drawer := UnitDrawer.new()
var parts := PartBuffers.new()
var _clock := 0.0


func _init() -> void:
	var terrain := OpenTerrain.new()
	terrain.native.relief_enabled = true
	terrain.native.build_edge_masks()
	var defs := Defs.all().map(func(def: Dictionary) -> Dictionary: return def.merged({radius = 1.5}, true))
	sim.terrain_object = terrain
	sim.rng.seed = 1
	sim.setup(defs, {SQUAD_SLOTS = Defs.SQUAD_SLOTS})
	sim._prepare_vision()

	var tables := {parts_of_def = []}
	for definition in defs.size():
		tables.parts_of_def.append([])
		for motion: int in PARTS.get(definition, []):
			var leg: int = tables.parts_of_def[-1].size() % 3
			var row := {def = definition, motion = motion, leg = leg, pivot = Vector3.UP, spin_axis = Vector3.BACK, scale = 1}
			for key: String in row:
				tables.get_or_add("part_" + key, []).append(row[key])
			tables.parts_of_def[-1].append(tables.part_def.size() - 1)
	drawer.set_sim(sim)
	drawer.set_parts(parts)
	drawer.setup(tables, {motion = M}, defs, [Color.BLUE, Color.RED], Defs.SQUAD_SLOTS)


func _notification(what: int) -> void:
	if what == NOTIFICATION_PREDELETE:
		sim.free()


## Blocks a share of the tiles at random.
func block_tiles(share: float) -> void:
	var ground: TerrainNative = sim.terrain_object.native
	var random := RandomNumberGenerator.new()
	random.seed = 1
	var blocked := ground.blocked
	for tile in blocked.size():
		blocked[tile] = int(random.randf() < share)
	ground.blocked = blocked
	ground.build_edge_masks()


## Ranks of units side by side along x, from `front` backwards, each ordered `distance` ahead along z.
func deploy(kinds: Array, count: int, files: int, team: int, front: float, distance: float, attack := false) -> void:
	var forward := Vector3(0, 0, signf(distance))
	for i in count:
		var at := Vector3((i % files - files / 2.0) * APART, 0, front) - forward * (i / files * APART)
		var id := sim.spawn(kinds[(i + i / files) % kinds.size()], team, at)
		sim.put("yaw", id, atan2(0, distance))
		sim.order_move([id], at + Vector3(0, 0, distance), attack)


func tick() -> void:
	sim.tick(Match.STEP)


func drain() -> void:
	for events: String in Match.EVENT_ARRAYS:
		sim.get(events).clear()


func frame() -> void:
	_clock += 1.0 / 60
	drawer.begin_frame(1.0 / 60, false, [], 0)
	drawer.draw(0.5, _clock, 1.0 / 60, 0, false, [], [], [], [], [])
