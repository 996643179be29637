## Shows a match as a spectator sees it. It only reads the simulation.
extends Node3D

const Defs := preload("unit_defs.gd")
const GroundView := preload("ground_view.gd")
const Models := preload("models.gd")

const TEAM_COLORS := [Color(0.15, 0.4, 0.9), Color(0.85, 0.2, 0.15)]
const CAMERA_OFFSET := Vector3(0, 52, 62)

var drawer := UnitDrawer.new()
var camera := Camera3D.new()

var _sim: SimNative
var _parts := PartBuffers.new()
var _part_meshes: Array[MultiMesh] = []
var _shots: MultiMesh
var _shields: MultiMesh
var _ground: GroundView
var _clock := 0.0
var _nothing_hidden := PackedByteArray()
var _action := Vector3(-110, 0, 0)


func _init(sim: SimNative, terrain: TerrainNative) -> void:
	_sim = sim
	_nothing_hidden.resize(8192)
	var models := Models.new()
	drawer.set_sim(sim)
	drawer.set_parts(_parts)
	drawer.setup(models.tables, {motion = Models.Motion}, Defs.all(), TEAM_COLORS, Defs.SQUAD_SLOTS)

	var paint := ShaderMaterial.new()
	paint.shader = preload("unit.gdshader")
	for mesh in models.meshes:
		_part_meshes.append(_add_multimesh(mesh, paint))
	_shots = _add_multimesh(BoxMesh.new(), _glow(Color(1, 0.9, 0.4)))
	_shields = _add_multimesh(SphereMesh.new(), _glow(Color(0.4, 0.8, 1, 0.15)))
	_ground = GroundView.new(terrain)
	add_child(_ground)
	_add_light_and_camera()


## Call after every tick, before the event arrays are emptied.
func note_events() -> void:
	for muzzle: Array in _sim.muzzle_events:
		drawer.note_shot(muzzle[4], 1)
		_action = _action.lerp(muzzle[0], 0.05)
	for hit: Array in _sim.hit_reaction_events:
		drawer.register_hit_reaction(hit[0], hit[1], hit[2], _clock)
	for track: Array in _sim.track_events:
		var frame := Transform3D(Basis(Vector3.UP, track[1]), track[0])
		for side: float in [-0.6 * track[2], 0.6 * track[2]]:
			_ground.stamps.segment(frame * Vector3(side, 0, -2.6), frame * Vector3(side, 0, 0), 0.6, 0.6)
	for impact: Array in _sim.impact_events:
		if impact[5] == 0:
			_ground.stamps.scorch(impact[0], 1.0 + impact[8] * 0.5, 0.7)
	for death: Array in _sim.death_events:
		_ground.stamps.scorch(death[0], 2.0 * death[1], 0.9)


## `fraction` is how far the frame lies between the last two ticks.
func draw_frame(delta: float, fraction: float) -> void:
	_clock += delta
	_draw_units(delta, fraction)
	_draw_shots_and_shields(fraction)
	camera.position = camera.position.lerp(_action + CAMERA_OFFSET, minf(delta, 1.0))


## A player's view would pass cache_active = false and its team, and leave the rest to the fog of war.
## A spectator sees both sides, and so supplies the list of units and their places itself.
func _draw_units(delta: float, fraction: float) -> void:
	var ids := range(_sim.slot_count())
	var positions := ids.map(func(id: int) -> Vector3: return _sim.prev_pos[id].lerp(_sim.pos[id], fraction))
	var yaws := ids.map(func(id: int) -> float: return lerp_angle(_sim.prev_yaw[id], _sim.yaw[id], fraction))
	drawer.begin_frame(delta, true, _nothing_hidden, 0)
	drawer.draw(fraction, _clock, delta, 0, true, ids, _nothing_hidden, positions, yaws, [])
	for part in _part_meshes.size():
		_part_meshes[part].instance_count = _parts.size(part) >> 4
		if _parts.size(part) > 0:
			_part_meshes[part].buffer = _parts.buffer(part)


func _draw_shots_and_shields(fraction: float) -> void:
	var flying := range(_sim._shot_high_water).filter(func(slot: int) -> bool: return _sim.shot_alive[slot] == 1)
	_place(_shots, flying.map(func(slot: int) -> Transform3D:
		var along := Basis(Quaternion(Vector3.BACK, _sim.shot_vel[slot].normalized()))
		var at := _sim.shot_prev[slot].lerp(_sim.shot_pos[slot], fraction)
		return Transform3D(along.scaled_local(Vector3(0.25, 0.25, 1.8)), at)))
	_place(_shields, Array(_sim._active_shields).map(func(id: int) -> Transform3D:
		return Transform3D(Basis.from_scale(Vector3.ONE * 2 * _sim.shield_radius_of(id)), _sim.pos[id] + Vector3.UP * 2)))


func _place(multimesh: MultiMesh, transforms: Array) -> void:
	multimesh.instance_count = transforms.size()
	for i in transforms.size():
		multimesh.set_instance_transform(i, transforms[i])


func _add_multimesh(mesh: Mesh, material: Material) -> MultiMesh:
	var instance := MultiMeshInstance3D.new()
	instance.material_override = material
	instance.multimesh = MultiMesh.new()
	instance.multimesh.transform_format = MultiMesh.TRANSFORM_3D
	instance.multimesh.use_colors = true
	instance.multimesh.mesh = mesh
	add_child(instance)
	return instance.multimesh


func _glow(color: Color) -> Material:
	var material := StandardMaterial3D.new()
	material.shading_mode = BaseMaterial3D.SHADING_MODE_UNSHADED
	material.transparency = BaseMaterial3D.TRANSPARENCY_ALPHA
	material.albedo_color = color
	return material


func _add_light_and_camera() -> void:
	var sun := DirectionalLight3D.new()
	sun.rotation_degrees = Vector3(-50, -35, 0)
	sun.light_energy = 0.6
	sun.shadow_enabled = true
	sun.directional_shadow_mode = DirectionalLight3D.SHADOW_ORTHOGONAL
	sun.directional_shadow_max_distance = 170
	add_child(sun)

	camera.environment = Environment.new()
	camera.environment.ambient_light_source = Environment.AMBIENT_SOURCE_COLOR
	camera.environment.ambient_light_color = Color(0.45, 0.47, 0.52)
	camera.fov = 45
	camera.near = 1
	camera.transform = Transform3D(Basis.looking_at(-CAMERA_OFFSET), _action + CAMERA_OFFSET)
	add_child(camera)
