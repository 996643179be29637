/*
 * Turns events and stored records into the Arrays that scripts see, reads stored ones back, and
 * counts the build jobs that each team plans. Each `read` has `fields_of` check the types before
 * it takes elements by position, so the type lists must follow the order of the `Field` enums.
 * `PlannedJobs` counts the queues once when it is made, and `recount` then replaces one slot's
 * share.
 */
#include "sim/records.h"

namespace rts {

namespace {

template <typename T>
bool holds(const Variant* field) {
    // A field past the end of the Array is null and fails here, so a record that is too short is
    // refused.
    return field && (std::same_as<T, double> ? field->is_number() : field->is<T>());
}

/// The record's elements, provided that it begins with these types. An integer may stand for a real.
template <typename... Types>
const Array* fields_of(const Variant& record) {
    const Array* fields = record.peek<Array>();
    int64_t index = 0;
    // The fold runs from left to right and stops at the first mismatch, which keeps `index` in
    // step with the types. Elements after the last type are not looked at.
    return fields && (holds<Types>(fields->peek(index++)) && ...) ? fields : nullptr;
}

} // namespace

int32_t read_index(const Variant& value) {
    const int64_t index = value.exactly<int64_t>().value_or(-1);
    // Negative integers that fit pass unchanged, so -5 stays -5, while 2147483648 becomes -1. A
    // caller still has to check the range that it needs.
    return std::in_range<int32_t>(index) ? static_cast<int32_t>(index) : -1;
}

Array ImpactEvent::to_array() const {
    const int32_t code = static_cast<int32_t>(kind);
    if (kind == ImpactKind::SHIELD)
        return Array::of(point, direction, team, light, damage, code);
    return Array::of(point, direction, team, light, damage, code, normal, lethal, splash, air);
}

Array DeathEvent::to_array() const {
    if (!blow)
        return Array::of(position, size, team, is_building, definition, yaw);
    return Array::of(position, size, team, is_building, definition, yaw, blow->hit_direction,
                     blow->hit_position, blow->kinetic, blow->wreck_id, blow->velocity);
}

std::optional<StructureWreck> StructureWreck::read(const Variant& record) {
    const Array* fields = fields_of<int64_t, int64_t, Vector3, double, double>(record);
    if (!fields)
        return std::nullopt;
    // No element can be null after the check above. A definition too wide for 32 bits becomes -1,
    // and the wreck is still returned.
    return StructureWreck{fields->peek(ID)->to<int64_t>(), read_index(*fields->peek(DEFINITION)),
                          fields->peek(POSITION)->to<Vector3>(), fields->peek(RADIUS)->to<double>(),
                          fields->peek(REMAINING)->to<double>()};
}

std::optional<DeathVisionRecord> DeathVisionRecord::read(const Variant& record) {
    const Array* fields = fields_of<int64_t, Vector3, double, int64_t>(record);
    if (!fields)
        return std::nullopt;
    return DeathVisionRecord{read_index(*fields->peek(TEAM)), fields->peek(POSITION)->to<Vector3>(),
                             fields->peek(RADIUS)->to<double>(), fields->peek(EXPIRY)->to<int64_t>()};
}

std::optional<BuildJob> BuildJob::read(const Variant& record) {
    const Array* fields = fields_of<int64_t, Vector3>(record);
    if (!fields)
        return std::nullopt;
    return BuildJob{read_index(*fields->peek(DEFINITION)), fields->peek(SITE)->to<Vector3>()};
}

PlannedJobs::PlannedJobs(const Dictionary& queues, std::span<const uint8_t> living,
                         std::span<const int32_t> teams)
    : _queues(std::min<size_t>(living.size(), MAX_ENTITIES)) {
    const auto count = [&](int32_t id, const Variant& queue) {
        const Array* jobs = queue.peek<Array>();
        // Slots that are out of range or not living, and values that are no Array, add nothing. A
        // living slot past the end of `teams` counts for team 0.
        if (jobs && in_range(id, std::ssize(_queues)) && living[id] == 1)
            recount(id, in_range(id, std::ssize(teams)) ? teams[id] : 0, jobs->size());
    };
    // A snapshot may bring any number of queues for no one, so the shorter of the two lists is read.
    if (queues.size() <= std::ssize(_queues)) {
        const Array builders = queues.keys();
        const Array queued = queues.values();
        for (int64_t i = 0; const Variant* queue = queued.peek(i); ++i)
            count(read_index(*builders.peek(i)), *queue);
    } else {
        for (int32_t id = 0; id < std::ssize(_queues); ++id) {
            if (living[id] == 1)
                count(id, queues.get(id));
        }
    }
}

int64_t PlannedJobs::of_team(int32_t team) const {
    const auto counted = _teams.find(team);
    return counted == _teams.end() ? 0 : counted->second;
}

int64_t PlannedJobs::most() const {
    int64_t most = 0;
    for (const auto& [team, jobs] : _teams)
        most = std::max(most, jobs);
    return most;
}

void PlannedJobs::recount(int32_t id, std::optional<int32_t> team, int64_t jobs) {
    if (!in_range(id, std::ssize(_queues)))
        return;
    Queue& counted = _queues[id];
    // Without a team, the slot keeps its old one and drops to zero jobs, which takes its share
    // away.
    const Queue now{team.value_or(counted.team), team ? jobs : 0};
    int64_t& gaining = _teams[now.team]; // First, since it may run out of memory.
    // `gaining` stays valid because a map's elements do not move. A slot that goes from 3 jobs for
    // team 1 to 5 for team 2 takes 3 from the one and gives 5 to the other.
    if (counted.jobs != 0)
        _teams[counted.team] -= counted.jobs;
    gaining += now.jobs;
    counted = now;
}

} // namespace rts
