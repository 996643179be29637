#include "binding/array.h"

#include <cstring>
#include <memory>

namespace rts {

/// Variants can be moved as bytes, which is many times faster than the engine's own removal.
bool Array::remove_all(std::span<const int64_t> indices) {
    if (engine::ask_builtin<bool>(engine::api.Array_is_read_only, this))
        return false;
    // Released last, since that can run script code, which must find the Array whole.
    std::vector<Variant> removed(indices.size());
    const int64_t count = size();
    Variant* const elements = static_cast<Variant*>(engine::api.array_operator_index(this, 0));
    for (size_t i = 0; i < indices.size(); ++i) {
        Variant* const gap = elements + indices[i];
        const int64_t kept = (i + 1 < indices.size() ? indices[i + 1] : count) - indices[i] - 1;
        removed[i].swap(*gap);
        std::memmove(static_cast<void*>(gap - i), gap + 1, kept * sizeof(Variant));
    }
    const int64_t left = count - std::ssize(indices);
    std::uninitialized_default_construct(elements + left, elements + count);
    engine::ask_builtin<int64_t>(engine::api.Array_resize, this, left);
    return true;
}

bool can_run_script(const Variant& value) {
    // Longer containers take as long to let go of as to look into.
    constexpr int64_t LOOKED_INTO = 8;
    const auto holds_nothing_that_runs = [](const Array& elements) {
        for (int64_t i = 0; const Variant* element = elements.peek(i); ++i) {
            if (element->is<Array>() || element->is<Dictionary>() || can_run_script(*element))
                return false;
        }
        return true;
    };
    switch (value.type()) {
    case GDEXTENSION_VARIANT_TYPE_OBJECT:
    case GDEXTENSION_VARIANT_TYPE_CALLABLE:
        return true;
    case GDEXTENSION_VARIANT_TYPE_ARRAY: {
        const Array* array = value.peek<Array>();
        // A typed one holds its element type, which may be a script.
        return array->is_typed() || array->size() > LOOKED_INTO || !holds_nothing_that_runs(*array);
    }
    case GDEXTENSION_VARIANT_TYPE_DICTIONARY: {
        const Dictionary* entries = value.peek<Dictionary>();
        return entries->is_typed() || entries->size() > LOOKED_INTO / 2 ||
               !holds_nothing_that_runs(entries->keys()) || !holds_nothing_that_runs(entries->values());
    }
    default:
        return false;
    }
}

Variant without_types(const Variant& value) {
    if (const Array* array = value.peek<Array>()) {
        Array plain;
        for (int64_t i = 0; const Variant* element = array->peek(i); ++i)
            plain.append(without_types(*element));
        return plain;
    }
    const Dictionary* entries = value.peek<Dictionary>();
    if (!entries)
        return value;
    const bool typed = entries->is_typed();
    Dictionary plain = typed ? Dictionary() : *entries;
    const Array keys = entries->keys();
    const Array values = entries->values();
    for (int64_t i = 0; const Variant* entry = values.peek(i); ++i) {
        if (typed || entry->is<Array>() || entry->is<Dictionary>())
            plain.set(keys[i], without_types(*entry));
    }
    return plain;
}

} // namespace rts
