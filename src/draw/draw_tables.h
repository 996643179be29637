#pragma once

// The scripts' drawing tables, checked and resolved once so that a frame need not look anything up.

#include "binding/array.h"
#include "binding/packed_array.h"
#include "draw/motion_kind.h"
#include "draw/rigs/leg.h"

#include <vector>

namespace rts {

/// One row of the part tables. Points are in the unit's own space.
struct Part {
    int32_t index;
    MotionKind motion;
    int32_t leg;       // A leg, squad member or tail joint, by motion kind.
    int64_t rig_entry; // Which of its rig's transforms places it; -1 for a kind that no rig places.
    bool heats;        // Its colour carries the barrel heat.
    bool elevates;
    float scale;
    float rest_pitch;
    Vector3 pivot;
    Vector3 spin_axis;
    Vector3 trunnion;
    Vector3 parent_pivot;
    Vector3 tool;
};

enum class LegRig { NONE, FOUR_LEGS, EIGHT_LEGS, CREATURE };

struct DrawDefinition {
    double speed;
    Vector3 size;
    int32_t tier;
    bool air;
    bool is_building;
    bool leaves_tracks;
    bool laser;
    double recoil;
    double reload;

    LegRig legs;
    bool is_squad;
    bool always_works; // Extractors and generators.
    bool is_shield;
    bool is_radar;

    // For every rig, since a walker keeps its number of legs when a script changes its definition.
    Legs four_legs;
    Legs eight_legs;
    Legs creature_legs;
    const Legs& walker_legs(int32_t count) const { return count == 8 ? eight_legs : four_legs; }

    std::optional<float> gun_rest_pitch; // Of its gun part: the first that elevates.
    std::vector<Part> parts;             // In drawing order.
};

/// The parts that "parts_of_def" lists for each of the first `count` definitions, in drawing order. Stops
/// after the list that takes them past `most` in all, since a script's own lists are converted one by one.
std::vector<PackedInt32Array> listed_parts(const Dictionary& tables, int64_t count, int64_t most);

struct DrawTables {
    DrawTables() = default;
    DrawTables(const Dictionary& tables, const Dictionary& constants, const Array& definition_list,
               std::span<const PackedInt32Array> listed);

    std::vector<DrawDefinition> definitions;
    std::vector<int32_t> part_def;

    /// Parts that the tables describe inconsistently. They get instances, which stay blank.
    std::vector<int32_t> unposed_parts;
};

} // namespace rts
