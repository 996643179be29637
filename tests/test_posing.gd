# Each motion kind, against the engine's own Basis and Transform3D.
extends "support/draw_case.gd"

const PIVOT := Vector3(-0.5, 1, 2)


## One turned unit, away from the origin, with these parts on PIVOT.
func unit_with(def: Dictionary, kinds: Array, row := {}) -> int:
	var id := place(model(def, kinds.map(func(kind): return [kind, {pivot = PIVOT}.merged(row, true)])), 7, -3)
	put(id, {yaw = 0.8, aim_yaw = 0.8})
	return id


## Compares the parts, in order, with their transforms in the unit's frame.
func expect_parts(id: int, locals: Array, what: Variant = "") -> void:
	for part in locals.size():
		near(pose_of(part), unit_pose(id) * locals[part], [what, part])


func shift(offset: Vector3) -> Transform3D:
	return Transform3D(Basis(), offset)


func test_bodies_bob_and_legs_swing() -> void:
	var id := unit_with({}, ["STATIC", "no such kind", "BODY_BOB", "LEG_LEFT", "LEG_RIGHT"])
	put(id, {gait = 4})
	frame()
	var swing := 0.62 * sin(4)
	expect_parts(id, [shift(ZERO), shift(ZERO), shift(Vector3.UP * 0.11 * absf(sin(4))), about(PIVOT, rx(swing)), about(PIVOT, rx(-swing))])


func test_machinery_at_work_at_rest_and_unbuilt() -> void:
	var id := unit_with({}, ["DRILL", "ROCKER", "PLUNGER", "FACTORY_TOOL", "FACTORY_FEED", "FACTORY_FAN", "FACTORY_PISTON", "GANTRY", "GANTRY_ARM"])
	clock = 2.5
	var here := 0.37 * 7 + 0.61 * -3
	var phase := here + clock
	var stroke := 0.5 + 0.5 * sin(1.3 * clock + 0.3 * 7)
	var pumps := [about(PIVOT, ry(7 * phase)), about(PIVOT, rx(0.22 * sin(1.7 * phase))), shift(Vector3.UP * 0.22 * sin(1.7 * phase))]
	var still := func(count: int) -> Array: return range(count).map(func(_i): return Transform3D())

	frame(0)
	var parked := at(0, 0.38 * sin(0.45 * clock + here) - 1.8)
	expect_parts(id, still.call(5) + [about(PIVOT, ry(1.2 * clock - 0.5)), shift(Vector3.UP * 0.08 * stroke), shift(parked),
			shift(parked + Vector3.UP * 0.04 * sin(1.4 * (0.45 * clock + here)))], "at rest")

	put(id, {build_target = 0, _desired_rate = 1})
	frame(0)
	var sweep := at(0, 2.4 * sin(0.9 * phase))
	expect_parts(id, pumps + [about(PIVOT, ry(-0.32 * sin(1.8 * phase - 1.3))), shift(at(0, SIZE.z * 0.055 * sin(0.9 * phase))),
			about(PIVOT, ry(7 * clock - 0.5)), shift(Vector3.UP * (0.7 + 0.15 * stroke)), shift(sweep),
			shift(sweep + Vector3.DOWN * 1.1 * (0.5 + 0.5 * sin(3.1 * phase)))], "at work")

	put(id, {progress = 0.5})
	frame(0)
	expect_parts(id, pumps + still.call(6), "unbuilt")


func test_arms_ease_into_work_and_report_their_tools() -> void:
	var shoulder := Vector3(1, 2, 0)
	var tool := Vector3(0, 1, 3)
	var id := unit_with({kind = KIND_RADAR}, ["ARM_BOOM", "ARM_FORE", "ARM_FORE", "ARM_FORE"], {parent_pivot = shoulder, tool = tool})
	for row: Array in [[true, 1.0], [false, 0.56], [false, 0.12], [false, 0.0], [true, 0.44]]:
		sim.get_economy(0).powered = row[0]
		frame(0.2)
		var dip := func(side: float) -> Basis: return rx((0.12 * sin(1.4 * clock + side) - 0.12) * row[1])
		var bend := rx((0.14 * sin(1.7 * (1.4 * clock + 1.6) + 0.9) - 0.08) * row[1])
		var forearm := about(shoulder, dip.call(1.6)) * about(PIVOT, bend)
		expect_parts(id, [about(PIVOT, dip.call(-1.6)), forearm], row)
		near(Array(drawer.arm_tools(id)), [unit_pose(id) * forearm * tool, unit_pose(id) * forearm * tool])


