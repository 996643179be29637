/*
 * Holds a color as four floats, opaque unless told otherwise, and blends alpha like the other
 * channels; weights outside 0 to 1 are not clamped.
 */
#pragma once

namespace rts {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}

    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }

    constexpr Color lerp(Color to, float weight) const {
        return {r + (to.r - r) * weight, g + (to.g - g) * weight, b + (to.b - b) * weight,
                a + (to.a - a) * weight};
    }
};

} // namespace rts
