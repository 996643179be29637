/*
 * Exposes the terrain's grids, switches and queries to scripts, and answers lookups of single
 * tiles and cells with a bounds check. Assigning a grid drops the plain patches but derives
 * nothing anew: after a change to corner or blocked, build_edge_masks has to run before edge_mask
 * agrees with them. Open tiles and cached room lists also survive an assignment.
 */
#include "terrain/terrain_native.h"

#include "binding/class_db.h"

namespace rts {

void TerrainNative::_bind_methods(ClassBinder<TerrainNative>& bind) {
    const auto grid = [&bind]<typename T>(const char* name, Column<T> TerrainNative::*column) {
        // Name and column are captured by value, since the accessors run after this function has
        // returned.
        const auto set = [=](TerrainNative& self, const PackedArray<T>& value) {
            (self.*column).assign(value, CLASS_NAME, name);
            // A patch remembered as plain lets _walk_line_clear leap over up to 16 samples, so a
            // stale one would carry a walk through newly blocked ground.
            self._forget_plain_patches();
        };
        const auto get = [=](const TerrainNative& self) { return (self.*column).array(); };
        bind.property({name}, set, get, PropertyUsage::RUN_TIME);
    };
    grid("level", &TerrainNative::level);
    grid("ramp", &TerrainNative::ramp);
    grid("corner", &TerrainNative::corner);
    grid("blocked", &TerrainNative::blocked);
    grid("structure_cells", &TerrainNative::structure_cells);
    grid("edge_mask", &TerrainNative::edge_mask);
    // No cache needs dropping here, because nearest_deposit scans the deposits on each call.
    bind.property({"deposits"}, &TerrainNative::deposits);
    bind.property({"relief_enabled"}, &TerrainNative::relief_enabled);
    bind.property({"room_cache_enabled"}, &TerrainNative::room_cache_enabled);

    bind.method("room_cache_size", &TerrainNative::room_cache_size);
    bind.method("room_cache_entries", &TerrainNative::room_cache_entries, {"cx", "cz", "reach"});
    bind.method("height_at", &TerrainNative::height_at, {"world"});
    bind.method("surface_normal_at", &TerrainNative::surface_normal_at, {"at"});
    bind.method("connects", &TerrainNative::connects, {"ax", "az", "bx", "bz"});
    bind.method("is_ramp", &TerrainNative::is_ramp, {"tx", "tz"});
    bind.method("is_flat", &TerrainNative::is_flat, {"tx", "tz"});
    bind.method("is_buildable", &TerrainNative::is_buildable, {"centre", "radius"});
    bind.method("is_blocked", &TerrainNative::is_blocked, {"tx", "tz"});
    bind.method("is_built_over", &TerrainNative::is_built_over, {"world"});
    bind.method("cell_value", &TerrainNative::cell_value, {"cx", "cz"});
    bind.method("edge_mask_at", &TerrainNative::edge_mask_at, {"tx", "tz"});
    bind.method("nearest_open_ground", &TerrainNative::nearest_open_ground, {"world"});
    // The same answer as when no deposit lies within max_distance.
    bind.method("nearest_deposit", &TerrainNative::nearest_deposit, {"world", "max_distance"}).on_failure(-1);
    bind.method("set_structure", &TerrainNative::set_structure, {"centre", "radius", "present"});
    bind.method("clear_structures", &TerrainNative::clear_structures);
    bind.method("forget_open_tiles", &TerrainNative::forget_open_tiles);
    bind.method("build_edge_masks", &TerrainNative::build_edge_masks);
    bind.method("has_clear_walk", &TerrainNative::has_clear_walk, {"from", "to", "radius"}, {0.0});
    bind.unmarked("tile_open", &TerrainNative::tile_open, {"tx", "tz", "margin"});
    bind.unmarked("spare_room", &TerrainNative::spare_room, {"point", "structure_need", "cliff_need"});
    bind.method("surface_relief", &TerrainNative::surface_relief, {"x", "z"});
}

bool TerrainNative::is_ramp(int32_t tx, int32_t tz) const {
    // The bounds test must come first: with 128 tiles to a row, (-1, 1) has index 127, which is
    // the tile (127, 0).
    return Tiles::contains({tx, tz}) && ramp[Tiles::index({tx, tz})] != NO_RAMP;
}

bool TerrainNative::is_blocked(int32_t tx, int32_t tz) const {
    // Only a stored 1 counts here; a tile holding 2 answers false, yet tile_open treats it as
    // closed.
    return Tiles::contains({tx, tz}) && _is_blocked({tx, tz});
}

int32_t TerrainNative::cell_value(int32_t cx, int32_t cz) const {
    return Cells::contains({cx, cz}) ? structure_cells[Cells::index({cx, cz})] : 0;
}

int32_t TerrainNative::edge_mask_at(int32_t tx, int32_t tz) const {
    // On level, unblocked ground the tile (0, 0) has mask 5, bits 1 and 4 for the two sides that
    // leave the field.
    return Tiles::contains({tx, tz}) ? edge_mask[Tiles::index({tx, tz})] : 0;
}

} // namespace rts
