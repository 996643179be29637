# The hull, walker, creature and squad rigs, by what must hold of them.
extends "support/draw_case.gd"

const TANK := {leaves_tracks = true}
const WALKER := {kind = KIND_COMMANDER}
const SPIDER := {faction = FACTION_ARACHNE}
const CREATURE := {faction = FACTION_ALIEN}
const SQUAD := {rig = 1}


## Parts 3 * leg and the two after it show the leg's hip, knee and foot. Any others follow.
func legged(def: Dictionary, legs: int, others := []) -> int:
	var segments := range(3 * legs).map(func(i): return [MOTIONS[12 + i % 3], {leg = i / 3}])
	return place(model(def, segments + others))


func creature() -> int:
	return legged(CREATURE, 4, ["CREATURE_BODY", "CREATURE_HEAD"] + range(9).map(func(joint): return ["CREATURE_TAIL", {leg = joint}]))


func settle(id: int, velocity := ZERO) -> void:
	for i in 200:
		drive(id, velocity)


## A body's pitch, bob and roll.
func sway_of(body: Transform3D, id: int) -> Vector3:
	var angles := (ry(-sim.yaw[id]) * body.basis).get_euler(EULER_ORDER_XYZ)
	return Vector3(angles.x, body.origin.y - sim.pos[id].y, angles.z)


## Where a spring that starts from rest stands after one frame.
func spring(target: Vector3, velocity: Vector3, stiffness: float, damping: float, substeps := 2, h := 0.008) -> Vector3:
	var value := ZERO
	for i in substeps:
		velocity += ((target - value) * stiffness - velocity * damping) * h
		value += velocity * h
	return value


## Walks a unit over a slope, and checks its feet and bones in every frame. Gives the sets of legs that stepped together.
func walk_and_watch(id: int, ankle_height := 0.0) -> Array:
	Ground.tilt(ground, 0.05, 0.1)
	frame()
	var legs := range(drawer.walker_feet(id).size())
	var bones := func() -> Array:
		return legs.map(func(leg): return [0, 1].map(func(k): return pose_of(3 * leg + k).origin.distance_to(pose_of(3 * leg + k + 1).origin)))
	var lengths: Array = bones.call()
	var groups := []
	for i in 150:
		var last := drawer.walker_feet(id)
		put(id, {yaw = i * 0.004})
		drive(id, heading(i * 0.004) * 1.5)
		var feet := drawer.walker_feet(id)
		var moved := legs.filter(func(leg): return feet[leg] != last[leg])
		if moved and moved not in groups:
			groups.append(moved)
		near(bones.call(), lengths, "bones keep their length", 0.002)
		for leg: int in legs:
			var height := feet[leg].y - ground.height_at(feet[leg])
			check(height > -0.001 and (leg in moved or height < 0.001), "a foot is planted or in the air")
			near(pose_of(3 * leg + 2).origin, feet[leg] + Vector3.UP * ankle_height, "a leg reaches for its foot", 0.4)
	groups.sort()
	return groups


func test_a_hull_settles_on_the_slope() -> void:
	var id := place(model(TANK, ["STATIC"]))
	for row: Array in [[0.0, 0.0, ZERO], [0.1, 0.15, Vector3(-atan(0.15), 0, atan(0.1))], [-3.0, -3.0, Vector3(0.2, 0, -0.16)]]:
		Ground.tilt(ground, row[0], row[1])
		settle(id)
		near([sway_of(pose_of(0), id), drawer.hull(id)], [row[2], pose_of(0)], row)


