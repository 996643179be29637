// Factory queues, and new units on their way out.

#include "sim/sim_native.h"

namespace rts {

namespace {

/// How far ahead of the centre the bay lies, as a share of the factory's length.
constexpr double BAY_OFFSET = 0.14;
constexpr double EXIT_MARGIN = 4.0;

} // namespace

void SimNative::_enqueue(Dictionary& queues, int32_t id, const Variant& entry) {
    if (std::optional<Array> queue = queues.get(id).exactly<Array>())
        queue->append(entry);
    else
        queues.set(id, Array::of(entry));
}

void SimNative::queue_unit(int32_t factory, int32_t definition) {
    if (is_complete(factory) && can_build(factory, definition))
        _enqueue(production_queue, factory, definition);
}

void SimNative::cancel_queued(int32_t factory, int32_t index) {
    std::optional<Array> queue = production_queue.get(factory).exactly<Array>();
    const LetGoLast entry{queue ? (*queue)[index] : Variant()};
    if (queue && queue->remove_at(index) && queue->is_empty())
        production_queue.erase(factory);
}

void SimNative::clear_queue(int32_t factory) {
    const LetGoLast held{production_queue.get(factory), production_repeat.get(factory)};
    production_queue.erase(factory);
    production_repeat.erase(factory);
}

void SimNative::set_production_repeat(int32_t factory, bool enabled) {
    // A flag that a script is assigning over is the script's to set.
    if (!_is_active(factory) || !_is_kind(factory, KIND_FACTORY) || enabled == _repeats(factory) ||
        production_repeat.get(factory).is_let_go())
        return;
    if (!enabled) {
        production_repeat.erase(factory);
        return;
    }
    production_repeat.set(factory, true);
    // The unit in production has already left the queue, and belongs in the cycle.
    if (_is_live(build_target[factory]))
        queue_unit(factory, def_id[build_target[factory]]);
}

Vector3 SimNative::rally_of(int32_t factory) const {
    return rally_point.get(factory).exactly<Vector3>().value_or(factory_exit(factory));
}

Vector3 SimNative::factory_exit(int32_t factory) const {
    if (!_is_definition(_def_of(factory)))
        return {};
    return pos[factory] + heading(yaw[factory]) * (EXIT_MARGIN + _radius_of(factory));
}

Vector3 SimNative::_factory_bay(int32_t factory) const {
    if (!_is_definition(_def_of(factory)))
        return {};
    return pos[factory] + heading(yaw[factory]) * (BAY_OFFSET * _d_size[def_id[factory]].z);
}

void SimNative::_apply_factories() {
    const Array factories = production_queue.keys();
    for (int64_t i = 0; const Variant* key = factories.peek(i); ++i) {
        const int32_t id = read_index(*key);
        if (!is_complete(id))
            production_queue.erase(*key);
        else if (_is_live(id) && build_target[id] < 0)
            _start_next_unit(id);
    }
}

void SimNative::_start_next_unit(int32_t factory) {
    std::optional<Array> queue = production_queue.get(factory).exactly<Array>();
    if (!queue || queue->is_empty())
        return;
    const int32_t definition = read_index((*queue)[0]);
    if (!_is_definition(definition)) {
        queue->remove_at(0);
        return;
    }

    const Handle maker = _handle(factory);
    const Handle unit = _spawn(definition, team[factory], _factory_bay(factory), false);
    if (unit.id == NONE || !_survives(maker))
        return;

    // A signal handler may have changed the queue: only the entry that was started comes off.
    queue = production_queue.get(factory).exactly<Array>();
    if (queue && read_index((*queue)[0]) == definition && queue->remove_at(0) && _repeats(factory))
        queue->append(definition);
    if (_survives(unit)) {
        build_target[factory] = unit.id;
        _set_yaw(unit.id, yaw[factory]);
    }
}

void SimNative::_on_unit_finished(int32_t unit, int32_t builder) {
    if (!_is_live(unit) || !_is_definition(_def_of(builder)) || !_is_kind(builder, KIND_FACTORY))
        return;
    if (_is_mobile(unit)) {
        const Handle product = _handle(unit);
        order_pos[unit] = rally_of(builder);
        state[unit] = ORDER_MOVE;
        rolling_out.set(unit, builder); // Which may let go of a value that a script stored.
        const PackedVector3Array route =
            _find_path(factory_exit(builder), order_pos[unit], _clearance(def_id[unit]));
        if (!_survives(product))
            return;
        _set_path(unit, _exit_path(unit), route); // Which lets go of the old path.
        if (!_survives(product))
            return;
    }
    _emit2("unit_produced", unit, builder);
}

/// An upgraded factory's successor takes on as much of its work as it is able to build.
void SimNative::_hand_over_factory(int32_t from, int32_t to) {
    const LetGoLast held{rally_point.get(to), production_queue.get(to), production_repeat.get(to)};
    const int32_t unit = build_target[from];
    if (_is_live(unit) && progress[unit] < 1.0f && can_build(to, def_id[unit]))
        build_target[to] = std::exchange(build_target[from], NONE);

    if (rally_point.has(from))
        rally_point.set(to, rally_point.get(from));

    Array queue;
    const Array old_queue = production_queue.get(from).exactly<Array>().value_or(Array());
    for (int64_t i = 0; const Variant* entry = old_queue.peek(i); ++i) {
        if (can_build(to, read_index(*entry)))
            queue.append(*entry);
    }
    if (!queue.is_empty())
        production_queue.set(to, queue);
    if (_repeats(from))
        production_repeat.set(to, true);
}

void SimNative::_update_rolling_out() {
    const Array units = rolling_out.keys();
    for (int64_t i = 0; const Variant* key = units.peek(i); ++i) {
        const int32_t id = read_index(*key);
        if (!is_alive(id) || !_exit_path(id))
            rolling_out.erase(*key);
    }
}

} // namespace rts
