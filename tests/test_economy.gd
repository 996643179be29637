# Earning and spending, and the progress that it buys.
extends "support/economy_case.gd"


func test_complete_entities_earn_and_store() -> void:
	var plant := define({metal_income = 2, energy_income = 30, energy_upkeep = 10, metal_storage = 1, energy_storage = 50})
	for team: int in [1, 1, 7]:
		place(plant, 0, 0, team)
	var site := sim.spawn(plant, 1, ZERO, false)
	run(2, 0.5)
	var rich := sim.get_economy(1)
	same([rich.metal_income, rich.energy_income, rich.energy_upkeep, rich.metal_cap, rich.energy_cap], [4.0, 60.0, 20.0, 2.0, 100.0])
	same([rich.metal, rich.energy, rich.efficiency, sim.since_hit[site]], [2.0, 40.0, 1.0, 101.0])


func test_power() -> void:
	for row: Array in [[100, 5, 0, false], [100, 5, 1, true], [100, 0, 0, true], [0, 5, 0, true]]:
		var id := place(define({energy_storage = row[0], energy_upkeep = row[1]}), 0, 0, 1)
		sim.get_economy(1).energy = row[2]
		run(1)
		same(sim.is_powered(1), row[3], row)
		sim.destroy(id)


func test_a_starved_economy_slows_every_builder_alike() -> void:
	var sites := [site_of(HOUSE, 0, 10), site_of(HOUSE, 40, 10)]
	sim.order_assist([place(BUILDER)], sites[0])
	sim.order_assist([place(BUILDER, 40), place(BUILDER, 44)], sites[1])
	economy.metal = 0.8 * 3
	economy.energy = 0.3 * 1.2
	run(1)
	near([economy.metal_drain, economy.energy_drain, economy.efficiency, economy.metal, economy.energy], [30.0, 12.0, 0.3, 1.5, 0.0])
	expect(sites[0], {progress = 0.003, _assist_count = 1, build_started = 1, health = 1.0})
	expect(sites[1], {progress = 0.006, _assist_count = 2})


func test_builders_finish_a_site_without_overpaying() -> void:
	var site := site_of(HOUSE, 0, 0, {progress = 0.985})
	var near_builder := place(BUILDER, 20, 0)
	var far_builder := place(BUILDER, 0, 60)
	sim.order_assist([near_builder, far_builder], site)
	signals.clear()
	run(1)
	expect(site, {progress = 0.995, health = 99.5, _assist_count = 1, _claim_count = 2})
	expect(near_builder, {_desired_rate = 0.1, yaw = -PI / 2, pos = at(20, 0)}, "exactly in reach")
	check(not sim.is_working(far_builder))
	run(1)
	same([sim.progress[site], sim.state[near_builder], signals], [1.0, IDLE, [["entity_completed", site]]])
	near(economy.metal, 5000 - 1.5)
	run(1)
	expect(far_builder, {build_target = -1, state = IDLE})


func test_repair_costs_half_and_ends_at_full_health() -> void:
	var house := place(HOUSE)
	var builder := place(BUILDER, 0, 10)
	put(house, {health = 50.5})
	sim.order_assist([builder], house)
	sim.order_build([builder], HOUSE, at(16, 12), true)
	signals.clear()
	same(run_until(func(): return not signals.is_empty()), 50)
	same([sim.health[house], signals], [100.0, [["entity_repaired", house], ["construction_started", 3]]])
	near(economy.metal, 5000 - 0.5 * 49.5)

	put(house, {health = 50})
	sim.order_assist([builder], house)
	sim.destroy(house)
	run(1)
	expect(builder, {state = IDLE, build_target = -1}, "or when the target is gone")


func test_abandoned_sites_fade() -> void:
	var unstarted := site_of(HOUSE, 0, 0, {yaw = 1})
	var started := site_of(HOUSE, 20, 0, {progress = 0.5, build_started = 1})
	var claimed := site_of(HOUSE, 40, 0)
	var crane := define({build_power = 10, builds = [HOUSE]})
	sim.order_assist([place(crane, 0, 90)], claimed)
	sim.order_assist([place(crane, 0, 90)], started)
	run(11, 0.5)
	same([sim.is_alive(unstarted), sim.progress[started]], [true, 0.5])
	run(1, 0.5)
	near(sim.death_events, [[ZERO, 1.2, 0, false, HOUSE, 1.0]])
	expect(started, {progress = 0.4875, health = 48.75})
	near(float(run_until(func(): return not sim.is_alive(started), 99, 0.5)), 39.0, "", 1)
	same([sim.is_alive(claimed), sim.structure_wrecks], [true, []])


func test_a_team_without_an_economy_builds_nothing() -> void:
	var builder := place(BUILDER, 0, 0, 7)
	var site := sim.order_build([builder], HOUSE, at(0, 12))
	run(5)
	expect(site, {progress = 0.0, build_started = 0})
	run(60)
	expect(builder, {state = IDLE, build_target = -1}, "once the site has faded")


