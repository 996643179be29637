/*
 * Exports the one C function that the engine calls to load the library, and passes it a module
 * description with the start and stop callbacks. The native classes are registered when startup
 * reaches the scene level.
 */
#include "binding/class_db.h"
#include "binding/library.h"
#include "draw/sand_stamps.h"
#include "draw/unit_drawer.h"

namespace rts {
namespace {

void initialize_module(InitializationLevel level) {
    // The callback is told which level is starting; without this test, a call for another level
    // would register the classes too.
    if (level != InitializationLevel::SCENE)
        return;
    register_class<TerrainNative>();
    register_class<SimEconomy>();
    register_class<PartBuffers>();
    register_class<UnitDrawer>();
    register_class<SandStamps>();
    register_class<SimNative>();
}

void uninitialize_module(InitializationLevel) {}

constexpr Module MODULE{.minimum_engine = {RTS_MIN_ENGINE_MAJOR, RTS_MIN_ENGINE_MINOR},
                        .minimum_level = InitializationLevel::SCENE,
                        .initializer = initialize_module,
                        .terminator = uninitialize_module};

} // namespace

extern "C" [[gnu::visibility("default")]] EntryResult
rts_native_init(GetProcAddress get_proc_address, LibraryHandle library, Initialization* initialization) {
    return attach_library(get_proc_address, library, initialization, MODULE);
}

} // namespace rts
