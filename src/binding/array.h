#pragma once

#include "binding/variant.h"

#include <vector>

namespace rts {

/// The engine's Array. Copies share their elements, with scripts too.
class Array : public Builtin<GDEXTENSION_VARIANT_TYPE_ARRAY, 8> {
public:
    using Builtin::Builtin;

    /// A new Array of these values, sized once.
    static Array of(const auto&... values) {
        Array array;
        engine::ask_builtin<int64_t>(engine::api.Array_resize, &array, int64_t{sizeof...(values)});
        int64_t index = 0;
        // The fresh elements are Nil, which owns nothing and can be built over.
        (new (engine::api.array_operator_index(&array, index++)) Variant(values), ...);
        return array;
    }

    int64_t size() const { return engine::ask_builtin<int64_t>(engine::api.Array_size, this); }
    bool is_empty() const { return size() == 0; }

    /// Whether both handles are one Array, rather than two with equal elements.
    bool is_same(const Array& other) const { return _shares(other); }
    bool is_let_go() const { return _holds_nothing(); }

    /// Nil for an index outside the Array.
    Variant operator[](int64_t index) const {
        const Variant* element = peek(index);
        return element ? *element : Variant();
    }

    /// The element in place, or null outside the Array. Valid while the Array is unchanged.
    const Variant* peek(int64_t index) const {
        return static_cast<const Variant*>(engine::api.array_operator_index_const(this, index));
    }

    /// Every element, through the engine's conversion.
    template <VariantValue T>
    std::vector<T> to_vector() const {
        std::vector<T> values;
        for (int64_t index = 0; const Variant* element = peek(index); ++index)
            values.push_back(element->to<T>());
        return values;
    }

    /// A new Array with the same elements.
    Array duplicate() const { return engine::ask_builtin<Array>(engine::api.Array_duplicate, this, false); }

    bool is_typed() const { return engine::ask_builtin<bool>(engine::api.Array_is_typed, this); }

    // What these let go of goes last, since that can run script code, which must find the Array whole.
    void set(int64_t index, const Variant& value) {
        const LetGoLast held{(*this)[index]};
        _release_through(engine::api.Array_set, index, value);
    }
    void append(const Variant& value) {
        engine::call_builtin(engine::api.Array_append, this, nullptr, value);
    }
    void clear() {
        const LetGoLast held{duplicate()};
        _release_through(engine::api.Array_clear);
    }

    /// False when there is no such element, or a script has made the Array read-only.
    bool remove_at(int64_t index) { return peek(index) && remove_all({&index, 1}); }

    /// Removes elements in one pass. The indices rise, and lie inside the Array. False for a read-only one.
    bool remove_all(std::span<const int64_t> indices);
};

/// The engine's Dictionary. Copies share their entries, with scripts too.
class Dictionary : public Builtin<GDEXTENSION_VARIANT_TYPE_DICTIONARY, 8> {
public:
    using Builtin::Builtin;

    int64_t size() const { return engine::ask_builtin<int64_t>(engine::api.Dictionary_size, this); }
    bool is_empty() const { return engine::ask_builtin<bool>(engine::api.Dictionary_is_empty, this); }
    bool is_typed() const { return engine::ask_builtin<bool>(engine::api.Dictionary_is_typed, this); }
    bool is_let_go() const { return _holds_nothing(); }
    bool has(const Variant& key) const {
        return _can_check(key) && engine::ask_builtin<bool>(engine::api.Dictionary_has, this, key);
    }

    /// The entry, read in place and copied once: a copy of a copy of a Dictionary that is being let go of
    /// reads through null inside the engine, where no check of ours can come first.
    Variant get(const Variant& key, const Variant& fallback = {}) const {
        if (!has(key))
            return fallback;
        return *static_cast<const Variant*>(engine::api.dictionary_operator_index_const(this, &key));
    }

    /// The entry through the engine's conversion, or the fallback when the key is absent.
    template <VariantValue T>
    T read(const Variant& key, const T& fallback = {}) const {
        return get(key, fallback).template to<T>();
    }

    /// The first key, in insertion order, whose value is of the same type and equal; else null. One pass in
    /// the engine, which copies nothing.
    Variant find_key(const Variant& value) const {
        return engine::ask_builtin<Variant>(engine::api.Dictionary_find_key, this, value);
    }

    // Copies, in insertion order.
    Array keys() const { return engine::ask_builtin<Array>(engine::api.Dictionary_keys, this); }
    Array values() const { return engine::ask_builtin<Array>(engine::api.Dictionary_values, this); }

    // What these let go of goes last, since that can run script code, which must find the Dictionary whole.
    // They leave alone a key whose value is being let go of: a script is assigning it, and the engine ends
    // that assignment over whatever was written there in the meantime, or in freed memory once it is erased.
    void set(const Variant& key, const Variant& value) {
        if (!_can_check(key) || !_can_check(value) || value.is_let_go())
            return;
        const LetGoLast held{get(key)};
        if (!held.value().is_let_go())
            _release_through(engine::api.Dictionary_set, key, value);
    }
    /// False when there was no such key, or it was left alone.
    bool erase(const Variant& key) {
        if (!_can_check(key))
            return false;
        const LetGoLast held{get(key)};
        return !held.value().is_let_go() && _release_through(engine::api.Dictionary_erase, key);
    }
    void clear();

    /// The entries that are not being let go of: this very Dictionary, unless there is one that is.
    Dictionary without_let_go() const;

private:
    /// A typed Dictionary asks an object for its class.
    bool _can_check(const Variant& value) const { return !value.is_freed_object() || !is_typed(); }
};

/// The value with every typed Array and Dictionary in it turned into a plain one. For a value that
/// nobody else holds, and that does not contain itself.
Variant without_types(const Variant& value);

} // namespace rts
