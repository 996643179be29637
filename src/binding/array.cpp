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

namespace {

bool any_let_go(const Array& values) {
    for (int64_t i = 0; const Variant* value = values.peek(i); ++i) {
        if (value->is_let_go())
            return true;
    }
    return false;
}

/// Looks into containers as many levels deep as `depth`, and at no more elements in all than `budget`. What
/// lies past either may be anything, so a container that holds it may run script code.
bool can_run(const Variant& value, int32_t depth, int64_t& budget) {
    const auto any_can_run = [&](const Array& elements) {
        for (int64_t i = 0; const Variant* element = elements.peek(i); ++i) {
            if (can_run(*element, depth - 1, budget))
                return true;
        }
        return false;
    };
    switch (value.type()) {
    case GDEXTENSION_VARIANT_TYPE_OBJECT:
    case GDEXTENSION_VARIANT_TYPE_CALLABLE:
        return true;
    case GDEXTENSION_VARIANT_TYPE_ARRAY: {
        // A typed one holds its element type, which may be a script. A copy of one that is being let go of
        // holds nothing.
        const Array* array = value.peek<Array>();
        return array &&
               (depth == 0 || array->is_typed() || (budget -= array->size()) < 0 || any_can_run(*array));
    }
    case GDEXTENSION_VARIANT_TYPE_DICTIONARY: {
        const Dictionary* entries = value.peek<Dictionary>();
        return entries && (depth == 0 || entries->is_typed() || (budget -= 2 * entries->size()) < 0 ||
                           any_can_run(entries->keys()) || any_can_run(entries->values()));
    }
    default:
        return false;
    }
}

} // namespace

bool Variant::is_let_go() const {
    switch (type()) {
    case GDEXTENSION_VARIANT_TYPE_ARRAY:
        return !peek<Array>();
    case GDEXTENSION_VARIANT_TYPE_DICTIONARY:
        return !peek<Dictionary>();
    default:
        return false;
    }
}

void Dictionary::clear() {
    // Released last, since that can run script code, which must find the Dictionary whole.
    const Array names = keys();
    const Array entries = values();
    if (!any_let_go(entries))
        return static_cast<void>(_release_through(engine::api.Dictionary_clear));
    for (int64_t i = 0; const Variant* name = names.peek(i); ++i)
        erase(*name);
}

Dictionary Dictionary::without_let_go() const {
    const Array entries = values();
    if (!any_let_go(entries))
        return *this;
    Dictionary kept;
    const Array names = keys();
    for (int64_t i = 0; const Variant* entry = entries.peek(i); ++i)
        kept.set(names[i], *entry);
    return kept;
}

bool can_run_script(const Variant& value) {
    // As deep as a queue of jobs. Looking stops early, since a container that a script shares with us takes
    // no time to let go of, however long it is.
    constexpr int32_t DEPTH = 2;
    int64_t budget = 1024;
    return can_run(value, DEPTH, budget);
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
