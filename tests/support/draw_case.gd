# Base of the drawer's tests: models made up part by part, and their instances read back as transforms.
extends "sim_case.gd"

enum { KIND_GENERATOR = 5, KIND_SHIELD = 8, KIND_RADAR }
enum { FACTION_UEC, FACTION_ARACHNE, FACTION_ALIEN }

const MOTIONS := [
	"STATIC", "BODY_BOB", "LEG_LEFT", "LEG_RIGHT", "TURRET", "BARREL", "SPIN", "GANTRY", "GANTRY_ARM", "DRILL", "ROCKER",
	"PLUNGER", "SPIDER_UPPER", "SPIDER_LOWER", "SPIDER_FOOT", "CREATURE_BODY", "CREATURE_HEAD", "CREATURE_TAIL", "AIR_POD",
	"AIR_ROTOR", "FACTORY_FAN", "SQUAD_BODY", "SQUAD_THIGH", "SQUAD_SHIN", "FACTORY_PISTON", "FACTORY_TOOL", "FACTORY_FEED",
	"CRADLE", "ARM_BOOM", "ARM_FORE",
]
const PLAIN_PART := {
	leg = 0, pivot = ZERO, spin_axis = Vector3.BACK, scale = 1, elevates = 0, trunnion = ZERO, rest_pitch = 0,
	parent_pivot = ZERO, tool = ZERO,
}
const COLORS := [Color(0.1, 0.4, 0.9, 0.3), Color(0.8, 0.2, 0.1)]
const SLOTS := [Vector3(0, 0, 0.6), Vector3(-0.7, 0, -0.4), Vector3(0.7, 0, -0.4)]
const SIZE := Vector3(2, 3, 4)
const FRAME := 0.016

var drawer := UnitDrawer.new()
var parts := PartBuffers.new()
var tables := {parts_of_def = []}
var motion := {}
var clock := 0.0


func before() -> void:
	super()
	drawer.set_sim(sim)
	drawer.set_parts(parts)


## Adds a definition and its parts. A part is the name of a motion kind, or [name, values for its row].
func model(def: Dictionary, part_list: Array) -> int:
	var definition := define({size = SIZE, speed = 4}, def)
	tables.parts_of_def.append([])
	for part: Variant in part_list:
		var name: String = part if part is String else part[0]
		var row := PLAIN_PART.merged({} if part is String else part[1], true)
		row.merge({def = definition, motion = motion.get(name, MOTIONS.find(name))})
		for key: String in row:
			tables.get_or_add("part_" + key, []).append(row[key])
		tables.parts_of_def[-1].append(tables.part_def.size() - 1)
	set_up_drawer()
	return definition


func set_up_drawer() -> void:
	drawer.setup(tables, {motion = motion}, defs, COLORS, SLOTS)


func frame(delta := FRAME, fraction := 1.0, fallers := []) -> void:
	clock += delta
	drawer.begin_frame(delta, false, [], 0)
	drawer.draw(fraction, clock, delta, 0, false, [], [], [], [], fallers)


## Carries a unit along at a velocity, and draws the frame.
func drive(id: int, velocity: Vector3, delta := FRAME) -> void:
	var to := sim.pos[id] + velocity * delta
	put(id, {velocity = velocity, pos = Vector3(to.x, ground.height_at(to), to.z)})
	frame(delta)


func pose_of(part: int, slot := 0) -> Transform3D:
	var f := parts.buffer(part).slice(16 * slot)
	return Transform3D(Vector3(f[0], f[4], f[8]), Vector3(f[1], f[5], f[9]), Vector3(f[2], f[6], f[10]), Vector3(f[3], f[7], f[11]))


func color_of(part: int, slot := 0) -> Color:
	var f := parts.buffer(part).slice(16 * slot + 12)
	return Color(f[0], f[1], f[2], f[3])


func is_blank(part: int, slot := 0) -> bool:
	return parts.buffer(part).slice(16 * slot, 16 * slot + 16).count(0.0) == 16


func unit_pose(id: int) -> Transform3D:
	return Transform3D(ry(sim.yaw[id]), sim.pos[id])


func about(pivot: Vector3, turn: Basis, offset := ZERO) -> Transform3D:
	return Transform3D(turn, pivot - turn * pivot + offset)


func rx(angle: float) -> Basis:
	return Basis(Vector3.RIGHT, angle)


func ry(angle: float) -> Basis:
	return Basis(Vector3.UP, angle)


func rz(angle: float) -> Basis:
	return Basis(Vector3.BACK, angle)
