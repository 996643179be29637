/*
 * Turns the scripts' part tables and definition dictionaries into typed records for drawing.
 * listed_parts first gathers the part numbers under each definition; the DrawTables constructor
 * then reads those definitions and asks PartTables for each listed part, which resolves its motion
 * through MotionCodes. A part is kept only by the definition that its own table entry names, so
 * each part ends up either posed once or in unposed_parts.
 */
#include "draw/draw_tables.h"

#include "draw/rigs/creature.h"
#include "draw/rigs/walker.h"

namespace rts {

namespace {

/// Sizes and speeds are held to this, far beyond any real one, so that the rigs stay finite.
constexpr double MAX_SIZE = 1e6;

// Minus one for a motion without a rig entry. Zero counts as the positive side of an axis: a pivot
// at x 0, z -2 gives 0 + 2, leg 2.
int64_t rig_entry_of(MotionKind motion, int32_t leg, Vector3 pivot) {
    // A leg part that names no leg belongs to the one of its pivot's quadrant.
    const int64_t first_of_leg =
        int64_t{ENTRIES_PER_LEG} * (leg >= 0 ? leg : (pivot.z >= 0.0f) + 2 * (pivot.x >= 0.0f));
    switch (motion) {
    case MotionKind::SPIDER_UPPER:
        return first_of_leg + LEG_UPPER;
    case MotionKind::SPIDER_LOWER:
        return first_of_leg + LEG_LOWER;
    case MotionKind::SPIDER_FOOT:
        return first_of_leg + LEG_FOOT;
    case MotionKind::CREATURE_BODY:
        return CREATURE_BODY_ENTRY;
    case MotionKind::CREATURE_HEAD:
        return CREATURE_HEAD_ENTRY;
    case MotionKind::CREATURE_TAIL:
        // For a tail the leg number counts on from the first tail entry, and a negative one takes
        // that first entry.
        return CREATURE_TAIL_ENTRY + std::max<int64_t>(leg, 0);
    default:
        return -1;
    }
}

// The codes are stored in the order of MOTION_KINDS but looked up by the kind's own value, so that
// table must list its kinds in the order of their values, from zero up.
class MotionCodes {
public:
    explicit MotionCodes(const Dictionary& codes) {
        for (const MotionKindEntry& entry : MOTION_KINDS)
            _motion_codes.push_back(codes.read(entry.name, static_cast<int32_t>(entry.kind)));
    }

    bool is(int32_t code, MotionKind kind) const { return code == _motion_codes[static_cast<size_t>(kind)]; }

    /// A code that is no kind's does not move.
    MotionKind resolve(int32_t code) const {
        // Several kinds may share a code. The lowest precedence wins, and on a tie the earlier
        // entry stays.
        const MotionKindEntry* best = nullptr;
        for (const MotionKindEntry& entry : MOTION_KINDS) {
            if (is(code, entry.kind) && (!best || entry.precedence < best->precedence))
                best = &entry;
        }
        return best ? best->kind : MotionKind::STATIC;
    }

private:
    std::vector<int32_t> _motion_codes;
};

// One column per property, each indexed by part number. The columns are handles that share the
// engine's storage, and the constructor's resizing gives a handle storage of its own before it
// changes anything.
class PartTables {
public:
    PartTables(const Dictionary& tables, const Dictionary& constants)
        : part_def(tables.read<PackedInt32Array>("part_def")),
          part_motion(tables.read<PackedInt32Array>("part_motion")),
          part_leg(tables.read<PackedInt32Array>("part_leg")),
          part_pivot(tables.read<PackedVector3Array>("part_pivot")),
          part_spin_axis(tables.read<PackedVector3Array>("part_spin_axis")),
          part_scale(tables.read<PackedFloat32Array>("part_scale")),
          part_elevates(tables.read<PackedByteArray>("part_elevates")),
          part_trunnion(tables.read<PackedVector3Array>("part_trunnion")),
          part_rest_pitch(tables.read<PackedFloat32Array>("part_rest_pitch")),
          part_parent_pivot(tables.read<PackedVector3Array>("part_parent_pivot")),
          part_tool(tables.read<PackedVector3Array>("part_tool")),
          _codes(constants.read<Dictionary>("motion")) {
        // The optional tables come in two groups, each filled up when its first is missing.
        const int64_t count = part_def.size();
        // A table of any other length counts as missing too. Resizing brings both to the part
        // count, with zeros for new elements, so part() need not check the parent pivots.
        if (part_parent_pivot.size() != count) {
            part_parent_pivot.resize(count);
            part_tool.resize(count);
        }
        if (part_elevates.size() != count) {
            // Replaced, not resized, so that no old flag survives: with zeros throughout, no part
            // elevates, and the trunnions and rest pitches are not required of any.
            part_elevates = PackedByteArray::filled(count);
            part_trunnion.resize(count);
            part_rest_pitch.resize(count);
        }
    }

