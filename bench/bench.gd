# Times the library against the yardsticks, and prints a table of medians. Nothing here can fail.
# An argument runs only the workload of that name.
extends SceneTree

const Defs := preload("res://example/unit_defs.gd")
const World := preload("world.gd")
const Yardsticks := preload("yardsticks.gd")

const WARM_UP := 30
const SAMPLES := 180
## How many samples of a yardstick, and then of its workload, are taken in a row. Taken one by one, each would
## find the caches cold from the other.
const TURN := 5
const MB := 1024.0 * 1024.0

## Each gives the milliseconds of one more sample of its yardstick.
var _yardsticks := {}
## All the samples of each yardstick in the run.
var _yardstick_times := {A = [], B = []}
var _rows := []
## The mean milliseconds of each phase of a tick, by workload.
var _phase_rows := {}


func _initialize() -> void:
	print("%s, %s\n" % [OS.get_processor_name(), SimNative.build_info()])
	# Before anything has been freed that a new object could take its memory from.
	var sizes := _object_sizes()
	var avoidance := Yardsticks.Avoidance.new(self)
	_yardsticks.A = avoidance.sample
	_yardsticks.B = func() -> float: return _times(1, Yardsticks.pose_in_script.bind(PackedFloat32Array()))[0]
	for warm_up in 3:
		await avoidance.sample()

	var only := OS.get_cmdline_user_args()
	for workload: Callable in [march, battle, frames, commands, idle, growth]:
		if only.is_empty() or workload.get_method() in only:
			await workload.call()
	_row(["memory of a SimNative", "%.1f MB" % sizes[0], "", "8 MB", ""])
	_row(["memory of a UnitDrawer", "%.1f MB" % sizes[1], "", "20 MB", ""])

	var pooled := func(yardstick: String) -> String:
		var times: Array = _yardstick_times[yardstick]
		return "%.2f ms" % _median(times) if times else ""
	var table := [
		["workload", "median", "ratio", "budget", "slowest"],
		["---", "---:", "---:", "---:", "---:"],
		["yardstick A: engine avoidance, 8000 agents", pooled.call("A"), "", "", ""],
		["yardstick B: posing in script, 8000 x 8", pooled.call("B"), "", "", ""],
	]
	for cells: Array in table + _rows:
		print("| %-42s | %8s | %7s | %7s | %8s |" % cells)
	if _phase_rows:
		var phases: Array = _phase_rows.values()[0].keys()
		print("\n| ms per phase | %s |" % " | ".join(phases))
		print("| --- |%s" % " ---: |".repeat(phases.size()))
		for workload: String in _phase_rows:
			var means := phases.map(func(phase: String) -> String: return "%.2f" % _phase_rows[workload].get(phase, 0.0))
			print("| %s | %s |" % [workload, " | ".join(means)])
	quit()


func march() -> void:
	var many: Array = await _tick_times("march", _marching([Defs.TANK], 8000), "march: a tick, 8000 tracked units", 1.0)
	var small := _marching([Defs.TANK], 1000)
	# Each against its own samples of the yardstick, so that the load cancels out.
	var few: Array = await _alternate("A", SAMPLES, small.tick, small.drain)
	_row(["march: cost per unit, 8000 against 1000", "", "%.2f x" % (_ratio(many) / 8 / _ratio(few)), "1.3 x", ""])
	var obstructed := _marching([Defs.TANK], 8000, 0.03)
	await _tick_times("march, 3% blocked", obstructed, "march: with 3% of the tiles blocked", 1.2)


func battle() -> void:
	var world := World.new()
	var kinds := [Defs.TANK, Defs.SQUAD, Defs.SPIDER, Defs.TANK, Defs.BEAST, Defs.ARTILLERY, Defs.SQUAD, Defs.GUNSHIP]
	world.deploy(kinds, 4000, 200, 0, -10, 200, true)
	world.deploy(kinds, 4000, 200, 1, 10, -200, true)
	# Nobody dies, so that every tick is one of 8000 units.
	for id in 8000:
		world.sim.put("health", id, 1e6)
	await _tick_times("battle", world, "battle: a tick, 2 x 4000 mixed units", 1.5)


func frames() -> void:
	for row: Array in [["tracked", [Defs.TANK], 0.15], ["mixed", World.PARTS.keys(), 0.45]]:
		var world := _marching(row[1], 8000)
		_times(WARM_UP, world.frame, _ticker(world))
		await _measure("frame: 8000 %s units x 8 parts" % row[0], "B", row[2], SAMPLES, world.frame, _ticker(world))


func commands() -> void:
	var world := _marching([Defs.TANK], 8000)
	var command := ["move", PackedInt32Array(range(4096)), Vector3(0, 0, 300), false, Vector3.ZERO]
	await _measure("one move command, 4096 units", "A", 1.0, 30, world.sim.apply_command.bind(command, 0))
	await _measure("a snapshot of 8000", "A", 1.0, 30, world.sim.snapshot)
	await _measure("its restore", "A", 1.0, 30, world.sim.restore.bind(world.sim.snapshot()))


