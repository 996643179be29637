// Build orders, and each builder's queue of planned jobs.

#include "sim/sim_native.h"

#include <bitset>
#include <set>

namespace rts {

namespace {

/// What order_build answers when it accepts a job but no site starts yet.
constexpr int32_t JOB_PLANNED = MAX_ENTITIES;

constexpr double SAME_SITE_MARGIN = 1.0;
constexpr size_t FEW_LOOKED_INTO = 16;
constexpr float REBUILD_PROGRESS = 0.3f;

/// The jobs in a queue, or none for what is no queue.
int64_t job_count(const Variant& queue) {
    const Array* jobs = queue.peek<Array>();
    return jobs ? jobs->size() : 0;
}

} // namespace

std::vector<int32_t> SimNative::_capable_builders(const PackedInt32Array& ids, int32_t definition) const {
    return _select(ids, [&](int32_t id) { return is_complete(id) && can_build(id, definition); });
}

int32_t SimNative::order_build(const PackedInt32Array& ids, int32_t definition, Vector3 at, bool queued) {
    _site_memory = {};
    return _order_job(ids, definition, at, queued);
}

/// A builder that is listed again is passed over.
int32_t SimNative::_order_job(const PackedInt32Array& ids, int32_t definition, Vector3 at, bool queued) {
    const BuildJob job{definition, snap_to_grid(definition, at)};
    const std::vector<int32_t> builders = _capable_builders(ids, definition);
    if (builders.empty() || !is_placement_clear(definition, job.site, team[builders.front()]))
        return NONE;

    int32_t result = JOB_PLANNED;
    std::bitset<MAX_ENTITIES> ordered;
    for (const Handle builder : _handles(builders)) {
        const int32_t id = builder.id;
        if (ordered[id] || !_survives(builder))
            continue;
        ordered[id] = true;
        // A script that replaces the builder's plans may give this order from the release of the old ones,
        // which the engine is still assigning over: such a builder is passed over.
        if (build_queue.get(id).is_let_go())
            continue;
        const bool appends = queued && (build_target[id] >= 0 || build_queue.has(id));
        if (appends && _jobs_planned_by(team[id]) >= MAX_PLANNED_JOBS)
            continue;
        if (std::optional<Array> plans = build_queue.get(id).exactly<Array>(); appends && plans) {
            plans->append(job.to_array());
            _recount_plans_of(id);
            continue;
        }

        // Letting go of what the builder held may run script code, which finds the job counted already.
        _recount_plans_of(id, 1);
        LetGoLast replaced{build_queue.get(id)};
        build_queue.set(id, Array::of(job.to_array()));
        if (replaced.let_go())
            _after_script();
        _recount_plans_of(id);
        if (appends || !_survives(builder))
            continue;
        build_target[id] = NONE;
        if (const int32_t site = _start_next_job(id); site >= 0)
            result = site;
        _recount_plans_of(id);
    }
    return result;
}

/// Counted when an order first appends after a tick, and then each queue that an order changes is counted
/// again, so that a flood of orders reads the queues once. Outside orders, the rules only ever take jobs
/// away, so the count may be too high until the next tick, but never too low. What script code writes into
/// the queues itself counts once an order changes that queue, or from the next tick on.
int64_t SimNative::_jobs_planned_by(int32_t for_team) {
    if (!_planned_jobs || _planned_jobs->epoch != _epoch)
        _planned_jobs = JobCount{_epoch, PlannedJobs(build_queue, alive.elements(), team.elements())};
    return _planned_jobs->jobs.of_team(for_team);
}

/// As the builder's queue stands, or as it is about to hold this many jobs.
void SimNative::_recount_plans_of(int32_t builder, std::optional<int64_t> jobs) {
    if (!_planned_jobs || _planned_jobs->epoch != _epoch)
        return;
    const std::optional<int32_t> owner = alive[builder] == 1 ? std::optional(team[builder]) : std::nullopt;
    _planned_jobs->jobs.recount(builder, owner, jobs.value_or(job_count(build_queue.get(builder))));
}

/// The builders either take the points in turn, or all take every point. Each one's first point
/// replaces its plans unless the order is queued.
int32_t SimNative::order_build_line(const PackedInt32Array& ids, int32_t definition, const Array& points,
                                    bool queued, int32_t split) {
    const std::vector<Handle> builders = _handles(_capable_builders(ids, definition));
    if (builders.empty())
        return 0;
    const bool dealt = split > 0 || (split < 0 && builders_split);
    const size_t crews = dealt ? builders.size() : 1;

    _site_memory = {};
    const Array line = points.duplicate(); // Signal handlers may change the caller's.
    int32_t accepted = 0;
    for (size_t i = 0, turn = 0; const Variant *point = line.peek(i); ++i) {
        if (!point->converts_to<Vector3>())
            continue;
        const std::span<const Handle> crew = dealt ? std::span(builders).subspan(turn % crews, 1) : builders;
        accepted +=
            _order_job(_survivors(crew), definition, point->to<Vector3>(), queued || turn >= crews) >= 0;
        ++turn;
    }
    return accepted;
}

int32_t SimNative::build_now(const PackedInt32Array& ids, int32_t definition, Vector3 at) {
    const Vector3 site = snap_to_grid(definition, at);
    const std::vector<int32_t> builders = _capable_builders(ids, definition);
    if (builders.empty() || !is_placement_clear(definition, site, team[builders.front()]))
        return NONE;
    // Letting go of their plans may run script code, after which only the same builders start the site.
    const PackedInt32Array crew = _drop_plans(_handles(builders));
    if (crew.is_empty())
        return NONE;
    _site_memory = {};
    return _start_site(crew.view(), definition, site);
}

Array SimNative::planned_jobs(int32_t for_team) const {
    std::set<std::pair<int32_t, Vector3::Bits>> seen;
    Array jobs;
    const Array builders = build_queue.keys();
    for (int64_t i = 0; const Variant* key = builders.peek(i); ++i) {
        const int32_t id = read_index(*key);
        const std::optional<Array> queue = build_queue.get(*key).exactly<Array>();
        if (!_is_live(id) || team[id] != for_team || !queue)
            continue;
        for (int64_t j = 0; const Variant* record = queue->peek(j); ++j) {
            const std::optional<BuildJob> job = BuildJob::read(*record);
            if (job && seen.emplace(job->definition, job->site.bits()).second)
                jobs.append(*record);
        }
    }
    return jobs;
}

void SimNative::_start_idle_builders() {
    Array builders = build_queue.keys();
    // Letting go of what the plans of the dead held may run script code. A snapshot may bring many of them,
    // so what sites hold is forgotten once, before the next builder's turn. Their keys go with the copy.
    bool released = false;
    bool keys_run_script = false;
    for (int64_t i = 0; const Variant* key = builders.peek(i); ++i) {
        const int32_t id = read_index(*key);
        if (!is_alive(id)) {
            LetGoLast plans{build_queue.get(*key)};
            build_queue.erase(*key);
            released = plans.let_go() || released;
            keys_run_script = keys_run_script || can_run_script(*key);
        } else if (build_target[id] < 0) {
            if (std::exchange(released, false))
                _after_script();
            _start_next_job(id);
        }
    }
    if (keys_run_script)
        builders = Array();
    if (released || keys_run_script)
        _after_script();
}

/// What a team finds at the place of a job: each search meets only what can touch the site.
SimNative::Survey SimNative::_survey(const BuildJob& job, int32_t for_team) {
    const int32_t site = _find_site(job.definition, job.site, for_team);
    return {site, site == NONE && is_placement_clear(job.definition, job.site, for_team)};
}

bool SimNative::_is_hopeless(int32_t builder, const BuildJob& job, const Survey& found) {
    // A builder that has walked as far as it can and is still out of range gives the job up.
    const bool arrived = state[builder] == ORDER_IDLE && order_pos[builder] == job.site;
    return found.site == NONE &&
           (!found.clear || (arrived && !_in_build_range_of(builder, job.definition, job.site)));
}

/// Drops jobs until one can be joined, started or walked to, and gives that one with what its place holds.
std::optional<SimNative::PossibleJob> SimNative::_first_possible_job(int32_t builder, Array& queue) {
    std::vector<int64_t> dropped;
    bool runs_script = false; // When the dropped jobs are let go of.
    std::optional<PossibleJob> found;
    for (int64_t i = 0; const Variant* record = queue.peek(i); ++i) {
        if (const std::optional<BuildJob> job = BuildJob::read(*record);
            job && _is_definition(job->definition)) {
            found = PossibleJob{*job, _survey(*job, team[builder])};
            if (!_is_hopeless(builder, found->job, found->place))
                break;
        }
        found.reset();
        dropped.push_back(i);
        // A few are looked into: letting go of more takes long enough that looking again afterwards costs
        // little.
        runs_script = runs_script || dropped.size() > FEW_LOOKED_INTO || can_run_script(*record);
    }
    if (dropped.empty())
        return found;
    const bool removed = queue.remove_all(dropped);
    if (removed && runs_script) {
        _after_script();
        if (found && _is_live(builder))
            found->place = _survey(found->job, team[builder]);
    }
    return removed ? found : std::nullopt;
}

/// Gives the site if it started one.
int32_t SimNative::_start_next_job(int32_t builder) {
    std::optional<Array> queue = build_queue.get(builder).exactly<Array>();
    if (!queue || !_is_live(builder))
        return NONE;

    // Jobs that are dropped or taken up let go of what they held, which may run script code.
    const Handle worker = _handle(builder);
    int32_t started = NONE;
    if (const std::optional<PossibleJob> possible = _first_possible_job(builder, *queue);
        possible && _survives(worker)) {
        const auto& [job, place] = *possible;
        if (place.site == NONE && !_in_build_range_of(builder, job.definition, job.site)) {
            _walk_to_site(builder, job.site);
        } else if (LetGoLast taken{(*queue)[0]};
                   BuildJob::read(taken.value()) == job && queue->remove_at(0)) {
            if (place.site != NONE)
                order_assist(_only(builder), place.site);
            else
                started = _start_site({&builder, 1}, job.definition, job.site);
            // Last, so that what it runs finds the job taken up as it was found.
            if (taken.let_go())
                _after_script();
        }
    }

    // Script code may have given the builder another queue by now. Unless the builder still holds the one
    // worked, what this held is let go of here.
    std::optional<Array> now = build_queue.get(builder).exactly<Array>();
    const bool still_held = now && now->is_same(*queue) && !now->is_empty();
    if (now && now->is_empty())
        build_queue.erase(builder);
    if (!still_held) {
        LetGoLast held{*std::exchange(queue, std::nullopt),
                       std::exchange(now, std::nullopt).value_or(Array())};
        if (held.let_go())
            _after_script();
    }
    return started;
}

void SimNative::_walk_to_site(int32_t builder, Vector3 site) {
    if (state[builder] != ORDER_MOVE || order_pos[builder] != site)
        _send_to_work(builder, build_target[builder], site, ORDER_MOVE);
}

/// An unfinished site that a job for this place would only duplicate, whatever its radius.
int32_t SimNative::_find_site(int32_t definition, Vector3 at, int32_t for_team) {
    const double within = _d_radius[definition] + SAME_SITE_MARGIN;
    if (!(within >= 0.0))
        return NONE;
    const BuildingGrids& grids = _current_building_grids();
    const auto box = ReachIndex::Box::around(at, within);
    const SpatialGrid::Block block = _coarse_grid.block_around(at, SAME_SITE_MARGIN);
    const auto joins = [&](int32_t id) {
        return def_id[id] == definition && team[id] == for_team && _is_live(id) && progress[id] < 1.0f &&
               pos[id].distance_to(at) <= within;
    };
    const int32_t placed =
        grids.sites.first(grids.listings, SiteIndex::kind_of(definition, for_team), box, block, joins);
    const int32_t placeless = grids.placeless_sites.first(grids.listings, box, block, joins);
    // Whichever the coarse grid's own search meets first.
    if (placed == NONE || placeless == NONE)
        return placed == NONE ? placeless : placed;
    return grids.listings.first_of(placeless, block) < grids.listings.first_of(placed, block) ? placeless
                                                                                              : placed;
}

int32_t SimNative::_start_site(Ids builders, int32_t definition, Vector3 at) {
    // Of a crowd that finds no slot for a site, the first clears its wrecks and gives the warning. Until
    // script code runs, the others find the wrecks as it left them.
    const BuildJob job{definition, at};
    if (_is_full() && std::exchange(_site_memory.without_slot, job) == job)
        return NONE;

    const std::vector<Handle> crew = _handles(builders);
    const int32_t owner = team[builders.front()];
    const bool on_wreck = _clear_wrecks_at(definition, at);
    if (_survivors(crew).is_empty())
        return NONE;

    const Handle replaced = _handle(upgrade_target(definition, at, owner));
    const Handle site = _spawn(definition, owner, at, false);
    if (!_survives(site))
        return NONE;
    if (on_wreck)
        progress[site.id] = REBUILD_PROGRESS;
    upgrades[site.id] = _survives(replaced) ? replaced.id : NONE;

    for (const Handle builder : crew) {
        if (_survives(builder) && _survives(site))
            _send_to_work(builder.id, site.id, at, ORDER_BUILD);
    }
    return site.id;
}

} // namespace rts
