## The game's units. The simulation and the drawer are given the same list, and each reads its own keys.

## Definition indices. TURRET is 5, which is the default of the constant TURRET_T1.
enum {
	COMMANDER, ENGINEER, TANK, FACTORY, EXTRACTOR, TURRET, GENERATOR,
	SHIELD, RADAR, SQUAD, SPIDER, BEAST, ARTILLERY, GUNSHIP,
}
## These agree with the library's defaults, so they need not be passed as constants.
enum Kind { COMMANDER, ENGINEER, UNIT, FACTORY, EXTRACTOR, GENERATOR, TURRET = 7, SHIELD, RADAR }
enum Faction { UEC, ARACHNE, ALIEN }

const RIG_BIPED := 1
const SQUAD_SLOTS := [Vector3(0, 0, 0.6), Vector3(-0.7, 0, -0.4), Vector3(0.7, 0, -0.4)]

const _ANY := {
	kind = Kind.UNIT, tier = 1, mass = 10, vision = 64, metal_cost = 40, energy_cost = 150, build_time = 4,
}
const _MOBILE := {speed = 10, acceleration = 14, braking = 20, turn_rate = 3, pivot_threshold = 0.3}
const _BUILDING := {is_building = true, footprint = 2, radius = 3.5, max_health = 400, size = Vector3(6, 5, 6)}
const _GUN := {
	range = 34, aggro_range = 50, reload = 1.2, accuracy = 0.85, spread = 0.02, projectile_speed = 80,
	has_turret = true, turret_turn_rate = 3, muzzle_height = 1.8, muzzle_forward = 2.4,
}
const _BUILDER := {build_power = 20, build_range = 30, builds = [FACTORY, EXTRACTOR, TURRET, GENERATOR, SHIELD, RADAR]}


static func all() -> Array:
	return [
		_def([_MOBILE, _GUN, _BUILDER], {
			kind = Kind.COMMANDER, size = Vector3(6, 6, 6), radius = 3, max_health = 1500, mass = 80, speed = 7,
			damage = 30, laser = true, aggro_range = 0, muzzle_height = 4.2,
			metal_income = 6, energy_income = 30, metal_storage = 600, energy_storage = 3000,
		}),
		_def([_MOBILE, _BUILDER], {
			kind = Kind.ENGINEER, size = Vector3(2.4, 1.6, 3), radius = 1.4, max_health = 100,
			leaves_tracks = true, flees = true,
		}),
		_def([_MOBILE, _GUN], {
			size = Vector3(3, 2, 4), radius = 1.9, max_health = 260, damage = 34, recoil = 6, leaves_tracks = true,
		}),
		_def([_BUILDING], {
			kind = Kind.FACTORY, footprint = 4, radius = 7, size = Vector3(14, 6, 14), max_health = 1200,
			metal_cost = 120, build_time = 8, build_power = 100, build_range = 10,
			builds = [ENGINEER, TANK, SQUAD, SPIDER, BEAST, ARTILLERY, GUNSHIP],
		}),
		_def([_BUILDING], {kind = Kind.EXTRACTOR, metal_income = 9, energy_upkeep = 4}),
		_def([_BUILDING, _GUN], {
			kind = Kind.TURRET, damage = 5, reload = 0.15, spin_up = 0.8, range = 42, muzzle_height = 4,
		}),
		_def([_BUILDING], {kind = Kind.GENERATOR, energy_income = 70}),
		_def([_BUILDING], {
			kind = Kind.SHIELD, energy_upkeep = 20, shield_radius = 20, shield_hp = 500, shield_regen = 20,
		}),
		_def([_BUILDING], {kind = Kind.RADAR, energy_upkeep = 5, radar = 160}),
		_def([_MOBILE, _GUN], {
			rig = RIG_BIPED, squad = true, barrels = 3, size = Vector3(2, 1.6, 2), radius = 1.3, max_health = 110,
			metal_cost = 20, speed = 8, damage = 6, reload = 0.3, anti_air = true,
			muzzle_height = 1, muzzle_forward = 0.5,
		}),
		_def([_MOBILE, _GUN], {
			faction = Faction.ARACHNE, size = Vector3(3, 2.6, 4), radius = 2, max_health = 170,
			damage = 16, laser = true, reload = 0.9, anti_air = true,
		}),
		_def([_MOBILE], {
			faction = Faction.ALIEN, size = Vector3(2.6, 3, 5), radius = 1.7, max_health = 130, metal_cost = 20,
			speed = 12, damage = 18, range = 9, aggro_range = 50, reload = 0.8, accuracy = 1,
			projectile_speed = 50, muzzle_height = 2, muzzle_forward = 1.5,
		}),
		_def([_MOBILE, _GUN], {
			size = Vector3(3, 2, 4.6), radius = 2.1, max_health = 140, speed = 8, leaves_tracks = true,
			damage = 70, range = 70, aggro_range = 70, reload = 3.5, recoil = 12, ballistic = true,
			projectile_speed = 40, splash_radius = 6, impact_impulse = 90,
			gun_trunnion = Vector3(0, 1.8, 0), muzzle_forward = 3.4,
		}),
		_def([_MOBILE, _GUN], {
			air = true, cruise_altitude = 14, size = Vector3(5, 1.4, 4), radius = 2.2, max_health = 150,
			speed = 20, turn_rate = 2, damage = 30, reload = 1.6, guided = true, stand_off = true, anti_air = true,
			projectile_speed = 45, splash_radius = 2, muzzle_height = 0, muzzle_forward = 1,
		}),
	]


## What SimNative.faction_def answers: the unit that plays a role for a faction.
static func counterpart(definition: int, faction: int) -> int:
	return {TANK: SPIDER, SQUAD: BEAST}.get(definition, definition) if faction != Faction.UEC else definition


static func _def(traits: Array, own: Dictionary) -> Dictionary:
	var def := _ANY.duplicate()
	for keys: Dictionary in traits + [own]:
		def.merge(keys, true)
	return def