func test_wrecks_age_and_are_built_over() -> void:
	var builder := place(BUILDER, 0, 12)
	sim.structure_wrecks = [[1, HOUSE, at(90, 0), 4.0, 0.5], "junk", [2, HOUSE, at(90, 0), 4.0, 0.6], [3]]
	sim._age_wrecks(0.5)
	near(sim.structure_wrecks, ["junk", [2, HOUSE, at(90, 0), 4.0, 0.1], [3]])

	for row: Array in [[HOUSE, 0.4, 0.3], [HOUSE, 0.6, 0.0], [MINE, 0.0, 0.0]]:
		var touching := [6, HOUSE, at(8, 0), 4.0, 9.0]
		sim.structure_wrecks = [[4, row[0], at(row[1], 0), 4.0, 9.0], touching, [5, MINE, at(-7, 0), 4.0, 9.0]]
		signals.clear()
		var site := sim.build_now([builder], HOUSE, ZERO)
		expect(site, {progress = row[2]}, row)
		same([signals, sim.structure_wrecks], [[["wreck_cleared", 4], ["wreck_cleared", 5], ["construction_started", site]], [touching]])
		sim.destroy(site)


func test_a_handler_may_change_the_wreck_list_being_cleared() -> void:
	var wreck := func(id: int) -> Array: return [id, HOUSE, ZERO, 4.0, 9.0]
	sim.structure_wrecks = [1, 2, 3].map(wreck)
	sim.wreck_cleared.connect(func(id):
		check(wreck.call(id) in sim.structure_wrecks, "still listed")
		sim.structure_wrecks.erase(wreck.call(2))
		sim.structure_wrecks.push_front(wreck.call(id + 10)))
	sim.build_now([place(BUILDER, 0, 12)], HOUSE, ZERO)
	same(sim.structure_wrecks, [13, 11].map(wreck))


func test_a_short_wreck_list_is_walked_as_the_handler_leaves_it() -> void:
	var builder := place(BUILDER, 0, 12)
	# Wrecks 1 and 2 lie under the site and 3 far off; the handler changes the list during 1's signal.
	for row: Array in [
		["moves 2 within the site", func(wrecks: Array) -> void: wrecks[1][2] = at(-2, 0), [1, 2], [3]],
		["moves 3 under the site", func(wrecks: Array) -> void: wrecks[2][2] = at(3, 0), [1, 2, 3], []],
		["moves 1 away", func(wrecks: Array) -> void: wrecks[0][2] = at(50, 0), [1, 2], [3]],
		["removes 1 itself", func(wrecks: Array) -> void: wrecks.remove_at(0), [1, 2], [3]],
		["copies the list", func(wrecks: Array) -> void: sim.structure_wrecks = wrecks.duplicate(true), [1, 2], [3]],
	]:
		sim.structure_wrecks = [[1, HOUSE, ZERO, 4.0, 9.0], [2, HOUSE, at(2, 0), 4.0, 9.0], [3, HOUSE, at(90, 0), 4.0, 9.0]]
		sim.wreck_cleared.connect(func(_id: int) -> void: row[1].call(sim.structure_wrecks), CONNECT_ONE_SHOT)
		signals.clear()
		sim.destroy(sim.build_now([builder], HOUSE, ZERO))
		var cleared := signals.filter(func(s): return s[0] == "wreck_cleared").map(func(s): return s[1])
		same([cleared, sim.structure_wrecks.map(func(wreck): return wreck[0])], [row[2], row[3]], row[0])


func test_a_handler_that_removes_wrecks_before_the_one_it_hears_leaves_no_other_under_the_site() -> void:
	var builder := place(BUILDER, 0, 12)
	# Wrecks 1 and 2 lie under the site, 9 and 3 far off; the handler changes the list during 1's signal.
	for row: Array in [
		["removes 9", func(wrecks: Array) -> void: wrecks.remove_at(0), [3]],
		["removes 9 and 1 itself", func(wrecks: Array) -> void: wrecks.assign(wrecks.slice(2)), [3]],
	]:
		var far := [9, HOUSE, at(90, 0), 4.0, 9.0]
		sim.structure_wrecks = [far, [1, HOUSE, ZERO, 4.0, 9.0], [2, HOUSE, at(2, 0), 4.0, 9.0], [3, HOUSE, at(90, 0), 4.0, 9.0]]
		sim.wreck_cleared.connect(func(_id: int) -> void: row[1].call(sim.structure_wrecks), CONNECT_ONE_SHOT)
		signals.clear()
		sim.destroy(sim.build_now([builder], HOUSE, ZERO))
		var cleared := signals.filter(func(s): return s[0] == "wreck_cleared").map(func(s): return s[1])
		same([cleared, sim.structure_wrecks.map(func(wreck): return wreck[0])], [[1, 2], row[2]], row[0])
