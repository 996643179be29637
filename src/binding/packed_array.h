#pragma once

#include "binding/variant.h"

#include <algorithm>
#include <new>
#include <span>

namespace rts {

template <typename Element>
inline constexpr VariantType PACKED_TYPE = GDEXTENSION_VARIANT_TYPE_NIL;

/// The engine's packed array. Copies share storage until one of them is written.
template <typename T>
class PackedArray : public Builtin<PACKED_TYPE<T>, 16> {
    using Base = Builtin<PACKED_TYPE<T>, 16>;
    using Base::functions;

public:
    using Base::Base;
    PackedArray() = default;

    explicit PackedArray(std::span<const T> elements) {
        resize(std::ssize(elements));
        std::ranges::copy(elements.first(size()), write_pointer());
    }

    static PackedArray filled(int64_t count, T value = {}) {
        PackedArray array;
        array.resize(count);
        array.fill(value);
        return array;
    }

    int64_t size() const { return engine::ask_builtin<int64_t>(functions().size, this); }
    bool is_empty() const { return size() == 0; }

    /// Valid while this array is unchanged, so a temporary has none to give.
    std::span<const T> view() const& { return {_element(0), static_cast<size_t>(size())}; }
    std::span<const T> view() const&& = delete;

    /// Zero for an index outside the array.
    T get(int64_t index) const {
        const T* element = _element(index);
        return element ? *element : T{};
    }

    /// Write access, which first gives this array storage of its own. Null while it is empty.
    T* write_pointer() { return static_cast<T*>(functions().write_element(this, 0)); }
    std::span<T> edit() { return {write_pointer(), static_cast<size_t>(size())}; }

    /// Does nothing for an index outside the array.
    void set(int64_t index, T value) {
        if (void* element = functions().write_element(this, index))
            *static_cast<T*>(element) = value;
    }

    /// New elements are zero. Like any other allocation, one that the engine cannot make throws.
    void resize(int64_t count) {
        constexpr int64_t OUT_OF_MEMORY = 6; // The engine's error code.
        if (engine::ask_builtin<int64_t>(functions().resize, this, count) == OUT_OF_MEMORY)
            throw std::bad_alloc();
    }
    void fill(T value) { std::ranges::fill(edit(), value); }
    void clear() { resize(0); }

    void push_back(T value) {
        const int64_t end = size();
        resize(end + 1);
        set(end, value);
    }

    /// Removes and gives the last element of an array that has one.
    T pop_back() {
        const int64_t last = size() - 1;
        const T value = get(last);
        resize(last);
        return value;
    }

private:
    const T* _element(int64_t index) const {
        return static_cast<const T*>(functions().read_element(this, index));
    }
};

#define RTS_PACKED_ARRAY(Class, TYPE, prefix, Element)                                                       \
    template <>                                                                                              \
    inline constexpr VariantType PACKED_TYPE<Element> = GDEXTENSION_VARIANT_TYPE_##TYPE;                     \
    using Class = PackedArray<Element>;
RTS_PACKED_ARRAYS(RTS_PACKED_ARRAY)
#undef RTS_PACKED_ARRAY

} // namespace rts
