#include "draw/rigs/squad.h"

#include "binding/globals.h"

#include <span>

namespace rts {

namespace {

constexpr double MOVING_SPEED = 0.25;
constexpr double SNAP_DISTANCE = 3.9;
constexpr double LEASH = 1.3;
constexpr float FOLLOW_RATE = 3.0f;
constexpr double MAX_SPEED_SHARE = 1.2;
constexpr double STEERING_RATE = 4.0;

constexpr double ELBOW_ROOM = 0.42;
constexpr double STACKED_DISTANCE = 0.001;
constexpr double SEPARATION_RATE = 6.0;

constexpr double STRIDE = 0.45;
constexpr double MIN_WALKING_SHARE = 0.02;
constexpr double WALKING_TURN_RATE = 6.0;
constexpr double STANDING_TURN_RATE = 0.9;

constexpr double WANDER_RADIUS = 0.32;

double random_yaw_offset() {
    return randf_range(-0.35, 0.35);
}
double random_first_wander_wait() {
    return randf_range(2.0, 9.0);
}
double random_wander_wait() {
    return randf_range(3.0, 13.5);
}
double random_look_wait() {
    return randf_range(0.8, 3.5);
}

/// When the unit stops, a soldier makes the place where it is its idle spot.
void halt(SquadMember& member, const RigInput& unit, Vector3 slot) {
    const Vector3 local = unit.pose.basis.inverse() * (member.pos - unit.pose.origin);
    member.idle_offset = (local - slot).flat().limit_length(WANDER_RADIUS);
    member.idle_timer = random_wander_wait();
    member.look_timer = random_look_wait();
}

void wander(SquadMember& member, double dt) {
    member.idle_timer -= dt;
    if (member.idle_timer > 0.0)
        return;
    const Vector3 direction = heading(randf() * TAU);
    member.idle_offset = direction * (WANDER_RADIUS * std::sqrt(randf())); // Even over the disc.
    member.yaw_offset = random_yaw_offset();
    member.idle_timer = random_wander_wait();
}

Vector3 desired_velocity(const SquadMember& member, const RigInput& unit, Vector3 slot, bool moving) {
    const Vector3 spot = unit.pose * (moving ? slot : slot + member.idle_offset);
    const Vector3 desired = (spot - member.pos) * FOLLOW_RATE + (moving ? unit.velocity : Vector3());
    const double limit = MAX_SPEED_SHARE * unit.top_speed;
    return desired.length() > limit ? desired.normalized() * limit : desired;
}

/// The soldier itself is among the squad, but too near to count.
Vector3 separation(Vector3 position, std::span<const SquadMember> squad) {
    Vector3 push;
    for (const SquadMember& other : squad) {
        const Vector3 away = (position - other.pos).flat();
        const double distance = away.length();
        if (distance > STACKED_DISTANCE && distance < ELBOW_ROOM)
            push += away * (SEPARATION_RATE * (ELBOW_ROOM - distance) / distance);
    }
    return push;
}

void walk(SquadMember& member, const RigInput& unit, Vector3 desired) {
    member.velocity = member.velocity.lerp(desired, clamp(STEERING_RATE * unit.dt, 0.0, 1.0)).flat();
    Vector3 position = member.pos + member.velocity * unit.dt;
    const Vector3 from_unit = (position - unit.pose.origin).flat();
    if (from_unit.length() > LEASH)
        position = unit.pose.origin + from_unit.normalized() * LEASH;
    member.pos = unit.on_ground(position);
}

void turn(SquadMember& member, const RigInput& unit) {
    const auto weight = [&](double rate) { return clamp(rate * unit.dt, 0.0, 1.0); };
    if (member.velocity.length() > MOVING_SPEED) {
        member.yaw = lerp_angle(member.yaw, quick_yaw_of(member.velocity), weight(WALKING_TURN_RATE));
    } else if (member.look_timer > 0.0) {
        member.look_timer -= unit.dt;
    } else {
        const double wanted = quick_yaw_of(unit.pose.basis.z_axis()) + member.yaw_offset;
        member.yaw = lerp_angle(member.yaw, wanted, weight(STANDING_TURN_RATE));
    }
}

SquadMemberPose stride(SquadMember& member, const RigInput& unit, Vector3 slot) {
    const double pace = std::min(unit.share_of_top_speed(member.velocity.length()), 1.0);
    if (pace > MIN_WALKING_SHARE)
        member.phase = wrap_phase((member.velocity * unit.dt).length() / STRIDE * PI + member.phase);
    const Basis facing = rotation_y(member.yaw);
    return {{facing, member.pos - facing * slot}, quick_sin_cos(member.phase), pace};
}

} // namespace

SquadRig _init_squad(const RigInput& unit, const SquadSlots& slots) {
    SquadRig rig{.count = slots.count};
    for (int32_t i = 0; i < rig.count; ++i) {
        rig.members[i] = {.pos = unit.pose * slots.offsets[i],
                          .yaw = yaw_of(unit.pose.basis.z_axis()),
                          .phase = randf() * TAU,
                          .yaw_offset = random_yaw_offset(),
                          .idle_timer = random_first_wander_wait()};
    }
    return rig;
}

void _update_squad(SquadRig& rig, const RigInput& unit, const SquadSlots& slots,
                   std::vector<SquadMemberPose>& out) {
    const bool moving = unit.velocity.length() > MOVING_SPEED;
    if (std::exchange(rig.was_moving, moving) && !moving) {
        for (int32_t i = 0; i < rig.count; ++i)
            halt(rig.members[i], unit, slots.offsets[i]);
    }

    for (int32_t i = 0; i < rig.count; ++i) {
        SquadMember& member = rig.members[i];
        const Vector3 slot = slots.offsets[i];
        if (member.pos.distance_to(unit.pose.origin) > SNAP_DISTANCE) {
            member.pos = unit.pose * slot;
            member.velocity = {};
        }
        const Vector3 desired = desired_velocity(member, unit, slot, moving);
        if (!moving)
            wander(member, unit.dt);
        walk(member, unit, desired + separation(member.pos, std::span(rig.members).first(rig.count)));
        turn(member, unit);
        out.push_back(stride(member, unit, slot));
    }
}

} // namespace rts
