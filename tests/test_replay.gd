# The example's match, which must play out bit for bit the same however it is run.
extends "support/case.gd"

const Defs := preload("res://example/unit_defs.gd")
const Match := preload("res://example/match.gd")
const View := preload("res://example/view.gd")

## Two minutes in the example's window.
const MAX_TICKS := 7200


## Plays to the end, frees the match and gives its last state. `after_step` is called with the match.
func play(game: Match, after_step := Callable()) -> Dictionary:
	while game.winner() < 0 and game.sim.match_ticks < MAX_TICKS:
		game.step()
		if after_step:
			after_step.call(game)
	check(game.winner() >= 0, "a team is eliminated")
	var state: Dictionary = bytes_to_var(game.sim.snapshot())
	game.free()
	return state


func test_the_match_is_the_same_with_and_without_drawing() -> void:
	var plain := var_to_bytes(play(Match.new()))
	digest("match", plain)

	var game := Match.new()
	var view := View.new(game.sim, game.terrain.native)
	game.stepped.connect(view.note_events)
	var drawn := {}
	var watched := play(game, func(_game):
		view.draw_frame(Match.STEP, 0.5)
		for definition in Defs.GUNSHIP + 1:
			if view.drawer.count_of(definition) > 0:
				drawn[definition] = true)
	view.free()
	check(var_to_bytes(watched) == plain)
	same(drawn.size(), Defs.all().size(), "every kind of unit took part")


func test_a_restored_match_continues_to_the_same_bytes() -> void:
	var snapshots := []
	var original := play(Match.new(), func(game: Match):
		if game.sim.match_ticks % 617 == 100:
			snapshots.append(game.sim.snapshot()))
	check(snapshots.size() >= 3)
	for snapshot: PackedByteArray in snapshots:
		var game := Match.new()
		game.sim.restore(snapshot)
		var continued := play(game)
		continued.vision_version -= 1
		check(var_to_bytes(continued) == var_to_bytes(original), original.keys().filter(func(key): return continued[key] != original[key]))
