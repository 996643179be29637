#pragma once

#include "binding/engine.h"

namespace rts {

// The three arguments of a library's entry point, and its result.
using GetProcAddress = GDExtensionInterfaceGetProcAddress;
using LibraryHandle = GDExtensionClassLibraryPtr;
using Initialization = GDExtensionInitialization;
using EntryResult = GDExtensionBool;

enum class InitializationLevel { CORE, SERVERS, SCENE, EDITOR };

struct EngineVersion {
    uint32_t major;
    uint32_t minor;

    auto operator<=>(const EngineVersion&) const = default;
};

/// What the library wants of the engine. Its classes may be registered from the scene level on; the
/// binding takes them out again when that level ends.
struct Module {
    EngineVersion minimum_engine;
    InitializationLevel minimum_level;
    void (*initializer)(InitializationLevel);
    void (*terminator)(InitializationLevel);
};

/// Attaches the binding to the engine, or reports why it cannot. `module` must outlive the call.
bool attach_library(GetProcAddress get_proc_address, LibraryHandle library, Initialization* initialization,
                    const Module& module);

} // namespace rts
