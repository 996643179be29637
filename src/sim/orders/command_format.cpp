/*
 * Checks that a command array has the form that its name calls for, and gives its kind, or nothing
 * when any part does not fit. The name selects a row of FORMATS, and each element after it is then
 * tested by fits against that row. The check reads only the command, the table and the number of
 * definitions, and it changes nothing. It covers types, sizes and ranges, but not whether the
 * listed ids stand for existing units.
 */
#include "sim/orders/command_format.h"

#include "binding/packed_array.h"
#include "binding/string.h"
#include "sim/orders/formation_layout.h"

namespace rts {

namespace {

constexpr int64_t MAX_COMMAND_IDS = 4096;
constexpr int64_t MAX_COMMAND_POINTS = 256;

/// What an element must be. SPREAD and RING may be left off the end.
enum Element { UNUSED, IDS, POINT, POINTS, FLAG, INTEGER, DEFINITION, SPREAD, RING };

struct Format {
    std::string_view name;
    CommandKind kind;
    // A shorter list is filled up with zero, which is UNUSED, so that entry must stay first in the
    // enum.
    std::array<Element, 6> elements; // Those after the name.
};

constexpr Format FORMATS[] = {
    {"move", CommandKind::MOVE, {IDS, POINT, FLAG, POINT, SPREAD, RING}},
    {"assist", CommandKind::ASSIST, {IDS, INTEGER}},
    {"attack", CommandKind::ATTACK, {IDS, INTEGER}},
    {"build", CommandKind::BUILD, {IDS, DEFINITION, POINT, FLAG}},
    {"build_line", CommandKind::BUILD_LINE, {IDS, DEFINITION, POINTS, FLAG, FLAG}},
    {"queue_unit", CommandKind::QUEUE_UNIT, {INTEGER, DEFINITION}},
    {"cancel_queued", CommandKind::CANCEL_QUEUED, {INTEGER, INTEGER}},
    {"repeat_queue", CommandKind::REPEAT_QUEUE, {INTEGER, FLAG}},
    {"clear_queue", CommandKind::CLEAR_QUEUE, {INTEGER}},
    {"rally", CommandKind::RALLY, {INTEGER, POINT}},
};

bool _is_finite_vector3(const Variant& value) {
    // The type is tested before the value is converted.
    return value.is<Vector3>() && value.to<Vector3>().is_finite();
}

bool is_point_list(const Variant& value) {
    const Array* points = value.peek<Array>();
    if (!points || points->size() > MAX_COMMAND_POINTS)
        return false;
    // The loop ends when peek gives null past the last point. An empty list is accepted.
    for (int64_t i = 0; const Variant* point = points->peek(i); ++i) {
        if (!_is_finite_vector3(*point))
            return false;
    }
    return true;
}

bool fits(Element element, const Variant* value, int32_t definition_count) {
    // Null means that the command is too short. A missing flag fails, while a missing spread does
    // not.
    if (!value)
        return element == UNUSED || element == SPREAD || element == RING;
    switch (element) {
    case UNUSED:
        // Surplus elements in these places are ignored, whatever their type.
        return true;
    case IDS:
        return value->is<PackedInt32Array>() && value->peek<PackedInt32Array>()->size() <= MAX_COMMAND_IDS;
    case POINT:
        return _is_finite_vector3(*value);
    case POINTS:
        return is_point_list(*value);
    case FLAG:
        return value->is<bool>();
    case INTEGER:
        return value->is<int64_t>();
    case DEFINITION:
        return value->is<int64_t>() && in_range(value->to<int64_t>(), definition_count);
    case SPREAD:
        // NaN fails both comparisons and is rejected.
        return value->is_number() && value->to<double>() >= MIN_SPREAD && value->to<double>() <= MAX_SPREAD;
    case RING:
        return value->is<int64_t>() && value->to<uint32_t>() <= RING_FACING_OUT;
    }
    return false;
}

} // namespace

std::optional<CommandKind> _check_command(const Array& command, int32_t definition_count) {
    const std::optional<String> name = command[0].exactly<String>();
    if (!name)
        return std::nullopt;
    const Format* format = std::ranges::find(FORMATS, name->utf8(), &Format::name);
    if (format == std::end(FORMATS))
        return std::nullopt;
    // Starts at 1 because the name is element 0. All six places are tested, including those that
    // the row leaves unused.
    for (int64_t index = 1; const Element element : format->elements) {
        if (!fits(element, command.peek(index++), definition_count))
            return std::nullopt;
    }
    return format->kind;
}

} // namespace rts
