#pragma once

#include <cstdint>

// How a part moves: each kind's name, in the order of the default codes, and its precedence. Scripts
// may renumber the kinds; of two with the same code, the one with the lower precedence holds.
// clang-format off
#define RTS_MOTION_KINDS(X) \
    X(STATIC, 0) \
    X(BODY_BOB, 23) \
    X(LEG_LEFT, 24) \
    X(LEG_RIGHT, 25) \
    X(TURRET, 26) \
    X(BARREL, 27) \
    X(SPIN, 29) \
    X(GANTRY, 16) \
    X(GANTRY_ARM, 17) \
    X(DRILL, 20) \
    X(ROCKER, 21) \
    X(PLUNGER, 22) \
    X(SPIDER_UPPER, 10) \
    X(SPIDER_LOWER, 11) \
    X(SPIDER_FOOT, 12) \
    X(CREATURE_BODY, 13) \
    X(CREATURE_HEAD, 14) \
    X(CREATURE_TAIL, 15) \
    X(AIR_POD, 1) \
    X(AIR_ROTOR, 2) \
    X(FACTORY_FAN, 3) \
    X(SQUAD_BODY, 7) \
    X(SQUAD_THIGH, 8) \
    X(SQUAD_SHIN, 9) \
    X(FACTORY_PISTON, 4) \
    X(FACTORY_TOOL, 5) \
    X(FACTORY_FEED, 6) \
    X(CRADLE, 28) \
    X(ARM_BOOM, 18) \
    X(ARM_FORE, 19)
// clang-format on

namespace rts {

enum class MotionKind : int32_t {
#define RTS_MOTION_KIND(name, precedence) name,
    RTS_MOTION_KINDS(RTS_MOTION_KIND)
#undef RTS_MOTION_KIND
};

struct MotionKindEntry {
    MotionKind kind;
    const char* name;
    int32_t precedence;
};

inline constexpr MotionKindEntry MOTION_KINDS[] = {
#define RTS_MOTION_KIND(name, precedence) {MotionKind::name, #name, precedence},
    RTS_MOTION_KINDS(RTS_MOTION_KIND)
#undef RTS_MOTION_KIND
};

} // namespace rts