func test_a_hull_answers_shots_kicks_and_driving() -> void:
	var def := model(TANK, ["STATIC"])
	var fresh := func(values: Dictionary) -> int:
		sim.destroy(0)
		place(def)
		frame()
		put(0, values)
		return 0
	var after_frame := func(id: int, delta := FRAME) -> Vector3:
		frame(delta)
		return sway_of(pose_of(0), id)

	var kick := Vector3(-0.22 * cos(1), -0.18, 0.22 * sin(1))
	near(after_frame.call(fresh.call({since_shot = 0.1, aim_yaw = 1})), spring(ZERO, kick, 105, 15), "a shot", 1e-6)
	near(after_frame.call(fresh.call({since_shot = 0.13})), ZERO, "an old shot", 1e-6)
	drawer.kick_suspension(fresh.call({}), Vector3(1, 2, 3))
	near(after_frame.call(0, 9.0), spring(ZERO, Vector3(1, 2, 3), 105, 15, 7, 0.05 / 7), "a kick and a long frame", 1e-6)

	var travelled := 0.5 * 0.05
	var lean := Vector3(0.003 * 10, sin(2.7 * travelled) * sin(0.13 * 9 + 0.83 * travelled) * 0.002, -0.0025 * 4 * 0.5)
	near(after_frame.call(fresh.call({yaw = 0.2, velocity = heading(0.2) * 0.5, pos = at(9, 0)}), 0.05),
			spring(lean, ZERO, 105, 15, 7, 0.05 / 7), "speeding up in a turn", 1e-6)


func test_a_hit_rocks_a_hull() -> void:
	var id := place(model(TANK, ["STATIC"]))
	frame(0)
	drawer.register_hit_reaction(id, at(3, 4), 100, 0)
	frame(0.1)
	var swing := sin(1.2) * exp(-0.5) * 0.12
	near(pose_of(0), Transform3D(rx(0.8 * swing) * rz(-0.6 * swing), ZERO))


func test_a_hull_and_feet_feel_the_relief_all_over_the_field() -> void:
	ground.relief_enabled = true
	var tank := place(model(TANK, ["STATIC"]))
	var walker := legged(WALKER, 4)
	for spot: Vector3 in [at(3, 20), at(-490, 333), at(500, -470), at(-77, -150)]:
		put(tank, {pos = spot})
		put(walker, {pos = spot})
		settle(tank)
		var slope := func(half: Vector3) -> float:
			return atan2(ground.height_at(spot + half) - ground.height_at(spot - half), 2 * half.length())
		near(sway_of(pose_of(0), tank), Vector3(-slope.call(at(0, 1.44)), 0, slope.call(at(0.76, 0))), spot, 1e-5)
		for foot in drawer.walker_feet(walker):
			near(foot.y, ground.height_at(foot), spot, 1e-6)


func test_bones_swing_by_the_shortest_arc_however_far() -> void:
	var id := legged(WALKER, 4)
	var rests := [Vector3(-0.544, 0.42, -0.408), Vector3(-0.448, -1.74, -0.336)]
	frame()
	# No time passes, so the feet stay behind as the body turns.
	for yaw: float in [0.1, 1.0, 2.0, 3.0]:
		put(id, {yaw = yaw})
		frame(0)
		var body := drawer.hull(id).basis
		for bone in 2:
			var arc := Quaternion(body * rests[bone], pose_of(bone + 1).origin - pose_of(bone).origin)
			near(pose_of(bone).basis, Basis(arc) * body, [yaw, bone])


func test_legs_at_rest() -> void:
	# The rest pose of leg 0: its hip, and from there its knee and its foot.
	for row: Array in [
		[WALKER, 4, Vector3(-0.52, 1.32, -0.8), Vector3(-0.544, 0.42, -0.408), Vector3(-0.992, -1.32, -0.744)],
		[SPIDER, 8, Vector3(-0.4, 1.44, -0.48), Vector3(-1.04, 0.96, -1.248), Vector3(-1.2, -1.44, -1.92)],
		[CREATURE, 4, Vector3(-0.34, 1.74, -0.56), Vector3(-0.24, -0.6, 0.4), Vector3(-0.28, -1.41, -0.08)],
	]:
		var first: int = tables.get("part_def", []).size()
		var quadrant := ["SPIDER_FOOT", {leg = -1, pivot = at(0.001, -0.001)}]
		var id := legged(row[0], row[1], [quadrant])
		frame()
		var joints := [row[2], row[2] + row[3], row[2] + row[4]].map(func(point): return Transform3D(Basis(), point))
		near(range(first, first + 3).map(pose_of), joints, row[0], 0.06)
		near(pose_of(first + 3 * row[1]), pose_of(first + 8), "a part without a leg takes its quadrant's", 0.002)
		same(drawer.walker_feet(id).size(), row[1])
	near(Array(drawer.walker_feet(1)).slice(4), [at(1.6, -2.4), at(1.88, -0.82), at(1.88, 1.12), at(1.6, 2.7)])
	near(Array(drawer.walker_feet(2)), [at(-0.62, -0.64), at(-0.62, 0.68), at(0.62, -0.64), at(0.62, 0.68)])


