## One seeded match between two scripted sides, with nothing to look at.
extends Node

## After each tick, while the event arrays still hold what happened in it.
signal stepped

const Defs := preload("unit_defs.gd")
const Player := preload("player.gd")
const Terrain := preload("terrain.gd")

const STEP := 1.0 / 30.0
const SEED := 7
const EVENT_ARRAYS := ["muzzle_events", "impact_events", "hit_reaction_events", "death_events", "track_events"]

var sim := SimNative.new()
var terrain := Terrain.new()
var _players: Array[Player] = []


func _init() -> void:
	add_child(sim)
	sim.terrain_object = terrain
	sim.setup(Defs.all(), {SQUAD_SLOTS = Defs.SQUAD_SLOTS, UNIT_DEFS = Defs})
	sim.set_factions([Defs.Faction.UEC, Defs.Faction.ARACHNE])
	sim.rng.seed = SEED
	sim._prepare_vision()
	for team in 2:
		_players.append(Player.new(sim, team))
		sim.spawn(Defs.COMMANDER, team, _players[team].place(Player.HOME))
		sim.spawn(Defs.ENGINEER, team, _players[team].place(Player.HOME + Vector3(0, 0, -8)))
		sim.get_economy(team).metal = 500
		sim.get_economy(team).energy = 2000


func step() -> void:
	sim.tick(STEP)
	stepped.emit()
	# The simulation never empties these, and a full one loses events.
	for events: String in EVENT_ARRAYS:
		sim.get(events).clear()
	for player in _players:
		player.think()


## The team that is left, or -1 while both are playing.
func winner() -> int:
	var loser := sim.eliminated.find(1)
	return 1 - loser if loser >= 0 else -1