    /// Nothing when the part belongs to another definition, or a table that it needs is too short.
    std::optional<Part> part(int32_t index, int32_t definition) const {
        const auto listed_in = [index](const auto&... table) {
            return (in_range(index, table.size()) && ...);
        };
        const int32_t code = part_motion.get(index);
        const MotionKind motion = _codes.resolve(code);
        // Reading before the range check is harmless, as get() gives zero outside a table. Heating
        // goes by the raw code, not the resolved motion, so a barrel whose code another kind wins
        // still heats.
        const Part part{.index = index,
                        .motion = motion,
                        .leg = part_leg.get(index),
                        .rig_entry = rig_entry_of(motion, part_leg.get(index), part_pivot.get(index)),
                        .heats = _codes.is(code, MotionKind::BARREL) || _codes.is(code, MotionKind::SPIN),
                        .elevates = part_elevates.get(index) == 1,
                        .scale = part_scale.get(index),
                        .rest_pitch = part_rest_pitch.get(index),
                        .pivot = part_pivot.get(index),
                        .spin_axis = part_spin_axis.get(index),
                        .trunnion = part_trunnion.get(index),
                        .parent_pivot = part_parent_pivot.get(index),
                        .tool = part_tool.get(index)};
        // Some tables matter only to some parts. If the trunnions stop at six entries, part 8 is
        // still whole when it does not elevate, and dropped when it does.
        const bool whole =
            listed_in(part_def, part_motion, part_leg, part_pivot, part_spin_axis, part_scale) &&
            (!part.elevates || listed_in(part_trunnion, part_rest_pitch)) &&
            (part.motion != MotionKind::ARM_FORE || listed_in(part_tool));
        return whole && part_def.get(index) == definition ? std::optional(part) : std::nullopt;
    }

