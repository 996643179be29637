#pragma once

// The geometry of formations, over plain values.

#include "math/vector.h"

#include <span>
#include <vector>

namespace rts {

inline constexpr double MIN_SPREAD = 1.0;
inline constexpr double MAX_SPREAD = 4.0;

/// Any other value makes rings that face in.
enum RingMode : int32_t { ROWS, RING_FACING_IN, RING_FACING_OUT };

struct FormationMember {
    int32_t id;
    int32_t formation_class; // Lower classes stand in front, or outside.
    Vector3 position;
};

/// Where a formation stands: the centre of its front row, or of its rings.
struct FormationFrame {
    Vector3 destination;
    Vector3 forward;
    double spacing;

    Vector3 right() const { return {-forward.z, 0.0f, forward.x}; }

    /// The slot that lies `offset` to the right of the centre of a row, the front row being 0.
    Vector3 row_slot(int32_t row, double offset) const {
        return (right() * offset + destination) - forward * (row * spacing);
    }

    /// How far a column lies to the right of the centre of its row.
    double offset_of(int32_t column, int32_t columns) const {
        return (column - (columns - 1) * 0.5) * spacing;
    }
};

double _formation_spacing(double radius, double spread);
int32_t _formation_columns(int32_t count);

/// Whether a facing is long enough to mean anything.
bool has_facing(Vector3 facing);

/// The facing if there is one, else the direction of travel.
Vector3 _formation_forward(Vector3 from, Vector3 to, Vector3 facing);

/// The yaw of a unit that stands at `from` on a ring around `to`.
double _formation_yaw(Vector3 from, Vector3 to, int32_t ring);

// One slot per member, in the members' order. A member named twice gets the same slot twice.
std::vector<Vector3> _formation_rows(std::span<const FormationMember> members, const FormationFrame& frame);
std::vector<Vector3> _formation_rings(std::span<const FormationMember> members, Vector3 centroid,
                                      const FormationFrame& frame);

/// The offsets of a full row from its centre outward, the left one of each pair first.
std::vector<double> lateral_offsets(const FormationFrame& frame, int32_t columns);

} // namespace rts
