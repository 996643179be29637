// Player commands: checked, cut down to what the player owns, and handed to the orders.

#include "sim/sim_native.h"

#include "sim/orders/command_format.h"

namespace rts {

bool SimNative::valid_command(const Array& command) const {
    return _check_command(command, _def_count).has_value();
}

void SimNative::apply_command(const Array& command, int32_t for_team) {
    const std::optional<CommandKind> kind = _check_command(command, _def_count);
    if (!kind)
        return;

    // Element 1 names either units or one factory.
    const auto is_owned = [&](int32_t id) { return _is_live(id) && team[id] == for_team; };
    const std::optional<PackedInt32Array> named = command[1].exactly<PackedInt32Array>();
    const PackedInt32Array units = named ? PackedInt32Array(_select(*named, is_owned)) : PackedInt32Array();
    const int32_t factory = read_index(command[1]);
    if (!named && !is_owned(factory))
        return;

    const auto index = [&](int64_t element) { return read_index(command[element]); };
    const auto point = [&](int64_t element) { return command[element].to<Vector3>(); };
    const auto flag = [&](int64_t element) { return command[element].to<bool>(); };
    switch (*kind) {
    case CommandKind::MOVE:
        order_move(units, point(2), flag(3), point(4), command.size() > 5 ? command[5].to<double>() : 1.0,
                   command[6].to<int32_t>());
        break;
    case CommandKind::ASSIST: {
        // Letting go of their plans may run script code, after which only the same entities are sent.
        const Handle target = _handle(index(2));
        const PackedInt32Array helpers = _drop_plans(_handles(units.view()));
        if (_survives(target))
            order_assist(helpers, target.id);
        break;
    }
    case CommandKind::ATTACK:
        order_attack(units, index(2));
        break;
    case CommandKind::BUILD:
        order_build(units, index(2), point(3), flag(4));
        break;
    case CommandKind::BUILD_LINE:
        order_build_line(units, index(2), command[3].to<Array>(), flag(4), flag(5));
        break;
    case CommandKind::QUEUE_UNIT:
        // A queue knows no placement rules, so a builder must not raise its buildings through one.
        if (_d_is_building[index(2)] == 0 || _is_kind(factory, KIND_FACTORY))
            queue_unit(factory, index(2));
        break;
    case CommandKind::CANCEL_QUEUED:
        cancel_queued(factory, index(2));
        break;
    case CommandKind::REPEAT_QUEUE:
        set_production_repeat(factory, flag(2));
        break;
    case CommandKind::CLEAR_QUEUE:
        clear_queue(factory);
        break;
    case CommandKind::RALLY:
        rally_point.set(factory, point(2));
        break;
    }
}

} // namespace rts
