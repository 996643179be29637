#pragma once

// The engine's global functions and servers, as far as the library uses them.

#include "binding/packed_array.h"

#include <functional>
#include <string>

namespace rts {

void push_error(const std::string& message);
void push_warning(const std::string& message);

/// Reports input that was turned away: "Owner.call: expected ..., got ...".
void refuse(const char* owner, const char* call, const std::string& expected, const std::string& got);
void refuse(const char* owner, const char* call, const std::string& expected, int64_t got);

/// Whether a count is at most `most`. If not, the call is reported as refused.
bool within_limit(int64_t count, int64_t most, const char* things, const char* owner, const char* call);

/// Reports the exception being handled as one error: "Owner.call: failed with ...".
void report_exception(const char* owner, std::string_view call) noexcept;

/// Runs what the engine has called into. No exception may unwind into the engine, so one stops here and
/// is reported. False when the body did not run to its end.
bool guarded(const char* owner, std::string_view call, std::invocable auto&& body) noexcept {
    try {
        std::invoke(body);
        return true;
    } catch (...) {
        report_exception(owner, call);
        return false;
    }
}

/// True inside the editor, and false in every running game.
bool is_editor_hint();

PackedByteArray var_to_bytes(const Variant& value);

/// Nil for bytes that do not decode. Never creates the objects that the bytes describe.
Variant bytes_to_var(const PackedByteArray& bytes);

/// The engine's global generator: for decoration only, since no snapshot carries it.
double randf();
double randf_range(double from, double to);

void canvas_item_add_triangle_array(RID item, const PackedInt32Array& indices,
                                    const PackedVector2Array& points, const PackedColorArray& colors,
                                    const PackedVector2Array& uvs, RID texture);

} // namespace rts
