#pragma once

#include "terrain/field.h"

#include <span>

namespace rts {

using VisionCells = FieldGrid<16>;

enum VisionState : uint8_t { UNEXPLORED, EXPLORED, VISIBLE };

/// What one team knows, read in place. Valid until script code runs, or fog or radar are updated.
struct Sight {
    bool fog = false;
    std::span<const uint8_t> cells;    // Empty for a team without a fog grid.
    std::span<const uint8_t> contacts; // By entity id.

    uint8_t state_at(Vector3 world) const {
        if (cells.empty())
            return fog ? UNEXPLORED : VISIBLE;
        return cells[VisionCells::index_at(world)];
    }

    bool sees(Vector3 world) const { return state_at(world) == VISIBLE; }
    bool has_contact(int32_t id) const { return in_range(id, std::ssize(contacts)) && contacts[id] == 1; }
};

} // namespace rts