func test_four_legs_walk_in_diagonal_pairs() -> void:
	same(walk_and_watch(legged(WALKER, 4)), [[0, 3], [1, 2]])


func test_eight_legs_walk_in_alternating_fours() -> void:
	same(walk_and_watch(legged(SPIDER, 8)), [[0, 2, 5, 7], [1, 3, 4, 6]])


func test_a_creature_trots() -> void:
	same(walk_and_watch(creature(), 0.11 * SIZE.y), [[0, 3], [1, 2]])


func test_a_walkers_step() -> void:
	var id := legged(SPIDER, 8)
	frame()
	var start := drawer.walker_feet(id)[0]
	put(id, {pos = at(0, 0.11), velocity = at(0, 2)})
	frame(0.04)
	same(drawer.walker_feet(id)[0], start, "not far enough yet")
	put(id, {pos = at(0, 0.13)})
	for t: float in [0.25, 0.5, 0.75, 1.0]:
		frame(0.04)
		near(drawer.walker_feet(id)[0], start + Vector3(0, 0.21 * sin(PI * t) ** 2, (0.13 + 0.32) * smoothstep(0, 1, t)), t)
		var knee := Vector3(-1.04, 0.96, -1.248)
		near(pose_of(0) * knee, pose_of(1).origin, "the bones are turned to meet", 0.001)

	put(id, {pos = at(50, 0), velocity = ZERO})
	frame()
	near([drawer.walker_feet(id)[0], sway_of(drawer.hull(id), id)], [start + at(50, 0), ZERO], "a jump plants all feet", 0.001)


func test_a_walker_sways_with_its_steps_and_calms_down() -> void:
	var id := legged(WALKER, 4)
	frame(0)
	put(id, {pos = at(0, 0.1)})
	frame(0.22)
	var idle := Vector3(0.003 * sin(0.9 * 0.051), 0.012 * sin(1.1 * 0.051), 0.005 * sin(0.7 * 0.051))
	near(sway_of(drawer.hull(id), id), spring(idle, Vector3(0.5, 0.6 - 1.2, -0.8), 220, 13, 7, 0.05 / 7), "a whole step in one frame", 1e-6)
	settle(id)
	near(sway_of(drawer.hull(id), id), ZERO, "", 0.015)


func test_a_creatures_step() -> void:
	var id := creature()
	put(id, {velocity = at(0, 5)})
	var start := at(-0.62, -0.64)
	for t: float in [0.25, 0.5, 0.75]:
		frame(0.055)
		var lift := sin(PI * t ** 0.8)
		near(drawer.walker_feet(id)[0], start + Vector3(0, 0.48 * lift, (0.44 + 5 * 0.22 * 0.9) * (1 - (1 - t) ** 2.4)), t)
		near([pose_of(2).basis, pose_of(5).basis], [rx(0.55 * lift), Basis()])


func test_a_creatures_body_head_and_tail() -> void:
	var id := creature()
	Ground.tilt(ground, 0.1, -0.2)
	settle(id, at(-4, 0))
	var body := pose_of(12)
	var pitch := 0.09 + atan(0.2)
	near(body.basis, rx(pitch) * rz(atan(0.1)), "it follows the slope, nose down for speed")
	near(body.origin, sim.pos[id] + Vector3.UP * 1.86, "", 0.11)
	near(pose_of(13).basis, body.basis * ry(-0.55) * rx(-0.65 * pitch), "it looks where it is going")
	near(pose_of(14).origin, body * Vector3(0, -0.06, -0.68))

	Ground.tilt(ground, 0, -2)
	settle(id)
	for joint in 8:
		var link := pose_of(14 + joint)
		var next := pose_of(15 + joint).origin
		near(link * at(0, -4 * (1.3 - 0.07 * joint) / 9.18 * 0.5), next, "each joint points at the next")
		check(next.y > ground.height_at(next) and link.basis.is_conformal(), joint)


