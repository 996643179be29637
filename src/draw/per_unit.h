#pragma once

#include "sim/columns.h"

#include <vector>

namespace rts {

/// One record per entity slot, with a flag that says whether it is current. Dropping a record only
/// clears the flag: the next user starts it afresh.
template <typename Record>
class PerUnit {
public:
    bool has(int32_t id) const { return in_range(id, MAX_ENTITIES) && _flags[id]; }

    /// The record if it is current, else a blank one.
    const Record& current(int32_t id) const { return has(id) ? _records[id] : BLANK; }

    /// The record as it was last written, current or not; a blank one for an id that is no slot.
    const Record& last(int32_t id) const { return in_range(id, MAX_ENTITIES) ? _records[id] : BLANK; }

    Record& operator[](int32_t id) { return _records[id]; }

    Record& set(int32_t id, const Record& record) {
        _flags[id] = true;
        return _records[id] = record;
    }

    /// The current record, or the new one that `start` gives.
    Record& resume_or(int32_t id, auto start) { return _flags[id] ? _records[id] : set(id, start()); }

    /// Starts fetching a current record from memory, for use a little later. As a function of its own, it
    /// would be dropped for having no effect.
    [[gnu::always_inline]] void prefetch(int32_t id) const {
        constexpr size_t CACHE_LINE = 64;
        if (!_flags[id])
            return;
        for (size_t offset = 0; offset < sizeof(Record) + CACHE_LINE - 1; offset += CACHE_LINE)
            __builtin_prefetch(reinterpret_cast<const char*>(&_records[id]) +
                               std::min(offset, sizeof(Record) - 1));
    }

    void drop(int32_t id) { _flags[id] = false; }
    void drop_all() { _flags.fill(false); }

private:
    static constexpr Record BLANK{};

    std::array<bool, MAX_ENTITIES> _flags{};
    std::vector<Record> _records = std::vector<Record>(MAX_ENTITIES);
};

} // namespace rts
