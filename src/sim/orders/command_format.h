#pragma once

#include "binding/array.h"

#include <optional>

namespace rts {

enum class CommandKind {
    MOVE,
    ASSIST,
    ATTACK,
    BUILD,
    BUILD_LINE,
    QUEUE_UNIT,
    CANCEL_QUEUED,
    REPEAT_QUEUE,
    CLEAR_QUEUE,
    RALLY,
};

/// The kind of a well-formed command. Commands come from other players: types are tested exactly, and
/// nothing is clamped or repaired.
std::optional<CommandKind> _check_command(const Array& command, int32_t definition_count);

} // namespace rts