func test_a_creatures_tail_trails_any_turn_and_relaxes_into_an_arch() -> void:
	seed(5)
	var time := randf() * 10
	seed(5)
	var id := creature()
	var rests := range(9).map(func(joint): return Vector3(0, sin(0.62 - 1.17 * joint / 8), -cos(0.62 - 1.17 * joint / 8)))
	var directions := rests.duplicate()
	for row: Array in [[0.0, 0.1], [0.35, 0.1], [0.9, 0.03], [3.7, 0.002], [3.7, 0.05], [3.7, 0.1]]:
		put(id, {yaw = row[0]})
		frame(row[1])
		time += row[1]
		var body := pose_of(12).basis
		var direction := -body.z
		for joint in 9:
			var wanted := direction.slerp(body * rests[joint], 0.5).rotated(body.y, 0.05 * sin(1.1 * time - 0.55 * joint))
			direction = directions[joint].slerp(wanted, 1 - exp(-(16 - 11 * joint / 8.0) * row[1]))
			directions[joint] = direction
			near(-pose_of(14 + joint).basis.z, direction, [row, joint], 1e-5)


func test_soldiers_follow_their_unit_and_loiter_when_it_stops() -> void:
	var id := place(model(SQUAD, range(3).map(func(member): return ["SQUAD_THIGH", {leg = 2 * member, pivot = SLOTS[member]}])))
	Ground.tilt(ground, 0.1, 0)
	put(id, {yaw = PI / 2})
	settle(id, at(3, 0))
	for member in 3:
		var position := drawer.squad_member_pos(id, member)
		var slot: Vector3 = unit_pose(id) * SLOTS[member]
		near([at(position.x, position.z), drawer.squad_member_yaw(id, member)], [at(slot.x, slot.z), PI / 2], member, 0.06)
		near(position.y, ground.height_at(position))
		near(pose_of(member) * SLOTS[member], position, "the model's slot lands on the soldier", 0.03)

	var spots := {}
	for i in 600:
		drive(id, ZERO, 0.05)
		spots[drawer.squad_member_pos(id, 0).snappedf(0.1)] = true
		for member in 3:
			var offset: Vector3 = drawer.squad_member_pos(id, member) - unit_pose(id) * SLOTS[member]
			check(Vector2(offset.x, offset.z).length() < (0.45 if i > 60 else 1.3), [i, member])
	check(spots.size() > 2, "they wander")


func test_soldiers_are_leashed_snapped_and_kept_apart() -> void:
	var id := place(model(SQUAD, []))
	frame()
	put(id, {pos = at(0, 3)})
	frame()
	near(drawer.squad_member_pos(id, 0), at(0, 1.7), "", 0.01)
	put(id, {pos = at(0, 9), velocity = at(0, 0.3)})
	frame(0)
	near(drawer.squad_member_pos(id, 0), at(0, 9.6))

	drawer.setup(tables, {}, [defs[0].merged({speed = 0}, true)], COLORS, [at(0.1, 0), at(-0.1, 0)])
	sim.destroy(id)
	place(0)
	frame(0.25)
	near([drawer.squad_member_pos(id, 0), drawer.squad_member_pos(id, 1)], [at(0.1 + 6 * 0.22 * 0.25, 0), at(-0.1, 0)])


func test_every_float_is_finite_for_any_size_or_frame_time() -> void:
	var every_part := MOTIONS.map(func(kind): return [kind, {pivot = Vector3.ONE, elevates = 1}])
	for size: Vector3 in [ZERO, SIZE, -SIZE, SIZE * 0.0002, SIZE * 1e30, Vector3(NAN, INF, 1)]:
		for rig: Dictionary in [TANK, WALKER, SPIDER, CREATURE, SQUAD, {air = true}]:
			put(place(model(rig.merged({size = size, speed = size.x}), every_part)), {spin = 1, velocity = at(3, 1)})
	for delta: float in [0.0, FRAME, -5.0, 1e-300, 7.0, 1e300, -1e300, INF, NAN, FRAME]:
		for id in sim.slot_count():
			put(id, {pos = sim.pos[id] + at(0.3, 0.1)})
		frame(delta)
		for part in parts.part_count():
			check(Array(parts.buffer(part)).all(is_finite), [delta, defs[tables.part_def[part]], MOTIONS[part % 30]])
