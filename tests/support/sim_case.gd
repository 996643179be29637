# Base of the simulation's tests: a SimNative on open ground, with definitions made up as they are needed.
extends "case.gd"

const Ground := preload("ground.gd")

enum { IDLE, MOVE, BUILD, ATTACK_MOVE, ATTACK, REPAIR }
enum { KIND_COMMANDER, KIND_ENGINEER, KIND_UNIT, KIND_FACTORY, KIND_EXTRACTOR, KIND_TURRET = 7 }

const SIGNALS := [
	"entity_completed", "entity_repaired", "unit_produced", "construction_started", "entity_died",
	"team_eliminated", "wreck_cleared",
]
const DT := 0.1
const ZERO := Vector3.ZERO

const BODY := {kind = KIND_UNIT, tier = 1, radius = 1, max_health = 100, mass = 1, build_time = 10}
const MOBILE := {speed = 4, acceleration = 1000, braking = 1000, turn_rate = 1000, pivot_threshold = 0.5}
const BUILDING := {is_building = true, radius = 4, footprint = 2}
const GUN := {
	damage = 10, range = 20, reload = 1, accuracy = 2, projectile_speed = 50, has_turret = true,
	turret_turn_rate = 1000, muzzle_height = 0.6,
}


# Straight routes, unless a test sets `route` or `reachable`. Keeps a record of the calls it gets.
class Terrain:
	var native := TerrainNative.new()
	var calls := []
	var route := func(_from: Vector3, to: Vector3) -> Variant: return [to]
	var reachable := func(to: Vector3) -> Vector3: return to
	var on_call := func() -> void: pass

	func find_path(from: Vector3, to: Vector3, clearance: float) -> Variant:
		_note(["find_path", from, to, clearance])
		return route.call(from, to)

	func reachable_destination(from: Vector3, to: Vector3) -> Vector3:
		_note(["reachable_destination", from, to])
		return reachable.call(to)

	func set_structure(centre: Vector3, radius: float, present: bool) -> void:
		native.set_structure(centre, radius, present)
		_note(["set_structure", centre, radius, present])

	func clear_structures() -> void:
		native.clear_structures()
		_note(["clear_structures"])

	func _note(call: Array) -> void:
		calls.append(call)
		on_call.call()


var sim := SimNative.new()
var terrain := Terrain.new()
var ground := terrain.native
var defs := []
var constants := {TURRET_T1 = -1}
## Each as [name, arguments...].
var signals := []


func before() -> void:
	sim.terrain_object = terrain
	sim.rng.seed = 1
	for name: String in SIGNALS:
		sim.connect(name, func(...arguments: Array) -> void: signals.append([name] + arguments))


func after() -> void:
	# A test's lambdas hold the test, which holds them.
	terrain.route = Callable()
	terrain.reachable = Callable()
	terrain.on_call = Callable()
	if is_instance_valid(sim):
		sim.free()


## Adds a definition: BODY with these keys laid over it, later ones winning.
func define(...layers: Array) -> int:
	var def := BODY.duplicate()
	for layer: Dictionary in layers:
		def.merge(layer, true)
	defs.append(def)
	sim.setup(defs, constants)
	return defs.size() - 1


func at(x: float, z: float) -> Vector3:
	return Vector3(x, 0, z)


func heading(yaw: float) -> Vector3:
	return Vector3(sin(yaw), 0, cos(yaw))


func place(def: int, x := 0.0, z := 0.0, team := 0) -> int:
	return sim.spawn(def, team, at(x, z))


## Writes several of one entity's, or one shot's, columns.
func put(id: int, values: Dictionary) -> void:
	for column: String in values:
		sim.put(column, id, values[column])


## Checks several of one entity's, or one shot's, columns.
func expect(id: int, values: Dictionary, what: Variant = "") -> void:
	for column: String in values:
		near(sim.get(column)[id], values[column], "%s of %d  %s" % [column, id, what])


func run(ticks: int, delta := DT) -> void:
	for i in ticks:
		sim.tick(delta)


## Ticks until the condition holds, and gives the number of ticks that took.
func run_until(condition: Callable, limit := 1000, delta := DT) -> int:
	for ticks in limit:
		if condition.call():
			return ticks
		sim.tick(delta)
	check(false, "still waiting after %d ticks" % limit)
	return limit


## Gives the entries of a list so far, and empties it.
func take(list: Array) -> Array:
	var entries := list.duplicate()
	list.clear()
	return entries


func twin_rng() -> RandomNumberGenerator:
	var twin := RandomNumberGenerator.new()
	twin.seed = sim.rng.seed
	twin.state = sim.rng.state
	return twin


## Runs the action the first time that the terrain script is called.
func on_next_terrain_call(action: Callable) -> void:
	var pending := [action]
	terrain.on_call = func() -> void:
		if pending:
			pending.pop_back().call()
