// Keeping units apart from each other and out of walls.

#include "sim/sim_native.h"

namespace rts {

namespace {

constexpr double PERSONAL_SPACE = 1.2;
constexpr double IDLE_YIELD = 1.9;
constexpr double NEIGHBOUR_SEARCH_MARGIN = 4.0;
constexpr double STACKED_SQUARED = 0.0001;
constexpr int32_t MAX_NEIGHBOURS = 12;

/// A squeezed unit may step where it has this much less room, so that it can slide out.
constexpr double ROOM_TOLERANCE = 0.001;

constexpr float STEER_ANGLES[] = {0.0f,   0.35f, -0.35f, 0.7f,  -0.7f, 1.05f,
                                  -1.05f, 1.4f,  -1.4f,  1.75f, -1.75f};
constexpr int32_t STEER_INTERVAL = 3;
constexpr double LOOK_AHEAD_SECONDS = 0.5;
constexpr double LOOK_AHEAD_MARGIN = 3.0;

constexpr double MIN_STEP = 0.000001;
constexpr double MIN_SLIDE_SHARE_SQUARED = 0.0001;
constexpr float GROUND_LIMIT = 511.5f;

Vector3 turned(Vector3 direction, float angle) {
    return angle == 0.0f ? direction : rotation_y(angle) * direction;
}

/// Whether a step stays within open tiles, where nothing can be in the way.
bool is_open_step(const TerrainNative& ground, Vector3 from, Vector3 to, int32_t margin) {
    const auto is_on_tiles = [](float coordinate) {
        return coordinate >= -FIELD_EXTENT && coordinate < FIELD_EXTENT;
    };
    if (!(std::abs(to.x) < FIELD_EXTENT && std::abs(to.z) < FIELD_EXTENT && is_on_tiles(from.x) &&
          is_on_tiles(from.z)))
        return false;
    const Vector2i a = Tiles::at(from);
    const Vector2i b = Tiles::at(to);
    return std::abs(a.x - b.x) + std::abs(a.y - b.y) <= 1 && ground.tile_open(a.x, a.y, margin) &&
           (a == b || ground.tile_open(b.x, b.y, margin));
}

} // namespace

/// How far, and which way, a unit should yield to the neighbours of its own layer.
Vector3 SimNative::_separation(int32_t id, Vector3 p, double radius, bool idle) {
    const int32_t def = _def_of(id);
    if (!_is_definition(def))
        return {};
    const uint8_t layer = _d_air[def];
    const double widest = live_crowd_bound_enabled ? _live_crowd_radius.get(layer) : _max_crowd_radius;
    const double bound_squared = square((widest + radius) * PERSONAL_SPACE);

    const auto is_near = [&](int32_t other) {
        return pos[other].flat_distance_squared_to(p) < bound_squared;
    };

    Vector3 push;
    int32_t neighbours = 0;
    for (const int32_t other : _gather_cells(_fine_grid, p, radius + NEIGHBOUR_SEARCH_MARGIN, is_near)) {
        const Vector3 away = (p - pos[other]).flat();
        const float distance_squared = away.flat_length_squared();
        if (distance_squared < STACKED_SQUARED || other == id || !_is_live(other) || _is_building(other) ||
            _d_air[def_id[other]] != layer)
            continue;
        const double space = (_radius_of(other) + radius) * PERSONAL_SPACE;
        if (distance_squared >= square(space))
            continue;

        const float distance = std::sqrt(distance_squared);
        const double other_mass = _d_mass[def_id[other]];
        const double weight = 2.0 * other_mass / (other_mass + _d_mass[def]);
        push += away / distance * ((space - distance) * weight * (idle ? IDLE_YIELD : 1.0));
        if (++neighbours == MAX_NEIGHBOURS)
            break;
    }
    return push;
}

bool SimNative::_step_clear(Vector3 from, Vector3 to, double radius) const {
    const TerrainNative& ground = terrain();
    if (is_open_step(ground, from, to, _open_margin))
        return true;
    if (!ground.has_clear_walk(from, to, 0.0))
        return false;
    if (radius <= 0.0)
        return true;
    const auto room_at = [&](Vector3 point) {
        return ground.spare_room(point, radius + CLEARANCE_MARGIN, radius);
    };
    const double room = room_at(to);
    return room >= 0.0 || room >= room_at(from) - ROOM_TOLERANCE;
}

/// Turns a direction by the first angle that opens a way. The choice is made every few ticks only,
/// and by different units in different ticks.
Vector3 SimNative::_avoid_steer(int32_t id, Vector3 p, Vector3 dir, double radius, double speed) {
    if ((int64_t{id} + match_ticks) % STEER_INTERVAL == 0) {
        const float look_ahead = std::max(LOOK_AHEAD_SECONDS * speed, radius + LOOK_AHEAD_MARGIN);
        const float* open = std::ranges::find_if(STEER_ANGLES, [&](float angle) {
            return _step_clear(p, p + turned(dir, angle) * look_ahead, radius);
        });
        avoid_turn[id] = open != std::end(STEER_ANGLES) ? *open : 0.0f;
    }
    return turned(dir, avoid_turn[id]);
}

/// Where a step really ends: all of it, else its part along a wall, else the step turned aside.
Vector3 SimNative::_terrain_move(Vector3 from, Vector3 step, double radius) const {
    const float length = step.length();
    if (length < MIN_STEP)
        return from;
    const auto end_of = [from](Vector3 move) {
        const Vector3 end = from + move;
        return Vector3(clamp(end.x, -GROUND_LIMIT, GROUND_LIMIT), end.y,
                       clamp(end.z, -GROUND_LIMIT, GROUND_LIMIT));
    };

    if (!_step_clear(from, from + step, radius)) {
        std::array parts{Vector3(step.x, 0.0f, 0.0f), Vector3(0.0f, 0.0f, step.z)};
        if (std::abs(step.z) > std::abs(step.x))
            std::swap(parts[0], parts[1]);
        for (const Vector3 part : parts) {
            if (part.length_squared() >= MIN_SLIDE_SHARE_SQUARED * square<double>(length) &&
                _step_clear(from, end_of(part), radius))
                return terrain().ground_at(end_of(part));
        }
    }
    for (const float angle : STEER_ANGLES) {
        const Vector3 end = end_of(turned(step / length, angle) * length);
        if (_step_clear(from, end, radius))
            return terrain().ground_at(end);
    }
    return from;
}

} // namespace rts