func idle() -> void:
	var world := World.new()
	var tick_and_frame := func() -> void:
		world.tick()
		world.frame()
	await _measure("a tick and a frame with no entity", "A", 0.02, SAMPLES, tick_and_frame)


## Losses are made good as they happen, so the fighting never ends.
func growth() -> void:
	var world := World.new()
	var start := 0.0
	for tick in 52000:
		if tick == 2000:
			start = _resident()
		if world.sim.entity_count <= 100:
			world.deploy(World.PARTS.keys(), 12, 12, 0, -60, 80, true)
			world.deploy(World.PARTS.keys(), 12, 12, 1, 60, -80, true)
		world.tick()
		world.frame()
		world.drain()
	_row(["growth over 50,000 ticks and frames", "%.1f MB" % (_resident() - start), "", "5 MB", ""])


func _object_sizes() -> Array:
	var defs := Defs.all()
	var start := _resident()
	var sims := range(8).map(func(_i: int) -> SimNative: return SimNative.new())
	for sim: SimNative in sims:
		sim.setup(defs, {})
	var with_sims := _resident()
	var drawers := range(8).map(func(_i: int) -> UnitDrawer: return UnitDrawer.new())
	var sizes := [(with_sims - start) / sims.size(), (_resident() - with_sims) / drawers.size()]
	for sim: SimNative in sims:
		sim.free()
	return sizes


func _marching(kinds: Array, count: int, blocked_share := 0.0) -> World:
	var world := World.new()
	world.block_tiles(blocked_share)
	world.deploy(kinds, count, ceili(sqrt(count)), 0, 0, 400)
	for i in WARM_UP:
		_ticker(world).call()
	return world


func _ticker(world: World) -> Callable:
	return func() -> void:
		world.drain()
		world.tick()


## Whole ticks are timed with the profiler off, and reported; then some more give the mean time of each phase.
## Gives what _alternate gives.
func _tick_times(workload: String, world: World, row: String, budget: float) -> Array:
	_times(WARM_UP, world.tick, world.drain)
	var timed: Array = await _measure(row, "A", budget, SAMPLES, world.tick, world.drain)

	var phases := {}
	var last := [0]
	var begin := func() -> void: last[0] = Time.get_ticks_usec()
	var lap := func(phase: String) -> void:
		phases[phase] = phases.get(phase, 0) + Time.get_ticks_usec() - last[0]
		begin.call()
	world.sim.set_profiler(true, begin, lap)
	_times(60, world.tick, world.drain)
	_phase_rows[workload] = {}
	for phase: String in phases:
		_phase_rows[workload][phase.get_file()] = phases[phase] / 60000.0
	return timed


## Milliseconds for each of some runs of a job. `prepare` runs before each, and is not timed.
func _times(runs: int, job: Callable, prepare := Callable()) -> Array:
	var times := []
	for run in runs:
		if prepare:
			prepare.call()
		var start := Time.get_ticks_usec()
		job.call()
		times.append((Time.get_ticks_usec() - start) / 1000.0)
	return times


func _median(times: Array) -> float:
	var sorted := times.duplicate()
	sorted.sort()
	return sorted[sorted.size() >> 1]


## The process's resident memory in MB.
func _resident() -> float:
	return FileAccess.open("/proc/self/statm", FileAccess.READ).get_line().get_slice(" ", 1).to_int() * 4096 / MB


## Times some runs of a job in turns with as many samples of a yardstick, so that a change in the machine's load
## reaches both alike. Gives the job's milliseconds and the yardstick's.
func _alternate(yardstick: String, runs: int, job: Callable, prepare := Callable()) -> Array:
	var times := []
	var theirs := []
	while times.size() < runs:
		var turn := mini(TURN, runs - times.size())
		for sample in turn:
			theirs.append(await _yardsticks[yardstick].call())
		times += _times(turn, job, prepare)
	_yardstick_times[yardstick] += theirs
	return [times, theirs]


func _ratio(timed: Array) -> float:
	return _median(timed[0]) / _median(timed[1])


## Reports a job against its yardstick, and gives what _alternate gives.
func _measure(workload: String, yardstick: String, budget: float, runs: int, job: Callable, prepare := Callable()) -> Array:
	var timed: Array = await _alternate(yardstick, runs, job, prepare)
	var times: Array = timed[0]
	var ratio := "%.3f %s" % [_ratio(timed), yardstick]
	_row([workload, "%.2f ms" % _median(times), ratio, "%s %s" % [budget, yardstick], "%.2f ms" % times.max()])
	return timed


## Rows go below the yardsticks', whose medians are known only at the end.
func _row(cells: Array) -> void:
	_rows.append(cells)
