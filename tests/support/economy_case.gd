# Base of the tests that build things: a small tech tree, and a team that can afford it.
extends "sim_case.gd"

enum { HOUSE, MINE, BIG_MINE, FACTORY, BIG_FACTORY, TANK, SCOUT, HEAVY, BUILDER, BANK }

const PRICE := {metal_cost = 100, energy_cost = 40}

var economy := sim.get_economy(0)


## A builder takes 10 seconds over anything, and a factory one.
func before() -> void:
	super()
	var factory := {kind = KIND_FACTORY, radius = 6, footprint = 3, size = Vector3(12, 5, 10), build_power = 360, build_range = 5}
	define(BUILDING, PRICE, {energy_income = 20})
	define(BUILDING, PRICE, {kind = KIND_EXTRACTOR, metal_income = 5})
	define(BUILDING, PRICE, {kind = KIND_EXTRACTOR, tier = 3})
	define(BUILDING, PRICE, factory, {builds = [TANK, SCOUT]})
	define(BUILDING, PRICE, factory, {builds = [TANK, HEAVY], tier = 2})
	for unit in 3:
		define(MOBILE, PRICE)
	define(MOBILE, {kind = KIND_COMMANDER, speed = 10, build_power = 10, build_range = 16, builds = range(5)})
	define({metal_storage = 10000, energy_storage = 10000})
	place(BANK, -400, -400)
	economy.metal = 5000
	economy.energy = 5000
	ground.deposits = [at(-100, 0)]
	signals.clear()


func site_of(definition: int, x: float, z: float, values := {}) -> int:
	var id := sim.spawn(definition, 0, at(x, z), false)
	put(id, values)
	return id


func plans_of(builder: int) -> Array:
	return sim.build_queue.get(builder, []).map(func(job): return job[1].x)
