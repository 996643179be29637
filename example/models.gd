## The units' models, made of boxes, and the drawing tables that say how each part moves.
extends RefCounted

const Defs := preload("unit_defs.gd")

## The kinds used here, with codes of our own: the drawer takes any numbering by name.
enum Motion {
	STATIC = 100, TURRET, BARREL, SPIN, DRILL, GANTRY, FACTORY_FAN, AIR_POD, AIR_ROTOR, ARM_BOOM,
	SPIDER_UPPER, SPIDER_LOWER, SPIDER_FOOT, CREATURE_BODY, CREATURE_HEAD, CREATURE_TAIL,
	SQUAD_BODY, SQUAD_THIGH, SQUAD_SHIN,
}

## One per part, modelled in its unit's space: y is up and z forward.
var meshes: Array[Mesh] = []
var tables := {
	part_def = [], part_motion = [], part_leg = [], part_pivot = [], part_spin_axis = [], part_scale = [],
	part_elevates = [], part_trunnion = [], part_rest_pitch = [], parts_of_def = [],
}


func _init() -> void:
	var defs := Defs.all()
	for definition in defs.size():
		tables.parts_of_def.append([])
		_model(definition, defs[definition])


func _model(definition: int, def: Dictionary) -> void:
	var size: Vector3 = def.size
	if def.get("is_building", false):
		_box(Motion.STATIC, Vector3(0, 0.3, 0), Vector3(size.x, 1.6, size.z))
	elif def.get("leaves_tracks", false):
		_box(Motion.STATIC, Vector3(0, 0.8, 0), Vector3(size.x * 0.7, 0.9, size.z * 0.9))
		for side in [-1, 1]:
			_box(Motion.STATIC, Vector3(side * size.x * 0.4, 0.4, 0), Vector3(size.x * 0.22, 0.8, size.z))

	match definition:
		Defs.COMMANDER, Defs.SPIDER:
			_walker(size, 4 if definition == Defs.COMMANDER else 8)
			_gun(def, Motion.BARREL)
		Defs.TANK, Defs.ARTILLERY:
			_gun(def, Motion.BARREL)
		Defs.TURRET:
			_box(Motion.STATIC, Vector3(0, 2, 0), Vector3(2, 3, 2))
			_gun(def, Motion.SPIN)
		Defs.ENGINEER:
			_limb(Motion.ARM_BOOM, Vector3(0, 1.2, -0.8), Vector3(0, 1.2, 2.6), 0.4)
		Defs.FACTORY:
			for side in [-1, 1]:
				_box(Motion.STATIC, Vector3(side * 6, 3, 0), Vector3(2, 6, 14))
				_box(Motion.FACTORY_FAN, Vector3(side * 6, 6.3, -5), Vector3(3, 0.3, 0.6))
			_box(Motion.GANTRY, Vector3(0, 5.5, 2), Vector3(11, 1, 1.5))
		Defs.EXTRACTOR, Defs.GENERATOR, Defs.RADAR, Defs.SHIELD:
			_box(Motion.STATIC, Vector3(0, 2, 0), Vector3(1.5, 4, 1.5))
			_box(Motion.DRILL, Vector3(0, 4.4, 0), Vector3(4.5, 0.8, 1))
		Defs.SQUAD:
			_squad()
		Defs.BEAST:
			_creature(size)
		Defs.GUNSHIP:
			_box(Motion.STATIC, Vector3.ZERO, Vector3(1.4, 1.1, size.z))
			for side in [-1, 1]:
				_box(Motion.AIR_POD, Vector3(side * 1.5, 0.2, 0), Vector3(1.6, 0.5, 1))
				_box(Motion.AIR_ROTOR, Vector3(side * 1.9, 0.7, 0), Vector3(3, 0.1, 0.3))


func _gun(def: Dictionary, motion: Motion) -> void:
	var breech := Vector3(0, def.muzzle_height, 0)
	_box(Motion.TURRET, breech, Vector3(1.7, 0.9, 2))
	_limb(motion, breech, Vector3(0, 0, def.muzzle_forward), 0.4)
	tables.part_elevates[-1] = int(def.has("gun_trunnion"))


