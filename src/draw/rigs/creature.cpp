/*
 * Animates a four-legged creature whose feet stay planted in the world and step in diagonal pairs,
 * while the body, head and tail are posed around them. _init_creature sets a rig standing at rest,
 * and _update_creature carries it through one frame: motion is measured, the feet move, the body
 * leans and bobs, and then the legs, body, head and tail are written out. The order matters,
 * because later stages read what earlier ones have just stored in the rig, such as the gait's
 * progress, the yaw rate and the pitch. The smoothing weights depend on the frame time alone, so
 * one CreatureFrame can serve many creatures.
 */
#include "draw/rigs/creature.h"

#include "binding/globals.h"

namespace rts {

namespace {

// Lengths are in widths, heights or lengths of the unit, as their names say.

constexpr double MIN_FRAME_TIME = 0.001;
constexpr double MAX_FRAME_TIME = 0.1;
// Pace may pass 1 and so exaggerate the lean, the bob and the wag a little, but foot_targets caps
// it at 1 for the lead of the feet.
constexpr double MAX_PACE = 1.2;
constexpr double MAX_START_CLOCK = 10.0;
constexpr double BODY_SMOOTHING = 9.0;

// The gait.
constexpr double TROT_SPEED = 0.3;
constexpr double LEAD_LENGTHS = 0.11;
constexpr float FRONT_LEAD_FACTOR = 1.35f;
constexpr double STANDING_STRAY_WIDTHS = 0.05;
constexpr double TROTTING_STRAY_WIDTHS = 0.22;
constexpr double STRIDE_WIDTHS = 0.55;
constexpr double MIN_STRIDE_SPEED = 0.1;
constexpr double MIN_STEP_SECONDS = 0.12;
constexpr double MAX_STEP_SECONDS = 0.3;
constexpr float LANDING_PREDICTION = 0.9f;
constexpr double STEP_TRAVEL_EXPONENT = 2.4;
constexpr double STEP_LIFT_EXPONENT = 0.8;
constexpr double STEP_LIFT_HEIGHTS = 0.16;
constexpr double ANKLE_HEIGHTS = 0.11;
constexpr double LIFTED_FOOT_PITCH = 0.55;

// The body.
constexpr double PIVOT_HEIGHTS = 0.62;
constexpr double CONTACT_LENGTHS = 0.14;
constexpr double CONTACT_WIDTHS = 0.18;
constexpr double RUNNING_PITCH = 0.09;
constexpr double PITCH_PER_ACCELERATION = 0.012;
constexpr double MAX_ACCELERATION_LEAN = 0.08;
constexpr double BANK_PER_TURN_RATE = 0.045;
constexpr double MAX_BANK = 0.12;
constexpr double STEP_BOB_HEIGHTS = 0.028;
constexpr double BREATH_HEIGHTS = 0.006;
constexpr double BREATH_RATE = 2.2;

// The head and the tail, which idle below this speed.
constexpr double ALERT_SPEED = 0.5;
constexpr Vector3 NECK{0.0f, 0.67f, 0.2f};
constexpr double MAX_LOOK = 0.55;
constexpr double LOOK_PER_TURN_RATE = 0.12;
constexpr double MAX_TURN_LOOK = 0.25;
constexpr double IDLE_LOOK = 0.22;
constexpr double IDLE_LOOK_RATE = 0.7;
constexpr double HEAD_SMOOTHING = 6.0;
constexpr double HEAD_STEADINESS = 0.65;

constexpr Vector3 TAIL_ROOT{0.0f, 0.6f, -0.17f};
constexpr double IDLE_WAG = 0.05;
constexpr double RUNNING_WAG = 0.09;
constexpr double IDLE_WAG_RATE = 1.1;
constexpr double WAG_LAG = 0.55;
constexpr double TAIL_CLEARANCE = 0.12;

/// How the unit moves in this frame.
struct Motion {
    double speed;
    double pace; // Share of the top speed.
    double yaw;
};

/// The knee bends the way that it stands out from the line between hip and foot.
LegLayout bent_leg(Vector3 hip, Vector3 knee, Vector3 foot) {
    // The foot is measured from the hip, so its direction is the line itself. The bend is the part
    // of the knee's offset at right angles to it; solve_legs uses only its direction, so its
    // length does not matter.
    const Vector3 line = foot.normalized();
    return {hip, knee, foot, knee - line * line.dot(knee)};
}

// The foot's height is chosen so that hip and foot add up to ankle height: a hind leg has 0.58 +
// (0.11 - 0.58) = 0.11 heights. The knees of the hind legs go forward and those of the front legs
// go back.
LegLayout _creature_leg_layout(Vector3 size, int32_t leg) {
    const double w = (leg > 1 ? 1.0 : -1.0) * size.x;
    const double h = size.y;
    const double l = size.z;
    if (leg % 2 == 0) {
        return bent_leg(Vector3(0.17 * w, 0.58 * h, -0.14 * l), Vector3(0.12 * w, -0.2 * h, 0.1 * l),
                        Vector3(0.14 * w, (ANKLE_HEIGHTS - 0.58) * h, -0.02 * l));
    }
    return bent_leg(Vector3(0.19 * w, 0.6 * h, 0.14 * l), Vector3(0.1 * w, -0.24 * h, -0.07 * l),
                    Vector3(0.12 * w, (ANKLE_HEIGHTS - 0.6) * h, 0.03 * l));
}

/// The tail arches up at its root and droops toward its tip.
constexpr auto TAIL_REST = [] {
    std::array<Vector3, CreatureRig::TAIL_JOINTS> directions;
    for (int32_t joint = 0; joint < CreatureRig::TAIL_JOINTS; ++joint) {
        // The angle falls evenly from 0.62 radians at joint 0 to -0.55 at joint 8, the last one.
        // Cosine is negated because the tail points backward.
        const auto [sin, cos] = quick_sin_cos(0.62 - 1.17 * joint / 8);
        directions[joint] = Vector3(0.0f, sin, -cos);
    }
    return directions;
}();

/// The joints taper, and add up to half the unit's length.
double tail_length(int32_t joint, double unit_length) {
    // The nine factors 1.3, 1.23 and so on down to 0.74 add up to 9.18. That divisor has to change
    // along with TAIL_JOINTS or the taper.
    return unit_length * (1.3 - 0.07 * joint) / 9.18 * 0.5;
}

/// The tip follows more slowly than the root.
double tail_smoothing(int32_t joint) {
    // The rate falls from 16 at joint 0 to 5 at joint 8.
    return 16.0 - 11.0 * joint / 8;
}

/// Where a point of the body is, given in the unit's height and length.
Vector3 on_body(const Transform3D& body, Vector3 size, Vector3 share) {
    // Shares are measured from the ground but the body's origin is at the pivot, so the neck at
    // 0.67 is 0.05 heights above it. The x share is ignored.
    return body * Vector3(0.0f, (share.y - PIVOT_HEIGHTS) * size.y, share.z * size.z);
}

Motion track_motion(CreatureRig& rig, const RigInput& unit, double weight) {
    const double speed = unit.velocity.length();
    const Motion motion{speed, std::min(unit.share_of_top_speed(speed), MAX_PACE),
                        unit.pose.basis.euler_yaw()};
    // Only the change of velocity along the unit's forward axis counts. This and the yaw rate need
    // the previous frame's values, which are overwritten further down.
    const double acceleration = (unit.velocity - rig.prev_velocity).dot(unit.pose.basis.z_axis()) / unit.dt;
    // Wrapping keeps a turn across the half circle small: from 3.1 to -3.1 is a turn of about 0.08
    // radians, not of -6.2.
    rig.yaw_rate += (wrap_angle(motion.yaw - rig.prev_yaw) / unit.dt - rig.yaw_rate) * weight;
    rig.fwd_accel += (acceleration - rig.fwd_accel) * weight;
    rig.prev_yaw = motion.yaw;
    rig.prev_velocity = unit.velocity;
    rig.clock += unit.dt;
    return motion;
}

/// Where the feet should be: at rest, and further ahead the faster the creature goes.
CreatureRig::Feet foot_targets(const RigInput& unit, const Legs& legs, const Motion& motion) {
    Vector3 lead;
    // The speed test also keeps the division away from zero. At full pace a creature of length 2
    // leads with its hind feet by 0.22 and with its front feet by 0.297.
    if (motion.speed > TROT_SPEED)
        lead = unit.velocity / motion.speed * (unit.size.z * LEAD_LENGTHS * std::min(motion.pace, 1.0));
    CreatureRig::Feet targets;
    for (int32_t leg = 0; leg < CreatureRig::LEGS; ++leg) {
        const Vector3 rest = legs.foot_rest(leg, unit);
        targets[leg] = unit.on_ground(rest + (leg % 2 == 0 ? lead : lead * FRONT_LEAD_FACTOR));
    }
    return targets;
}

void start_step(CreatureRig& rig, const RigInput& unit, const Legs& legs, const Motion& motion) {
    const CreatureRig::Feet targets = foot_targets(unit, legs, motion);
    // A pair is judged by the worse of its two feet, so a single foot left behind is enough to
    // move both.
    const auto strayed = [&](int32_t leg) { return rig.feet[leg].distance_to(targets[leg]); };
    const double width = unit.size.x;
    const double threshold =
        width * (motion.speed < TROT_SPEED ? STANDING_STRAY_WIDTHS : TROTTING_STRAY_WIDTHS);
    // Faster creatures take shorter steps in time. With a width of 1, a speed of 3 gives 0.18
    // seconds, a speed of 5 is held at 0.12 and a crawl at 0.3. The lower bound also keeps the
    // gait's division by its duration valid.
    const double seconds = clamp(width * STRIDE_WIDTHS / std::max(motion.speed, MIN_STRIDE_SPEED),
                                 MIN_STEP_SECONDS, MAX_STEP_SECONDS);
    if (!rig.gait.try_step({std::max(strayed(0), strayed(3)), std::max(strayed(1), strayed(2))}, threshold,
                           seconds))
        return;

    for (int32_t leg = 0; leg < CreatureRig::LEGS; ++leg) {
        if (diagonal_pair(leg) == rig.gait.group) {
            rig.step_from[leg] = rig.feet[leg];
            // The target moves on with the body during the step, so the foot aims at nine tenths
            // of that way ahead. The landing point is fixed here and does not follow a later
            // change of course.
            rig.step_to[leg] = unit.on_ground(targets[leg] + unit.velocity * seconds * LANDING_PREDICTION);
        }
    }
}

/// A foot sets off fast and lands softly.
void advance_step(CreatureRig& rig, const RigInput& unit) {
    const double phase = rig.gait.advance(unit.dt);
    // Halfway through the step's time the foot has covered about 81% of the distance.
    const double travel = 1.0 - std::pow(1.0 - phase, STEP_TRAVEL_EXPONENT);
    // The exponent moves the top of the lift forward, to about 42% of the step's time.
    const double lift = quick_sin(PI * std::pow(phase, STEP_LIFT_EXPONENT));
    for (int32_t leg = 0; leg < CreatureRig::LEGS; ++leg) {
        if (diagonal_pair(leg) != rig.gait.group)
            continue;
        rig.feet[leg] =
            rig.step_from[leg].lerp(rig.step_to[leg], travel).raised(STEP_LIFT_HEIGHTS * unit.size.y * lift);
        // A landed foot gets exactly 0, whatever the sine gives at the end, so that pose_legs sets
        // it level.
        rig.lift[leg] = phase < 1.0 ? lift : 0.0;
    }
    // Landing swaps the group, so it has to wait until the loop has placed both feet of the
    // current one.
    if (phase >= 1.0)
        rig.gait.land();
}

void move_feet(CreatureRig& rig, const RigInput& unit, const Legs& legs, const Motion& motion) {
    // Feet left at the old place would drag the legs across the map, so a jump sets all four on
    // their targets and drops the running step. The test needs the last position before it is
    // replaced below.
    if (has_jumped(rig.last_pos, unit)) {
        rig.feet = foot_targets(unit, legs, motion);
        rig.lift = {};
        rig.gait.stepping = false;
    }
    rig.last_pos = unit.pose.origin;
    if (!rig.gait.stepping)
        start_step(rig, unit, legs, motion);
    // Not an else, so a step that has just begun already moves in the same frame.
    if (rig.gait.stepping)
        advance_step(rig, unit);
}

/// The body follows the slope, dips its nose to run, rears to speed up and banks into turns.
Basis lean_body(CreatureRig& rig, const RigInput& unit, const Motion& motion, double weight) {
    const Tilt slope = unit.ground_tilt(CONTACT_LENGTHS * unit.size.z, CONTACT_WIDTHS * unit.size.x);
    // Acceleration is taken off the pitch: 5 units raise the nose by 0.06 radians, and the cap of
    // 0.08 is reached at about 6.7.
    const double pitch = RUNNING_PITCH * motion.pace + slope.pitch -
                         clamp_magnitude(PITCH_PER_ACCELERATION * rig.fwd_accel, MAX_ACCELERATION_LEAN);
    // Pace scales the bank, so a creature that turns on the spot stays upright.
    const double roll =
        slope.roll - clamp_magnitude(BANK_PER_TURN_RATE * motion.pace * rig.yaw_rate, MAX_BANK);

    rig.pitch += (pitch - rig.pitch) * weight;
    rig.roll += (roll - rig.roll) * weight;
    return unit.pose.basis * rotation_xz(rig.pitch, rig.roll);
}

double body_bob(const CreatureRig& rig, double height, const Motion& motion) {
    const double breath = BREATH_HEIGHTS * height * quick_sin(BREATH_RATE * rig.clock);
    // The duration is 0 until the first step, so the phase may be worked out only while stepping.
    if (!rig.gait.stepping)
        return breath;
    const double phase = rig.gait.elapsed / rig.gait.duration;
    // The body rises and sinks once for each step of a pair, at 40% of the full height when barely
    // moving and 100% at pace 1.
    return STEP_BOB_HEIGHTS * height * quick_sin(PI * phase) * (0.6 * motion.pace + 0.4) + breath;
}

/// The legs end at the ankles, and the feet stay level with the unit except while they are lifted.
void pose_legs(const CreatureRig& rig, const RigInput& unit, const Legs& legs, const Transform3D& body,
               RigTransforms& out) {
    LegVectors hips, ankles;
    for (int32_t leg = 0; leg < CreatureRig::LEGS; ++leg) {
        // Hips are laid out from the ground, while the body's origin is at the pivot; a hind hip
        // thus lies 0.04 heights below that origin.
        hips.set(leg, body * legs.hip[leg].raised(-PIVOT_HEIGHTS * unit.size.y));
        ankles.set(leg, rig.feet[leg].raised(ANKLE_HEIGHTS * unit.size.y));
    }
    solve_legs(legs, hips, ankles, body.basis, out);
    // This has to follow solve_legs, which gives the feet the leaning body's basis. Their
    // positions are kept.
    for (int32_t leg = 0; leg < CreatureRig::LEGS; ++leg)
        out[leg * ENTRIES_PER_LEG + LEG_FOOT].basis =
            unit.pose.basis * rotation_x(LIFTED_FOOT_PITCH * rig.lift[leg]);
}

/// The head looks where the creature is going, and evens out most of the body's pitch and bob.
Transform3D pose_head(CreatureRig& rig, const RigInput& unit, const Motion& motion, const Transform3D& body,
                      double bob, double weight) {
    // At low speed the direction of travel says little, so the head sways slowly by the clock
    // instead. When moving, the two limits together allow a look of up to 0.8 radians.
    const double look =
        motion.speed > ALERT_SPEED
            ? clamp_magnitude(wrap_angle(quick_yaw_of(unit.velocity) - motion.yaw), MAX_LOOK) +
                  clamp_magnitude(LOOK_PER_TURN_RATE * rig.yaw_rate, MAX_TURN_LOOK)
            : IDLE_LOOK * quick_sin(IDLE_LOOK_RATE * rig.clock);
    rig.head += (look - rig.head) * weight;
    // Taking back 65% leaves the head with 35% of the body's pitch and bob. The roll is not evened
    // out.
    return {body.basis * rotation_y(rig.head) * rotation_x(-HEAD_STEADINESS * rig.pitch),
            on_body(body, unit.size, NECK).raised(-HEAD_STEADINESS * bob)};
}

/// A tail joint points along its -z axis, with its y axis toward the body's.
Basis tail_frame(Vector3 direction, Vector3 body_up) {
    const Vector3 z = -direction;
    const Vector3 up = body_up - z * body_up.dot(z);
    const Vector3 y = up.length_squared() < 0.01 ? UP : up.normalized();
    return Basis::from_axes(y.cross(z), y, z);
}

/// A wave runs from root to tip; each joint trails the one before it, halfway back to its own rest,
/// and keeps off the ground.
void pose_tail(CreatureRig& rig, const RigInput& unit, const Motion& motion, const Transform3D& body,
               const CreatureFrame& frame, double gait_phase, RigTransforms& out) {
    const double wag = RUNNING_WAG * motion.pace + IDLE_WAG;
    // In motion the wave keeps time with the gait; at rest it runs on the rig's own clock.
    const double wave = motion.speed > ALERT_SPEED ? gait_phase : IDLE_WAG_RATE * rig.clock;
    std::array<SinCos<float>, CreatureRig::TAIL_JOINTS> swings;
    for (int32_t joint = 0; joint < CreatureRig::TAIL_JOINTS; ++joint)
        swings[joint] = quick_sin_cos(wag * quick_sin(wave - WAG_LAG * joint));

    const Vector3 up = body.basis.y_axis();
    Vector3 root = on_body(body, unit.size, TAIL_ROOT);
    Vector3 direction = -body.basis.z_axis();
    for (int32_t joint = 0; joint < CreatureRig::TAIL_JOINTS; ++joint) {
        const Vector3 wanted =
            turned_about(halfway(direction, body.basis * TAIL_REST[joint]), up, swings[joint]);
        // The blend starts from the direction in the world of the last frame, so the tail lags
        // behind when the body turns.
        direction = quick_slerp(rig.tail_dir[joint], wanted, frame.tail_weights[joint]).normalized();

        // If the joint's end is too low, only the direction is taken from the raised point. The
        // root moves on by the joint's own length, so the joint does not stretch.
        const Vector3 end = root + direction * rig.tail_len[joint];
        if (const double lowest = unit.ground.height_if_near(end, TAIL_CLEARANCE) + TAIL_CLEARANCE;
            end.y < lowest)
            direction = (Vector3(end.x, lowest, end.z) - root).normalized();

        // The direction is stored after the ground has corrected it, so the next frame starts from
        // a tail that is already lifted.
        rig.tail_dir[joint] = direction;
        out.push_back({tail_frame(direction, up), root});
        root += direction * rig.tail_len[joint];
    }
}

} // namespace

// The weights are worked out from the clamped dt, which works because dt is declared before them.
// A frame time of 0 becomes 0.001, which keeps the divisions by dt in track_motion finite, and
// 0.25 becomes 0.1.
CreatureFrame::CreatureFrame(double frame_time)
    : dt(clamp(frame_time, MIN_FRAME_TIME, MAX_FRAME_TIME)), body_weight(smoothing(BODY_SMOOTHING, dt)),
      head_weight(smoothing(HEAD_SMOOTHING, dt)) {
    for (int32_t joint = 0; joint < CreatureRig::TAIL_JOINTS; ++joint)
        tail_weights[joint] = smoothing(tail_smoothing(joint), dt);
}

Legs creature_legs(Vector3 size) {
    Legs legs;
    for (int32_t leg = 0; leg < CreatureRig::LEGS; ++leg)
        legs.add(_creature_leg_layout(size, leg));
    return legs;
}

// The step's start and end points can stay zero, because start_step fills them before advance_step
// reads them.
CreatureRig _init_creature(const RigInput& unit, const Legs& legs) {
    CreatureRig rig{.last_pos = unit.pose.origin,
                    .prev_yaw = unit.pose.basis.euler_yaw(),
                    .clock = MAX_START_CLOCK * randf()};
    for (int32_t leg = 0; leg < CreatureRig::LEGS; ++leg)
        rig.feet[leg] = unit.on_ground(legs.foot_rest(leg, unit));
    for (int32_t joint = 0; joint < CreatureRig::TAIL_JOINTS; ++joint) {
        rig.tail_dir[joint] = unit.pose.basis * TAIL_REST[joint];
        rig.tail_len[joint] = tail_length(joint, unit.size.z);
    }
    return rig;
}

void _update_creature(CreatureRig& rig, RigInput unit, const Legs& legs, const CreatureFrame& frame,
                      double phase, RigTransforms& out) {
    // The unit is taken by value so that its time can be replaced by the clamped one that the
    // weights were made for.
    unit.dt = frame.dt;
    const Motion motion = track_motion(rig, unit, frame.body_weight);
    move_feet(rig, unit, legs, motion);

    const double bob = body_bob(rig, unit.size.y, motion);
    // The pivot is raised along the unit's own up axis, and the bob is then added.
    const Transform3D body{lean_body(rig, unit, motion, frame.body_weight),
                           (unit.pose * (UP * (PIVOT_HEIGHTS * unit.size.y))).raised(bob)};
    // The legs have to come first, because solve_legs resizes the list that the body, head and
    // tail are appended to.
    pose_legs(rig, unit, legs, body, out);
    out.push_back(body);
    out.push_back(pose_head(rig, unit, motion, body, bob, frame.head_weight));
    pose_tail(rig, unit, motion, body, frame, phase, out);
}

} // namespace rts
