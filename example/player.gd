## A scripted side. It acts only through commands, and remembers nothing: all that it decides follows from
## the simulation's state, so a restored match is played on in the same way.
extends RefCounted

const Defs := preload("unit_defs.gd")

const THINK_TICKS := 30
const ATTACK_TICKS := 300
const ARMY_SIZE := 10

# In the west side's terms. The east side's places are turned about the centre.
const HOME := Vector3(-132, 0, 0)
const RALLY := Vector3(-40, 0, 0)
const BUILD_ORDER := [
	[Defs.EXTRACTOR, Vector3(-156, 0, -20)], [Defs.GENERATOR, Vector3(-140, 0, -28)],
	[Defs.FACTORY, Vector3(-112, 0, -24)], [Defs.EXTRACTOR, Vector3(-156, 0, 20)],
	[Defs.GENERATOR, Vector3(-148, 0, 0)], [Defs.EXTRACTOR, Vector3(-132, 0, 44)],
	[Defs.FACTORY, Vector3(-112, 0, 28)], [Defs.RADAR, Vector3(-128, 0, 24)],
	[Defs.SHIELD, Vector3(-96, 0, 12)], [Defs.TURRET, Vector3(-84, 0, 20)],
]
const PRODUCTION := [Defs.TANK, Defs.SQUAD, Defs.TANK, Defs.GUNSHIP, Defs.SQUAD, Defs.ARTILLERY]

var _sim: SimNative
var _team: int


func _init(sim: SimNative, team: int) -> void:
	_sim = sim
	_team = team


func place(point: Vector3) -> Vector3:
	return point if _team == 0 else -point


func think() -> void:
	if _sim.match_ticks % THINK_TICKS != 1:
		return
	var builders := _own([Defs.COMMANDER, Defs.ENGINEER])
	if _sim.match_ticks == 1:
		for job: Array in BUILD_ORDER:
			_command(["build", builders, job[0], _sim.snap_to_grid(job[0], place(job[1])), true])

	for factory in _own([Defs.FACTORY]):
		if not _sim.production_repeat.has(factory):
			for unit: int in PRODUCTION:
				_command(["queue_unit", factory, _sim.faction_def(_team, unit)])
			_command(["repeat_queue", factory, true])
			_command(["rally", factory, place(RALLY)])

	var army := _own([Defs.TANK, Defs.SQUAD, Defs.SPIDER, Defs.BEAST, Defs.ARTILLERY, Defs.GUNSHIP])
	if _sim.match_ticks % ATTACK_TICKS == 1 and army.size() >= ARMY_SIZE:
		_attack(army)


func _attack(army: PackedInt32Array) -> void:
	var definitions := _sim.def_id
	for id in _sim.slot_count():
		var is_their_commander := _sim.is_alive(id) and definitions[id] == Defs.COMMANDER and _sim.team[id] != _team
		if is_their_commander and _sim.is_visible_to(_team, _sim.pos[id]):
			_command(["attack", army, id])
			return
	_command(["move", army, -place(HOME), true, Vector3.ZERO])


func _own(wanted: Array) -> PackedInt32Array:
	var teams := _sim.team
	var definitions := _sim.def_id
	var is_wanted := func(id: int) -> bool:
		return _sim.is_complete(id) and teams[id] == _team and definitions[id] in wanted
	return range(_sim.slot_count()).filter(is_wanted)


func _command(command: Array) -> void:
	_sim.apply_command(command, _team)