## The rigs move each segment as a whole, so legs are modelled in the rigs' own rest pose.
func _walker(size: Vector3, legs: int) -> void:
	_box(Motion.STATIC, size * Vector3(0, 0.5, 0.03), size * Vector3(0.5, 0.25, 0.55))
	for leg in legs:
		var side := size * Vector3(-1 if leg < legs >> 1 else 1, 1, 1)
		if legs == 4:
			var front := 1 if leg % 2 else -1
			var splay := Vector3(0.8 * side.x, 0, 0.6 * front * size.x)
			_leg(leg, side * Vector3(0.26, 0.44, 0.2 * front), splay * 0.34 + Vector3.UP * 0.14 * size.y,
					splay * 0.62 + Vector3.DOWN * 0.44 * size.y)
		else:
			var along: float = [-0.48, -0.19, 0.19, 0.48][leg % 4]
			var at_end := leg % 4 in [0, 3]
			_leg(leg, side * Vector3(0.2, 0.48, 0.105 * (leg % 4) - 0.12),
					side * Vector3(0.52 if at_end else 0.62, 0.32, 0.65 * along),
					side * Vector3(0.6 if at_end else 0.74, -0.48, along))


func _creature(size: Vector3) -> void:
	_box(Motion.CREATURE_BODY, size * Vector3(0, 0.62, 0), size * Vector3(0.4, 0.24, 0.42))
	_limb(Motion.CREATURE_HEAD, size * Vector3(0, 0.67, 0.2), size * Vector3(0, 0.05, 0.2), 0.6)
	for leg in 4:
		var side := size * Vector3(-1 if leg < 2 else 1, 1, 1)
		if leg % 2:
			_leg(leg, side * Vector3(0.19, 0.6, 0.14), side * Vector3(0.1, -0.24, -0.07), side * Vector3(0.12, -0.49, 0.03))
		else:
			_leg(leg, side * Vector3(0.17, 0.58, -0.14), side * Vector3(0.12, -0.2, 0.1), side * Vector3(0.14, -0.47, -0.02))
	for joint in 9:
		_limb(Motion.CREATURE_TAIL, Vector3.ZERO, Vector3(0, 0, -0.07 * size.z), 0.4 - 0.035 * joint, joint)


func _squad() -> void:
	for member in 3:
		var hips: Vector3 = Defs.SQUAD_SLOTS[member] + Vector3(0, 0.55, 0)
		_limb(Motion.SQUAD_BODY, hips, Vector3(0, 0.8, 0), 0.42, member)
		for side in 2:
			var hip := hips + Vector3(0.24 * side - 0.12, 0, 0)
			_limb(Motion.SQUAD_THIGH, hip, Vector3(0, -0.19, 0), 0.18, 2 * member + side)
			_limb(Motion.SQUAD_SHIN, hip + Vector3(0, -0.19, 0), Vector3(0, -0.36, 0), 0.15, 2 * member + side)


## Knee and foot are measured from the hip.
func _leg(leg: int, hip: Vector3, knee: Vector3, foot: Vector3) -> void:
	var thickness := 0.17 * foot.length() ** 0.7
	_limb(Motion.SPIDER_UPPER, hip, knee, thickness, leg)
	_limb(Motion.SPIDER_LOWER, hip + knee, foot - knee, thickness * 0.8, leg)
	_limb(Motion.SPIDER_FOOT, hip + foot, Vector3(0, 0, thickness * 1.5), thickness, leg)


func _box(motion: Motion, centre: Vector3, size: Vector3) -> void:
	_add_part(motion, centre, Transform3D(Basis.IDENTITY, centre), size, 0)


## A bar that starts at its pivot.
func _limb(motion: Motion, pivot: Vector3, way: Vector3, thickness: float, leg := 0) -> void:
	var along := Basis(Quaternion(Vector3.BACK, way.normalized()))
	_add_part(motion, pivot, Transform3D(along, pivot + way / 2), Vector3(thickness, thickness, way.length()), leg)


func _add_part(motion: Motion, pivot: Vector3, placement: Transform3D, size: Vector3, leg: int) -> void:
	var box := BoxMesh.new()
	box.size = size
	var surface := SurfaceTool.new()
	surface.append_from(box, 0, placement)
	tables.parts_of_def[-1].append(meshes.size())
	meshes.append(surface.commit())

	var row := {
		part_def = tables.parts_of_def.size() - 1, part_motion = motion, part_leg = leg, part_pivot = pivot,
		part_spin_axis = Vector3.BACK, part_scale = 4.0, part_elevates = 0, part_trunnion = pivot, part_rest_pitch = 0.0,
	}
	for table: String in row:
		tables[table].append(row[table])
