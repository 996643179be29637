// One frame: forget what is gone, count what is seen, size the buffers, and fill them.

#include "draw/unit_drawer.h"

#include <numeric>

namespace rts {

namespace {

// Seconds far beyond any real clock or frame, yet few enough that no animation overflows.
constexpr double MAX_CLOCK = 1e15;
constexpr double MAX_FRAME_TIME = 1e9;

} // namespace

/// Which units the player sees: by the scripts' own list where it has an entry, else by the fog.
class UnitDrawer::Viewer {
public:
    Viewer(const SimNative& sim, int32_t team_player, bool cache_active, const PackedByteArray& hidden)
        : _sim(sim), _team_player(team_player), _sight(sim.sight_of(team_player)),
          _hidden(cache_active ? hidden.view() : std::span<const uint8_t>()) {}

    bool sees(int32_t id) const {
        if (!_sim.is_alive(id))
            return false;
        if (id < std::ssize(_hidden))
            return _hidden[id] != 1;
        return _sim.team[id] == _team_player || _sight.sees(_sim.pos[id]);
    }

private:
    const SimNative& _sim;
    int32_t _team_player;
    Sight _sight;
    std::span<const uint8_t> _hidden;
};

void UnitDrawer::begin_frame(double delta, bool cache_active, const PackedByteArray& hidden,
                             int32_t team_player) {
    const SimNative* sim = _sim.get();
    if (!sim)
        return;
    const Viewer viewer(*sim, team_player, cache_active, hidden);
    for (int32_t id = 0; id < MAX_ENTITIES; ++id) {
        if (std::exchange(_serial_seen[id], sim->spawn_serial(id)) != sim->spawn_serial(id))
            _forget(id);
        if (!viewer.sees(id)) {
            _gun_elevation.drop(id);
            _barrel_heat.drop(id);
        } else if (_barrel_heat.has(id)) {
            _cool_barrel(id, at_least(delta, 0.0));
        }
    }
}

/// The slot holds another entity now.
void UnitDrawer::_forget(int32_t id) {
    const auto drop = [id](auto&... states) { (states.drop(id), ...); };
    drop(_air_poses, _hull_rigs, _walker_rigs, _creature_rigs, _squad_rigs, _hit_reactions, _barrel_heat,
         _spin_angle, _hull_transforms, _gun_elevation, _working_level);
}

void UnitDrawer::draw(double f, double volume_clock, double frame_delta, int32_t team_player,
                      bool cache_active, const PackedInt32Array& visible, const PackedByteArray& hidden,
                      const PackedVector3Array& positions, const PackedFloat64Array& yaws,
                      const Array& fallers) {
    const SimNative* sim = _sim.get();
    if (!sim || !_parts)
        return;
    const Viewer viewer(*sim, team_player, cache_active, hidden);
    const Frame frame{.sim = *sim,
                      .ground = sim->terrain(),
                      .parts = *_parts,
                      .f = f,
                      .clock = bounded(volume_clock, MAX_CLOCK),
                      .delta = bounded(frame_delta, MAX_FRAME_TIME),
                      .cache_active = cache_active,
                      .positions = positions.view(),
                      .yaws = yaws.view()};

    _list_units(frame, viewer, visible.view());
    if (!_size_buffers(frame, fallers))
        return;
    _drop_rigs_out_of_sight(*sim, viewer);

    std::ranges::fill(_instance_counts, 0);
    for (size_t i = 0; i < _drawn_ids.size(); ++i) {
        // In a mixed army the rigs lie too far apart for the processor to see them coming.
        const int32_t next = _drawn_ids[std::min(i + 1, _drawn_ids.size() - 1)];
        _hull_rigs.prefetch(next);
        _walker_rigs.prefetch(next);
        _creature_rigs.prefetch(next);
        _squad_rigs.prefetch(next);
        _draw_unit(frame, _drawn_ids[i]);
    }
    for (int64_t i = 0; const Variant* faller = fallers.peek(i); ++i) {
        if (const int32_t definition = _faller_definition(*faller); definition != NONE)
            _draw_faller(frame, *faller->peek<Array>(), definition);
    }
    for (const int32_t part : _tables.unposed_parts) {
        for (int32_t slot = 0; slot < count_of(_tables.part_def[part]); ++slot)
            frame.parts.write_blank(part, slot);
    }
}

/// A unit that comes back into view gets fresh legs and soldiers, but keeps its suspension.
void UnitDrawer::_drop_rigs_out_of_sight(const SimNative& sim, const Viewer& viewer) {
    for (int32_t id = 0; id < MAX_ENTITIES; ++id) {
        if (viewer.sees(id))
            continue;
        _air_poses.drop(id);
        _squad_rigs.drop(id);
        _walker_rigs.drop(id);
        _creature_rigs.drop(id);
        if (!sim.is_alive(id))
            _hull_rigs.drop(id);
    }
    _hull_transforms.drop_all();
    _arm_tools.drop_all();
}

void UnitDrawer::_list_units(const Frame& frame, const Viewer& viewer, std::span<const int32_t> visible) {
    _drawn_ids.clear();
    const auto offer = [&](int32_t id) {
        if (viewer.sees(id) && _definition(frame.sim.def_id[id]))
            _drawn_ids.push_back(id);
    };
    if (frame.cache_active) {
        // A unit listed again would step its springs and legs twice in one frame.
        _listed.fill(false);
        for (const int32_t id : visible) {
            if (in_range(id, MAX_ENTITIES) && id < std::ssize(frame.positions) &&
                id < std::ssize(frame.yaws) && !std::exchange(_listed[id], true))
                offer(id);
        }
    } else {
        for (int32_t id = 0; id < frame.sim.slot_count(); ++id)
            offer(id);
    }
}

/// Gives every part one instance per unit and wreck of its definition, unless that is too many.
bool UnitDrawer::_size_buffers(const Frame& frame, const Array& fallers) {
    _planned_counts.assign(_tables.definitions.size(), 0);
    for (const int32_t id : _drawn_ids)
        ++_planned_counts[frame.sim.def_id[id]];
    for (int64_t i = 0; const Variant* faller = fallers.peek(i); ++i) {
        if (const int32_t definition = _faller_definition(*faller); definition != NONE)
            ++_planned_counts[definition];
    }
    const auto is_allowed = [](int32_t count) {
        return PartBuffers::allows(count, "instances", CLASS_NAME, "draw");
    };
    if (!std::ranges::all_of(_planned_counts, is_allowed))
        return false;

    // Many parts of one definition times its units could take more memory than there is.
    const auto instances_of = [&](int32_t definition) -> int64_t {
        return _definition(definition) ? _planned_counts[definition] : 0;
    };
    const int64_t total = std::transform_reduce(_tables.part_def.begin(), _tables.part_def.end(), int64_t{0},
                                                std::plus(), instances_of);
    if (!PartBuffers::allows(total, "instances in all", CLASS_NAME, "draw"))
        return false;

    const int32_t part_count = static_cast<int32_t>(_tables.part_def.size());
    if (frame.parts.part_count() != part_count)
        frame.parts.reset(part_count);
    for (int32_t part = 0; part < part_count; ++part)
        frame.parts.set_size(part, static_cast<int32_t>(instances_of(_tables.part_def[part])));
    return true;
}

void UnitDrawer::_write_parts(const Frame& frame, const DrawnUnit& unit, int32_t slot) {
    for (const Part& part : unit.definition.parts) {
        if (!can_pose(part, unit)) {
            frame.parts.write_blank(part.index, slot);
            continue;
        }
        const Transform3D pose = pose_part(part, unit);
        frame.parts.write_transform(part.index, slot, pose, color_of_part(part, unit));

        if (part.motion == MotionKind::ARM_FORE && part.tool != Vector3() && unit.id != NONE) {
            ArmTools& tools = _arm_tools.resume_or(unit.id, [] { return ArmTools{}; });
            if (tools.count < tools.points.size())
                tools.points[tools.count++] = pose * part.tool;
        }
    }
}

} // namespace rts
