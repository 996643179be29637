#pragma once

#include "draw/air_pose.h"
#include "draw/hit_reaction.h"
#include "draw/part_buffers.h"
#include "draw/per_unit.h"
#include "draw/posing.h"
#include "draw/rigs/creature.h"
#include "draw/rigs/hull.h"
#include "draw/rigs/walker.h"
#include "sim/sim_native.h"

namespace rts {

/// Poses every visible unit, part by part, into PartBuffers. It reads the simulation and never writes
/// it, and no script code runs inside its calls.
class UnitDrawer final : public Instance {
public:
    static constexpr const char* CLASS_NAME = "UnitDrawer";
    static constexpr const char* BASE_CLASS = "RefCounted";

    // unit_drawer.cpp
    static void _bind_methods(ClassBinder<UnitDrawer>& bind);
    void setup(const Dictionary& tables, const Dictionary& constants, const Array& definitions,
               const Array& colors, const Array& slots);
    void set_sim(const Object& sim);
    void set_parts(const Ref<PartBuffers>& parts);
    void set_team_colors(const Array& colors);

    // frame.cpp
    void begin_frame(double delta, bool cache_active, const PackedByteArray& hidden, int32_t team_player);
    void draw(double f, double volume_clock, double frame_delta, int32_t team_player, bool cache_active,
              const PackedInt32Array& visible, const PackedByteArray& hidden,
              const PackedVector3Array& positions, const PackedFloat64Array& yaws, const Array& fallers);

    // effects.cpp
    void note_shot(int32_t shooter, int32_t tier);
    void set_barrel_heat(int32_t id, double value);
    void clear_barrel_heat() { _barrel_heat.drop_all(); }
    void register_hit_reaction(int32_t id, Vector3 direction, double damage, double clock);
    void kick_suspension(int32_t id, Vector3 impulse);
    Color unit_color(int32_t id, int32_t definition, double built) const;

    // queries.cpp: what the last frame left behind.
    bool has_hit_reaction(int32_t id) const { return _hit_reactions.has(id); }
    Dictionary hit_reaction(int32_t id) const;
    double barrel_heat(int32_t id) const { return _barrel_heat.current(id); }
    double spin_angle(int32_t id) const { return _spin_angle.current(id); }
    bool has_hull(int32_t id) const { return _hull_transforms.has(id); }
    Transform3D hull(int32_t id) const { return _hull_transforms.last(id); }
    bool has_air_pose(int32_t id) const { return _air_poses.has(id); }
    Vector3 air_pose(int32_t id) const { return _air_poses.last(id).tilt; }
    bool has_walker_feet(int32_t id) const { return _walker_rigs.has(id) || _creature_rigs.has(id); }
    PackedVector3Array walker_feet(int32_t id) const;
    bool has_squad_members(int32_t id) const { return _squad_rigs.has(id); }
    Vector3 squad_member_pos(int32_t id, int32_t member) const { return _squad_member(id, member).pos; }
    double squad_member_yaw(int32_t id, int32_t member) const { return _squad_member(id, member).yaw; }
    PackedInt32Array suspended_ids() const;
    int32_t count_of(int32_t definition) const;
    bool has_gun_elevation(int32_t id) const { return _gun_elevation.has(id); }
    double gun_elevation(int32_t id) const { return _gun_elevation.current(id); }
    Vector3 gun_mouth(int32_t id) const;
    Vector3 gun_direction(int32_t id) const;
    PackedVector3Array arm_tools(int32_t id) const;

private:
    struct ArmTools {
        std::array<Vector3, 2> points{};
        size_t count = 0;
    };

    /// What one call of `draw` works with.
    struct Frame {
        const SimNative& sim;
        const TerrainNative& ground;
        PartBuffers& parts;
        double f;
        double clock;
        double delta;
        CreatureFrame creatures{delta};
        bool cache_active;
        std::span<const Vector3> positions;
        std::span<const double> yaws;
    };

    class Viewer;

    /// Null for an index that is no definition.
    const DrawDefinition* _definition(int32_t index) const {
        return in_range(index, std::ssize(_tables.definitions)) ? &_tables.definitions[index] : nullptr;
    }

    // frame.cpp
    void _forget(int32_t id);
    void _drop_rigs_out_of_sight(const SimNative& sim, const Viewer& viewer);
    void _list_units(const Frame& frame, const Viewer& viewer, std::span<const int32_t> visible);
    bool _size_buffers(const Frame& frame, const Array& fallers);
    void _write_parts(const Frame& frame, const DrawnUnit& unit, int32_t slot);

    // units.cpp
    void _draw_unit(const Frame& frame, int32_t id);
    void _react_to_hit(const Frame& frame, DrawnUnit& unit);
    void _run_rigs(const Frame& frame, DrawnUnit& unit, Vector3 velocity, double yaw);
    void _run_legs(const Frame& frame, DrawnUnit& unit, const RigInput& input);
    void _run_machinery(const Frame& frame, DrawnUnit& unit);
    void _run_gun(const Frame& frame, DrawnUnit& unit);

    // fallers.cpp
    int32_t _faller_definition(const Variant& faller) const;
    void _draw_faller(const Frame& frame, const Array& faller, int32_t definition);

    // effects.cpp
    void _cool_barrel(int32_t id, double delta);
    Color _team_color(int32_t team) const;
    Color _unit_color(const SimNative& sim, int32_t id, const DrawDefinition& definition, double built) const;
    static bool _is_building_something(const SimNative& sim, int32_t id);

    // queries.cpp
    SquadMember _squad_member(int32_t id, int32_t member) const;
    const SimNative* _sim_showing_gun(int32_t id) const;

    DrawTables _tables;
    std::vector<Color> _team_colors;
    SquadSlots _squad_slot_offsets;
    Ref<PartBuffers> _parts;
    Ref<SimNative> _sim; // Turns null when the node is freed.

    /// Per definition: the next free instance during a frame, and so the number drawn after it.
    std::vector<int32_t> _instance_counts;

    std::array<uint32_t, MAX_ENTITIES> _serial_seen{};
    PerUnit<AirPose> _air_poses;
    PerUnit<HullRig> _hull_rigs;
    PerUnit<WalkerRig> _walker_rigs;
    PerUnit<CreatureRig> _creature_rigs;
    PerUnit<SquadRig> _squad_rigs;
    PerUnit<HitReaction> _hit_reactions;
    PerUnit<double> _barrel_heat;
    PerUnit<double> _spin_angle;
    PerUnit<double> _gun_elevation;
    PerUnit<double> _working_level;
    PerUnit<Transform3D> _hull_transforms;
    PerUnit<ArmTools> _arm_tools;
    double _rotor_phase = 0.0; // Of the last aircraft or wreck; rotors on anything else follow it.

    // Scratch lists, which keep their storage so that a steady frame allocates nothing.
    std::vector<int32_t> _drawn_ids;
    std::array<bool, MAX_ENTITIES> _listed{};
    std::vector<int32_t> _planned_counts;
    RigTransforms _rig_transforms;
    std::vector<SquadMemberPose> _squad_poses;
};

} // namespace rts