func test_guns_turn_spin_and_recoil() -> void:
	var axis := Vector3(0.6, 0, 0.8)
	var id := unit_with({recoil = 1, reload = 2}, ["TURRET", "CRADLE", "BARREL", "SPIN"], {scale = 2, spin_axis = axis})
	put(id, {aim_yaw = 2.0, spin = 0.5})
	var turret := about(PIVOT, ry(1.2))
	var spun := 0.0
	for row: Array in [[0.02, 1.0], [0.3825, 0.5], [0.72, 0.0]]:
		put(id, {since_shot = row[0]})
		frame(0.2)
		spun = fmod(spun + 0.5 * 42 * 0.2, TAU)
		var back := at(0, -0.16 * 2 * row[1])
		expect_parts(id, [turret, turret, turret * shift(back), about(PIVOT, ry(1.2) * Basis(axis, spun)) * shift(back * 0.4)], row)
	put(id, {spin = 0})
	frame()
	near([pose_of(3), drawer.spin_angle(id)], [pose_of(0), spun])

	put(id, {since_shot = 0.235})
	for row: Array in [[{reload = 0.5}, 0.5], [{tier = 3}, 1 - smoothstep(0, 0.955, 0.19)], [{laser = true}, 0.0], [{recoil = 0}, 0.0]]:
		drawer.setup(tables, {}, [defs[0].merged(row[0], true)], COLORS, [])
		frame()
		near(pose_of(2).origin.distance_to(pose_of(0).origin), 0.32 * row[1], row)


func test_an_elevating_barrel_pitches_about_its_trunnion() -> void:
	var trunnion := Vector3(0, 2, 1)
	var id := unit_with({recoil = 1, reload = 2}, ["BARREL"], {elevates = 1, trunnion = trunnion, rest_pitch = 0.1})
	put(id, {aim_yaw = 2.0, since_shot = 0})
	frame(1.0)
	var barrel := about(PIVOT, ry(1.2) * rx(-0.2), ry(1.2) * (trunnion - rx(-0.2) * trunnion))
	expect_parts(id, [barrel * shift(Vector3(0, sin(0.1), cos(0.1)) * -0.16)])


func test_pods_tilt_with_the_flight_and_rotors_turn() -> void:
	var id := unit_with({air = true}, ["AIR_POD", "AIR_ROTOR"])
	frame(0.1)
	var local := Vector3(1, 0, 2)
	put(id, {yaw = 0.9, velocity = ry(0.9) * local})
	frame(0.1)
	var tilt := Vector3(2 * 0.138, -0.138, 0.16) * (1 - exp(-0.7))
	var pod := rx(tilt.x - tilt.z) * rz(tilt.y)
	near(drawer.air_pose(id), tilt)
	expect_parts(id, [about(PIVOT, pod), about(PIVOT, pod * ry(-4.4 - 1.2 * local.length() / 4))])
	for row: Array in [[Vector3(99, 0, 99), 1.4, Vector3(0.6, -0.38, 0.03)], [Vector3(-99, 0, -99), -1.6, Vector3(-0.48, 0.38, -0.18)]]:
		put(id, {yaw = row[1], velocity = ry(row[1]) * row[0]})
		frame(8.0 / 3)
		near(drawer.air_pose(id), row[2])


func test_soldiers_without_a_rig_are_posed_from_their_unit() -> void:
	sim.destroy(place(model({}, [])))
	sim._high_water = 63
	sim._free_slots = [62]
	var id := unit_with({}, ["SQUAD_BODY", "SQUAD_THIGH", "SQUAD_SHIN"], {leg = 3})
	put(id, {velocity = at(0, 3), gait = 2.5, aim_yaw = 1.3})
	for walk: float in [0.75, 0.0]:
		put(id, {progress = 1 if walk else 0.5})
		frame(0.7)
		var idle := 1 - walk
		var time := clock + 0.83
		var bob := Vector3.UP * 0.03 * walk * sin(2.5)
		var body := ry(0.65 * walk * 0.5 + 0.16 * idle * sin(0.37 * time + 6.9) - 0.07 * walk * sin(2.5)) \
				* rx(0.11 * walk + 0.008 * idle * sin(3 + 1.3 * time)) * rz(0.05 * walk * sin(2.5) + 0.025 * idle * sin(0.9 * time + 5.1))
		var thigh := rx(0.5 * walk * sin(2.5 + PI) + 0.07 * idle)
		var shin := thigh * rx(-0.95 * walk * cos(2.5 + PI) - 0.06 * idle)
		var knee := Vector3.DOWN * 0.19
		expect_parts(id, [about(PIVOT, body, bob), about(PIVOT, thigh, bob), about(PIVOT, shin, bob + thigh * knee - knee)], walk)


func test_kinds_may_be_renumbered() -> void:
	var kinds := ["SPIDER_UPPER", "SPIDER_LOWER", "SPIDER_FOOT", "TURRET", "BARREL"]
	unit_with({kind = KIND_COMMANDER}, kinds, {leg = 1})
	put(0, {aim_yaw = 2})
	frame(0)
	var with_defaults := range(5).map(pose_of)

	motion = {SPIDER_UPPER = 90, SPIDER_LOWER = 40, SPIDER_FOOT = 70, TURRET = 41, BARREL = 0}
	tables.part_motion = motion.values()
	set_up_drawer()
	drawer.set_barrel_heat(0, 1)
	frame(0)
	near(range(4).map(pose_of), with_defaults.slice(0, 4), "", 0.001)
	near([pose_of(4), color_of(4).r], [drawer.hull(0), 62.1], "a shared code moves as STATIC, and still heats as a barrel")
