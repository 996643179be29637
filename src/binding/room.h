#pragma once

// Room made in a standard container ahead of the writes that need it, so that a call which runs out of memory
// fails before it has changed anything.

#include <algorithm>
#include <vector>

namespace rts {

/// Gives the list room for `count` elements in all, growing it as appending would.
template <typename T>
void reserve_at_least(std::vector<T>& list, size_t count) {
    if (count > list.capacity())
        list.reserve(std::max(count, 2 * list.capacity()));
}

/// Room for `more` elements beyond those it holds.
template <typename T>
void make_room(std::vector<T>& list, size_t more) {
    reserve_at_least(list, list.size() + more);
}

} // namespace rts
