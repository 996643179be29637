/*
 * Rotates, blends and places vectors with 3 x 3 matrices of 32-bit floats. A matrix can come from
 * an axis and angle, a quaternion, three axes, or a shortcut for a main axis, and products apply
 * the right-hand factor first. Transform3D follows the same order and adds an origin. Nothing here
 * restores orthogonality, so rounding builds up in a matrix that is multiplied again and again.
 */
#pragma once

#include "math/quaternion.h"

namespace rts {

/// A 3 x 3 matrix, stored by rows as the engine does. Its columns are the axes of a frame.
struct Basis {
    Vector3 rows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    constexpr Basis() = default;
    constexpr Basis(Vector3 row0, Vector3 row1, Vector3 row2) : rows{row0, row1, row2} {}

    /// A right-handed rotation about a unit axis.
    Basis(Vector3 axis, float angle) {
        const auto [sin, cos] = sin_cos(angle);
        // Equals cos + a * a * (1 - cos), which holds only for a unit axis. A quarter turn about y
        // gives 1 for y and 0 for x and z, and the skew terms then send +z to +x.
        const auto diagonal = [cos = cos](float a) { return a * a + cos * (1.0f - a * a); };
        const float versine = 1.0f - cos;
        const float xy = axis.x * axis.y * versine;
        const float xz = axis.x * axis.z * versine;
        const float yz = axis.y * axis.z * versine;
        const Vector3 skew = axis * sin;
        rows[0] = {diagonal(axis.x), xy - skew.z, xz + skew.y};
        rows[1] = {xy + skew.z, diagonal(axis.y), yz - skew.x};
        rows[2] = {xz - skew.y, yz + skew.x, diagonal(axis.z)};
    }

    explicit Basis(Quaternion q) {
        // Dividing by the squared length lets a quaternion of other than unit length give a pure
        // rotation: (0, 2, 0, 0) yields a half turn about y. A zero quaternion would divide by
        // zero.
        const Vector3 s = Vector3(q.x, q.y, q.z) * (2.0f / q.length_squared());
        const Vector3 w = s * q.w;
        const float xx = q.x * s.x, xy = q.x * s.y, xz = q.x * s.z;
        const float yy = q.y * s.y, yz = q.y * s.z, zz = q.z * s.z;
        rows[0] = {1.0f - (yy + zz), xy - w.z, xz + w.y};
        rows[1] = {xy + w.z, 1.0f - (xx + zz), yz - w.x};
        rows[2] = {xz - w.y, yz + w.x, 1.0f - (xx + yy)};
    }

    // Takes columns and stores rows, so the arguments end up transposed in memory.
    static constexpr Basis from_axes(Vector3 x, Vector3 y, Vector3 z) {
        return {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}};
    }

    constexpr Vector3 x_axis() const { return {rows[0].x, rows[1].x, rows[2].x}; }
    constexpr Vector3 y_axis() const { return {rows[0].y, rows[1].y, rows[2].y}; }
    constexpr Vector3 z_axis() const { return {rows[0].z, rows[1].z, rows[2].z}; }

    constexpr Vector3 operator*(Vector3 v) const { return {rows[0].dot(v), rows[1].dot(v), rows[2].dot(v)}; }

    /// The right-hand factor acts first.
    constexpr Basis operator*(const Basis& b) const {
        const auto row = [&b](Vector3 r) { return b.rows[0] * r.x + b.rows[1] * r.y + b.rows[2] * r.z; };
        return {row(rows[0]), row(rows[1]), row(rows[2])};
    }

    // Divides the cofactors by the determinant, so it also holds for scaled or skewed matrices,
    // where a transpose would not. A determinant of 0 gives values that are not finite.
    constexpr Basis inverse() const {
        const Vector3 cofactors = rows[1].cross(rows[2]);
        const float scale = 1.0f / rows[0].dot(cofactors);
        return from_axes(cofactors * scale, rows[2].cross(rows[0]) * scale, rows[0].cross(rows[1]) * scale);
    }

    /// The y angle of the engine's Y-X-Z Euler decomposition.
    float euler_yaw() const {
        constexpr float GIMBAL_LOCK = 1.0f - 0.00000025f;
        if (std::abs(rows[1].z) < GIMBAL_LOCK)
            return std::atan2(rows[0].z, rows[2].z);
        // With the pitch at a quarter turn, both entries used above are close to 0 and their angle
        // would be noise. Yaw and roll then turn about one line, so the whole turn is read as yaw,
        // with a sign that depends on the direction of the pitch.
        const float yaw = std::atan2(rows[0].y, rows[0].x);
        return rows[1].z < 0.0f ? yaw : -yaw;
    }
};

// Basis(axis, angle) for the three main axes, with the zero terms left out.

inline Basis rotation_x(float angle) {
    const auto [sin, cos] = sin_cos(angle);
    return {{1, 0, 0}, {0, cos, -sin}, {0, sin, cos}};
}

// Positive angles turn +z toward +x, which matches heading().
inline Basis rotation_y(float angle) {
    const auto [sin, cos] = sin_cos(angle);
    return {{cos, 0, sin}, {0, 1, 0}, {-sin, 0, cos}};
}

inline Basis rotation_z(float angle) {
    const auto [sin, cos] = sin_cos(angle);
    return {{cos, -sin, 0}, {sin, cos, 0}, {0, 0, 1}};
}

/// rotation_x(pitch) * rotation_z(roll).
inline Basis rotation_xz(float pitch, float roll) {
    const auto [sx, cx] = sin_cos(pitch);
    const auto [sz, cz] = sin_cos(roll);
    return {{cz, -sz, 0}, {cx * sz, cx * cz, -sx}, {sx * sz, sx * cz, cx}};
}

inline Vector3 rotated(Vector3 v, Vector3 axis, float angle) {
    return Basis(axis, angle) * v;
}

/// Spherical blend; linear for vectors that are zero or in line.
inline Vector3 slerp(Vector3 from, Vector3 to, float weight) {
    const Vector3 normal = from.cross(to);
    const float normal_length = normal.length();
    const float from_length = from.length();
    // The normal is also zero for opposite vectors, which have no single shorter way round; they
    // blend straight through zero.
    if (normal_length == 0.0f || from_length == 0.0f)
        return from.lerp(to, weight);
    const float angle = std::atan2(normal_length, from.dot(to));
    // Length blends linearly, apart from direction. From (2, 0, 0) to (0, 4, 0) by one half, the
    // result has length 3 at 45 degrees.
    const float length = from_length + (to.length() - from_length) * weight;
    return rotated(from, normal / normal_length, angle * weight) * (length / from_length);
}

struct Transform3D {
    Basis basis;
    Vector3 origin;

    constexpr Vector3 operator*(Vector3 point) const { return basis * point + origin; }
    // The right-hand transform acts first, so its origin is carried through this whole transform
    // and not just through the basis.
    constexpr Transform3D operator*(const Transform3D& t) const {
        return {basis * t.basis, *this * t.origin};
    }
};

} // namespace rts
