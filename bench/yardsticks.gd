# Two jobs of the engine's own that the budgets are ratios to. Each is timed a sample at a time, in turn
# with the samples of a workload.

const AGENTS := 8000
const APART := 4.7


## A: one step of the engine's crowd avoidance, on one thread.
class Avoidance:
	var _tree: SceneTree
	var _map := NavigationServer3D.map_create()
	var _agents := range(AGENTS).map(func(_i: int) -> RID: return NavigationServer3D.agent_create())
	var _steps := 0

	func _init(tree: SceneTree) -> void:
		_tree = tree
		NavigationServer3D.map_set_active(_map, true)
		for agent: RID in _agents:
			NavigationServer3D.agent_set_map(agent, _map)
			NavigationServer3D.agent_set_avoidance_enabled(agent, true)
			NavigationServer3D.agent_set_radius(agent, 1.5)
			NavigationServer3D.agent_set_neighbor_distance(agent, 8)
			NavigationServer3D.agent_set_max_neighbors(agent, 12)
			NavigationServer3D.agent_set_max_speed(agent, 6)
		# The server steps right after the physics callbacks, so with one step per frame it is all that
		# happens between the last of them and the frame's own.
		Engine.max_physics_steps_per_frame = 1
		Engine.physics_ticks_per_second = 1000

	func _notification(what: int) -> void:
		if what == NOTIFICATION_PREDELETE:
			for rid: RID in _agents + [_map]:
				NavigationServer3D.free_rid(rid)

	## Milliseconds for one step.
	func sample() -> float:
		await _tree.physics_frame
		for i in AGENTS:
			NavigationServer3D.agent_set_position(_agents[i], Vector3(i % 90 * APART + _steps * 0.2, 0, i / 90 * APART))
			NavigationServer3D.agent_set_velocity(_agents[i], Vector3(6, 0, 0))
		_steps += 1
		var start := Time.get_ticks_usec()
		await _tree.process_frame
		return (Time.get_ticks_usec() - start) / 1000.0


## B: one frame of posing in script.
static func pose_in_script(buffer: PackedFloat32Array) -> void:
	buffer.resize(AGENTS * 8 * 16)
	var local := Transform3D(Basis(Vector3.UP, 0.3), Vector3(0, 1, 0))
	var at := 0
	for unit in AGENTS:
		var pose := Transform3D(Basis(Vector3.UP, unit * 0.01), Vector3(unit, 0, 0))
		for part in 8:
			var t := pose * local
			buffer[at] = t.basis.x.x
			buffer[at + 1] = t.basis.y.x
			buffer[at + 2] = t.basis.z.x
			buffer[at + 3] = t.origin.x
			buffer[at + 4] = t.basis.x.y
			buffer[at + 5] = t.basis.y.y
			buffer[at + 6] = t.basis.z.y
			buffer[at + 7] = t.origin.y
			buffer[at + 8] = t.basis.x.z
			buffer[at + 9] = t.basis.y.z
			buffer[at + 10] = t.basis.z.z
			buffer[at + 11] = t.origin.z
			at += 16
