## Plays the match to its end: in a window at a pace that can be watched, or headless as fast as it goes.
extends Node

const Match := preload("match.gd")
const View := preload("view.gd")

const SPEED := 2.0
const REPORT_TICKS := 300
const SECONDS_TO_LINGER := 4.0

var _match := Match.new()
var _view := View.new(_match.sim, _match.terrain.native)
var _headless := DisplayServer.get_name() == "headless"
var _unplayed := 0.0


func _ready() -> void:
	add_child(_match)
	add_child(_view)
	_match.stepped.connect(_view.note_events)
	_match.stepped.connect(_report_progress)
	_match.sim.team_eliminated.connect(_finish.unbind(1), CONNECT_DEFERRED | CONNECT_ONE_SHOT)
	print(SimNative.build_info())


func _process(delta: float) -> void:
	var played := 1.0 if _headless else delta * SPEED
	_unplayed += played
	while _unplayed >= Match.STEP:
		_unplayed -= Match.STEP
		if _match.winner() < 0:
			_match.step()
	_view.draw_frame(played, _unplayed / Match.STEP if _match.winner() < 0 else 1.0)


func _report_progress() -> void:
	var sim := _match.sim
	if sim.match_ticks % REPORT_TICKS == 0:
		print("tick %4d: %3d entities, metal %3.0f and %3.0f" % [
			sim.match_ticks, sim.entity_count, sim.get_economy(0).metal, sim.get_economy(1).metal])


func _finish() -> void:
	print("Team %d wins after %d ticks. Checksum %d." % [_match.winner(), _match.sim.match_ticks, _match.sim.checksum()])
	if not _headless:
		await get_tree().create_timer(SECONDS_TO_LINGER).timeout
	get_tree().quit()
