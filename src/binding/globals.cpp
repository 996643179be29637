/*
 * Wraps the engine's utility functions and two of its singletons in ordinary C++ calls, and builds
 * the library's error messages. Refused input and caught exceptions are both worded here and end
 * in push_error. All of it goes through `api`, which must be loaded first; only report_exception
 * checks for that, because it can run while the library is still attaching.
 */
#include "binding/globals.h"

#include "binding/string.h"

#include <exception>

namespace rts {

using engine::api;

namespace {

/// What the exception being handled says of itself.
std::string what_was_thrown() {
    try {
        // Rethrows the current exception to learn its type. With none being handled this would end
        // the program, so the function may only be reached from inside a catch block.
        throw;
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "an exception";
    }
}

} // namespace

void push_error(const std::string& message) {
    // The text is handed over as a C string, so a message with a zero byte inside is cut off
    // there.
    engine::call_utility(api.push_error, nullptr, Variant(message.c_str()));
}

void push_warning(const std::string& message) {
    engine::call_utility(api.push_warning, nullptr, Variant(message.c_str()));
}

void refuse(const char* owner, const char* call, const std::string& expected, const std::string& got) {
    push_error(std::string(owner) + "." + call + ": expected " + expected + ", got " + got);
}

void refuse(const char* owner, const char* call, const std::string& expected, int64_t got) {
    refuse(owner, call, expected, std::to_string(got));
}

bool within_limit(int64_t count, int64_t most, const char* things, const char* owner, const char* call) {
    if (count > most)
        refuse(owner, call, "at most " + std::to_string(most) + " " + things, count);
    // The limit itself is allowed: with `most` 10, a count of 10 passes and 11 is reported.
    // Negative counts pass too, so a caller that can get one must check for it separately.
    return count <= most;
}

void report_exception(const char* owner, std::string_view call) noexcept {
    if (!api.push_error)
        return; // The library has not attached to the engine yet.
    try {
        // Building the text allocates and can throw in its turn, which is why it happens inside
        // the try.
        push_error(std::string(owner) + "." + std::string(call) + ": failed with " + what_was_thrown());
    } catch (...) {
        // Not even the message could be made, and nothing may leave this function.
    }
}

bool is_editor_hint() {
    const StringName singleton("Engine");
    bool in_editor = false;
    engine::call_method(api.Engine_is_editor_hint, api.global_get_singleton(&singleton), &in_editor);
    return in_editor;
}

PackedByteArray var_to_bytes(const Variant& value) {
    // An empty array has to exist already, since the engine assigns its answer to it.
    PackedByteArray bytes;
    engine::call_utility(api.var_to_bytes, &bytes, value);
    return bytes;
}

Variant bytes_to_var(const PackedByteArray& bytes) {
    Variant value;
    engine::call_utility(api.bytes_to_var, &value, bytes);
    return value;
}

double randf() {
    double value = 0.0;
    engine::call_utility(api.randf, &value);
    return value;
}

double randf_range(double from, double to) {
    double value = 0.0;
    engine::call_utility(api.randf_range, &value, from, to);
    return value;
}

void canvas_item_add_triangle_array(RID item, const PackedInt32Array& indices,
                                    const PackedVector2Array& points, const PackedColorArray& colors,
                                    const PackedVector2Array& uvs, RID texture) {
    // Stands for the count parameter, where -1 makes the engine use the whole index array.
    constexpr int64_t ALL_INDICES = -1;
    const StringName server("RenderingServer");
    // Bones and weights come before the texture in the engine's parameter list, so empty arrays
    // must hold their places.
    const PackedInt32Array no_bones;
    const PackedFloat32Array no_weights;
    engine::call_method(api.RenderingServer_canvas_item_add_triangle_array, api.global_get_singleton(&server),
                        nullptr, item, indices, points, colors, uvs, no_bones, no_weights, texture,
                        ALL_INDICES);
}

} // namespace rts
