#pragma once

// The records that scripts see as small Arrays. Fields are declared in the order of the elements.
// Scripts can edit stored records, so `read` checks the shape and gives nothing for a malformed one.

#include "binding/array.h"
#include "sim/columns.h"

#include <map>
#include <optional>
#include <span>

namespace rts {

inline constexpr int32_t EVENT_CAP = 4096;
inline constexpr int32_t MAX_DEATH_VISION = 8192;

inline bool has_room(const Array& events) {
    return events.size() < EVENT_CAP;
}

/// An event that finds its array full is lost.
void post(Array& events, const auto& event) {
    if (has_room(events))
        events.append(event.to_array());
}

/// An id or an index that a script stored or sent; -1 when it is no integer, or too wide to be one.
int32_t read_index(const Variant& value);

struct TrackEvent {
    Vector3 position;
    float heading;
    float size;
    int32_t team;
    int32_t id;

    Array to_array() const { return Array::of(position, heading, size, team, id); }
};

struct MuzzleEvent {
    Vector3 position;
    Vector3 direction;
    int32_t team;
    float damage;
    int32_t shooter;

    Array to_array() const { return Array::of(position, direction, team, damage, shooter); }
};

enum class ImpactKind : int32_t { GROUND, ENTITY, SHIELD };

struct ImpactEvent {
    Vector3 point{};
    Vector3 direction;
    int32_t team;
    bool light = false;
    float damage;
    ImpactKind kind;
    // The record of a shield hit ends here.
    Vector3 normal{};
    bool lethal = false;
    float splash = 0.0f;
    bool air = false;

    Array to_array() const;
};

struct HitReactionEvent {
    int32_t victim;
    Vector3 direction;
    double amount;

    Array to_array() const { return Array::of(victim, direction, amount); }
};

struct DeathEvent {
    struct Blow {
        Vector3 hit_direction;
        Vector3 hit_position;
        bool kinetic;
        int32_t wreck_id;
        Vector3 velocity;
    };

    Vector3 position;
    double size;
    int32_t team;
    bool is_building;
    int32_t definition;
    float yaw;
    std::optional<Blow> blow; // An abandoned site fades without one, and its record ends before it.

    Array to_array() const;
};

struct StructureWreck {
    enum Field { ID, DEFINITION, POSITION, RADIUS, REMAINING };

    int64_t id;
    int32_t definition;
    Vector3 position;
    double radius;
    double remaining;

    Array to_array() const { return Array::of(id, definition, position, radius, remaining); }
    static std::optional<StructureWreck> read(const Variant& record);
};

/// A wreck, and where it stood in its list before any handler ran.
struct ListedWreck : StructureWreck {
    int64_t index;
};

struct DeathVisionRecord {
    enum Field { TEAM, POSITION, RADIUS, EXPIRY };

    int32_t team;
    Vector3 position;
    double radius;
    int64_t expiry; // In match ticks.

    Array to_array() const { return Array::of(team, position, radius, expiry); }
    static std::optional<DeathVisionRecord> read(const Variant& record);
};

struct BuildJob {
    enum Field { DEFINITION, SITE };

    int32_t definition;
    Vector3 site;

    bool operator==(const BuildJob&) const = default;
    Array to_array() const { return Array::of(definition, site); }
    static std::optional<BuildJob> read(const Variant& record);
};

/// Orders plan no more jobs for one team, so that no player can fill the memory with them.
inline constexpr int64_t MAX_PLANNED_JOBS = 65536;
/// A plain order still gives each builder a job in place of its plans, so a team at the limit can plan one
/// more for each slot. A snapshot with more than that was not made by orders.
inline constexpr int64_t MAX_SAVED_JOBS = MAX_PLANNED_JOBS + MAX_ENTITIES;

/// The jobs that each team plans: every element of its living entities' queues, well-formed or not. It keeps
/// what it counted of each queue, so that a queue can be counted again alone.
class PlannedJobs {
public:
    PlannedJobs(const Dictionary& queues, std::span<const uint8_t> living, std::span<const int32_t> teams);

    int64_t of_team(int32_t team) const;
    int64_t most() const;
    /// For a slot whose queue now holds this many jobs, or that is no longer a living entity's.
    void recount(int32_t id, std::optional<int32_t> team, int64_t jobs);

private:
    struct Queue {
        int32_t team = 0;
        int64_t jobs = 0;
    };

    std::vector<Queue> _queues; // By slot.
    std::map<int32_t, int64_t> _teams;
};

} // namespace rts
