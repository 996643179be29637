#pragma once

#include "binding/globals.h"

#include <cassert>
#include <string>

namespace rts {

/// A packed array that scripts can read and replace, and that native code indexes at the speed of a
/// plain pointer. Only the column itself can move its storage, and it re-reads the pointer whenever it
/// does, so the pointer is never stale.
///
/// A copy handed to a script shares the storage, and so sees native writes, until the next refresh.
template <typename T>
class Column {
public:
    using Element = T;

    Column() = default;
    explicit Column(int32_t size, T value = {}) : _array(PackedArray<T>::filled(size, value)) { _adopt(); }
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;

    T& operator[](int32_t index) {
        assert(in_range(index, _size));
        return _data[index];
    }
    const T& operator[](int32_t index) const {
        assert(in_range(index, _size));
        return _data[index];
    }

    /// Zero for an index outside the column.
    T get(int32_t index) const { return in_range(index, _size) ? _data[index] : T{}; }

    int32_t size() const { return _size; }
    std::span<T> elements() { return {_data, static_cast<size_t>(_size)}; }
    std::span<const T> elements() const { return {_data, static_cast<size_t>(_size)}; }
    const PackedArray<T>& array() const { return _array; }

    /// Takes the storage back from any copy that a script holds.
    void refresh() { _data = _array.write_pointer(); }

    /// New elements are zero.
    void resize(int32_t size) {
        if (size != _size)
            _array.resize(size);
        _adopt();
    }

    /// Zeroes the column and copies in as many of the values as fit.
    void overwrite(std::span<const T> values) {
        refresh();
        const size_t count = std::min(values.size(), elements().size());
        std::ranges::copy(values.first(count), _data);
        std::ranges::fill(elements().subspan(count), T{});
    }

    void zero() { overwrite({}); }

    /// Takes a script's array in place of ours. One of another length is refused, in the name of
    /// `owner`.`property`.
    bool assign(const PackedArray<T>& array, const char* owner, const char* property) {
        if (array.size() != _size) {
            refuse(owner, property, std::to_string(_size) + " entries", array.size());
            return false;
        }
        _array = array;
        refresh();
        return true;
    }

private:
    void _adopt() {
        _size = static_cast<int32_t>(_array.size());
        refresh();
    }

    T* _data = nullptr;
    int32_t _size = 0;
    PackedArray<T> _array;
};

} // namespace rts