    PackedInt32Array part_def;

private:
    PackedInt32Array part_motion;
    PackedInt32Array part_leg;
    PackedVector3Array part_pivot;
    PackedVector3Array part_spin_axis;
    PackedFloat32Array part_scale;
    PackedByteArray part_elevates;
    PackedVector3Array part_trunnion;
    PackedFloat32Array part_rest_pitch;
    PackedVector3Array part_parent_pivot;
    PackedVector3Array part_tool;
    MotionCodes _codes;
};

DrawDefinition read_definition(const Dictionary& def, const Dictionary& constants) {
    const auto is = [&](const char* key, const char* constant, int32_t fallback) {
        return def.read<int32_t>(key) == constants.read(constant, fallback);
    };
    const bool is_building = def.read<bool>("is_building");
    const Vector3 given = def.read<Vector3>("size");
    // Bounded before the leg layouts below are computed from it.
    const Vector3 size(bounded(given.x, MAX_SIZE), bounded(given.y, MAX_SIZE), bounded(given.z, MAX_SIZE));

    // The first match decides: a mobile alien commander gets creature legs, not four. Only the two
    // faction cases ask that the unit be no building.
    LegRig legs = LegRig::NONE;
    if (!is_building && is("faction", "FACTION_ALIEN", 2))
        legs = LegRig::CREATURE;
    else if (!is_building && is("faction", "FACTION_ARACHNE", 1))
        legs = LegRig::EIGHT_LEGS;
    else if (is("kind", "KIND_COMMANDER", 0))
        legs = LegRig::FOUR_LEGS;

    // All three leg layouts are computed, whichever one legs selects. The rest pitch and the parts
    // stay empty here, for the DrawTables constructor to fill.
    return {.speed = bounded(def.read<double>("speed"), MAX_SIZE),
            .size = size,
            .tier = def.read<int32_t>("tier"),
            .air = def.read<bool>("air"),
            .is_building = is_building,
            .leaves_tracks = def.read<bool>("leaves_tracks"),
            .laser = def.read<bool>("laser"),
            .recoil = def.read<double>("recoil"),
            .reload = def.read<double>("reload"),
            .legs = legs,
            .is_squad = is("rig", "RIG_BIPED", 1) && is("faction", "FACTION_UEC", 0),
            .always_works = is("kind", "KIND_EXTRACTOR", 4) || is("kind", "KIND_GENERATOR", 5),
            .is_shield = is("kind", "KIND_SHIELD", 8),
            .is_radar = is("kind", "KIND_RADAR", 9),
            .four_legs = walker_legs(size, 4),
            .eight_legs = walker_legs(size, 8),
            .creature_legs = creature_legs(size),
            .gun_rest_pitch = {},
            .parts = {}};
}

} // namespace

// Stops once the running total exceeds `most`, so the result can be shorter than `count`. With
// `most` at 10 and lists of 6, 7 and 5 parts, it returns the first two, 13 parts in all.
std::vector<PackedInt32Array> listed_parts(const Dictionary& tables, int64_t count, int64_t most) {
    const Array parts_of_def = tables.read<Array>("parts_of_def");
    std::vector<PackedInt32Array> listed;
    for (int64_t index = 0, listings = 0; index < count && listings <= most; ++index)
        listings += listed.emplace_back(parts_of_def[index].to<PackedInt32Array>()).size();
    return listed;
}

DrawTables::DrawTables(const Dictionary& tables, const Dictionary& constants, const Array& definition_list,
                       std::span<const PackedInt32Array> listed) {
    const PartTables parts(tables, constants);
    std::ranges::copy(parts.part_def.view(), std::back_inserter(part_def));
    std::vector<bool> posed(part_def.size());

    // The position in `listed` is also the definition's number: it selects the dictionary and is
    // what part_def is compared with, so both lists must keep the same order.
    for (int32_t index = 0; index < std::ssize(listed); ++index) {
        DrawDefinition& definition =
            definitions.emplace_back(read_definition(definition_list[index].to<Dictionary>(), constants));
        for (const int32_t part_index : listed[index].view()) {
            // A part listed again would only be posed into the same instance again.
            const std::optional<Part> part = parts.part(part_index, index);
            // The test of `part` must come first: only a part that was found is known to lie
            // within `posed`, which is as long as part_def.
            if (!part || posed[part_index])
                continue;
            posed[part_index] = true;
            definition.parts.push_back(*part);
            // The first elevating part in listed order sets the rest pitch for the whole
            // definition.
            if (part->elevates && !definition.gun_rest_pitch)
                definition.gun_rest_pitch = part->rest_pitch;
        }
    }
    // Collects, in ascending order, the parts that no definition listed and those turned down
    // above, such as one listed only under a definition other than its own.
    for (int32_t part_index = 0; part_index < std::ssize(posed); ++part_index) {
        if (!posed[part_index])
            unposed_parts.push_back(part_index);
    }
}

} // namespace rts
