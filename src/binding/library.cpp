/*
 * Attaches the library to the engine and then runs the module's own code as the engine moves
 * through its initialization levels. attach_library checks the version, loads the function table
 * and hands the engine two callbacks, with the module's address as their userdata. The engine
 * later calls initialize and deinitialize with that address and a level. All three entries run
 * their work inside guarded, so an exception becomes a report and does not reach the engine.
 */
#include "binding/library.h"

#include "binding/class_db.h"
#include "binding/globals.h"

#include <string>

namespace rts {

namespace {

std::string lacks(const char* name) {
    return std::string("rts_native needs the engine function ") + name + ", which this engine lacks.";
}

/// Why the library cannot run on this engine; empty when it can.
std::string connect(GetProcAddress get_proc_address, LibraryHandle library, EngineVersion minimum) {
    // Zeroed, so an engine that does not offer get_godot_version2 counts as version 0.0 with no
    // version string, and is turned away as too old.
    GDExtensionGodotVersion2 version{};
    if (const auto get_version = get_proc_address("get_godot_version2"))
        reinterpret_cast<GDExtensionInterfaceGetGodotVersion2>(get_version)(&version);
    // Compares major first, then minor, as numbers: 4.10 is later than 4.9, and 5.0 satisfies a
    // minimum of 4.4.
    if (EngineVersion{version.major, version.minor} < minimum) {
        return "rts_native needs Godot " + std::to_string(minimum.major) + "." +
               std::to_string(minimum.minor) + " or later, but this is " +
               (version.string ? version.string : "an older engine") + ".";
    }
    // Comes after the version check, so that an old engine is reported as old and not by the first
    // function it happens to lack.
    const char* missing = engine::load_api(get_proc_address, library);
    return missing ? lacks(missing) : "";
}

void initialize(void* module, GDExtensionInitializationLevel level) {
    const bool done = guarded("rts_native", "initialize", [&] {
        if (level == GDEXTENSION_INITIALIZATION_SCENE) {
            // Loaded before the module's initializer runs, since its classes may need these
            // methods. If one is missing, the initializer is not run for this level.
            if (const char* missing = engine::load_class_methods())
                return push_error(lacks(missing));
        }
        // The cast relies on InitializationLevel listing its levels in the engine's order, from
        // CORE as 0 to EDITOR as 3.
        static_cast<const Module*>(module)->initializer(static_cast<InitializationLevel>(level));
    });
    // A class whose interface was declared only in part cannot serve its scripts, nor can the others
    // without it, so a start that fails leaves no class registered.
    if (!done)
        class_db::remove_classes();
}

void deinitialize(void* module, GDExtensionInitializationLevel level) {
    guarded("rts_native", "deinitialize", [&] {
        // The module's terminator goes first, while its classes are still registered.
        static_cast<const Module*>(module)->terminator(static_cast<InitializationLevel>(level));
        if (level == GDEXTENSION_INITIALIZATION_SCENE)
            class_db::remove_classes();
    });
}

bool attach(GetProcAddress get_proc_address, LibraryHandle library, Initialization* initialization,
            const Module& module) {
    const std::string problem = connect(get_proc_address, library, module.minimum_engine);
    if (!problem.empty()) {
        // Fetched directly because `api` may be unfilled when connect fails, which leaves
        // push_error unusable.
        if (const auto print_error = get_proc_address("print_error")) {
            reinterpret_cast<GDExtensionInterfacePrintError>(print_error)(problem.c_str(), "rts_native_init",
                                                                          "rts_native", 0, true);
        }
        return false;
    }
    *initialization = {.minimum_initialization_level =
                           static_cast<GDExtensionInitializationLevel>(module.minimum_level),
                       .userdata = const_cast<Module*>(&module),
                       .initialize = initialize,
                       .deinitialize = deinitialize};
    return true;
}

} // namespace

bool attach_library(GetProcAddress get_proc_address, LibraryHandle library, Initialization* initialization,
                    const Module& module) {
    // Stays false if attach throws, so the engine is told of the failure either way.
    bool attached = false;
    guarded("rts_native", "init",
            [&] { attached = attach(get_proc_address, library, initialization, module); });
    return attached;
}

} // namespace rts
