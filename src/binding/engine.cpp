/*
 * Fills `api`, the table of engine functions that the binding calls through. load_api goes in
 * stages, each using what the one before it stored: interface functions by name, then conversions
 * and constructors per type, then built-in methods and utilities by name and hash.
 * load_class_methods needs that table, so it runs afterwards. Both return null on success, or else
 * a name that was not found.
 */
#include "binding/engine.h"

#include "binding/string.h"

#include <engine_hashes.h>

#include <string_view>

namespace rts::engine {

Api api{};

namespace {

/// The hash by which the engine knows a method's signature. An unknown name does not compile.
consteval GDExtensionInt hash_of(std::string_view name) {
    // The loop needs no bound: reading past the end of the table is not allowed at compile time,
    // which is what turns an unknown name into a compile error.
    for (size_t i = 0;; ++i) {
        if (ENGINE_HASHES[i].name == name)
            return ENGINE_HASHES[i].hash;
    }
}

/// Stores what was looked up, and remembers the name of whatever was not found.
struct Lookups {
    // Null while everything was found. A later miss replaces an earlier one, so the last is
    // reported.
    const char* missing = nullptr;

    template <typename Slot, typename Found>
    void store(Slot& slot, Found found, const char* name) {
        slot = reinterpret_cast<Slot>(found);
        if (!found)
            missing = name;
    }
};

void load_type(GDExtensionVariantType type) {
    TypeFunctions& functions = api.types[type];
    functions.to_variant = api.get_variant_from_type_constructor(type);
    functions.from_variant = api.get_variant_to_type_constructor(type);
    functions.inside_variant = api.variant_get_ptr_internal_getter(type);
    // An object is handled as a plain pointer, so its construct, copy and destroy are left unset.
    if (type == GDEXTENSION_VARIANT_TYPE_OBJECT)
        return;
    // Constructor 0 takes no arguments and constructor 1 copies. A type that needs no destructor,
    // such as int, gives null for it, so these results are not counted as missing.
    functions.construct = api.variant_get_ptr_constructor(type, 0);
    functions.copy = api.variant_get_ptr_constructor(type, 1);
    functions.destroy = api.variant_get_ptr_destructor(type);
}

} // namespace

const char* load_api(GDExtensionInterfaceGetProcAddress get_proc_address,
                     GDExtensionClassLibraryPtr library) {
    Lookups lookups;
    api.library = library;

#define RTS_FUNCTION(Type, name) lookups.store(api.name, get_proc_address(#name), #name);
    // A miss ends the load here, since everything below calls through these pointers.
    RTS_ENGINE_FUNCTIONS(RTS_FUNCTION)
    if (lookups.missing)
        return lookups.missing;

    // Starts after Nil, which has no value to convert or construct.
    for (size_t type = GDEXTENSION_VARIANT_TYPE_BOOL; type < api.types.size(); ++type)
        load_type(static_cast<GDExtensionVariantType>(type));

    // The engine gives null when the hash does not match its own, so a method whose signature has
    // changed is reported as missing too.
    const auto builtin = [&](auto& slot, GDExtensionVariantType type, const char* name, GDExtensionInt hash) {
        const StringName method(name);
        lookups.store(slot, api.variant_get_ptr_builtin_method(type, &method, hash), name);
    };
    const auto utility = [&](auto& slot, const char* name, GDExtensionInt hash) {
        const StringName function(name);
        lookups.store(slot, api.variant_get_ptr_utility_function(&function, hash), name);
    };
    const auto packed_array = [&](GDExtensionVariantType type, GDExtensionInt size, GDExtensionInt resize,
                                  const char* write, const char* read) {
        TypeFunctions& functions = api.types[type];
        builtin(functions.size, type, "size", size);
        builtin(functions.resize, type, "resize", resize);
        lookups.store(functions.write_element, get_proc_address(write), write);
        lookups.store(functions.read_element, get_proc_address(read), read);
    };

#define RTS_PACKED_ARRAY(Class, TYPE, prefix, Element)                                                       \
    packed_array(GDEXTENSION_VARIANT_TYPE_##TYPE, hash_of(#Class ".size"), hash_of(#Class ".resize"),        \
                 #prefix "_operator_index", #prefix "_operator_index_const");
// One word gives the slot, the name and the hash: `size` fills api.Array_size, asks for "size" and
// looks up the hash of "Array.size".
#define RTS_ARRAY_METHOD(name)                                                                               \
    builtin(api.Array_##name, GDEXTENSION_VARIANT_TYPE_ARRAY, #name, hash_of("Array." #name));
#define RTS_DICTIONARY_METHOD(name)                                                                          \
    builtin(api.Dictionary_##name, GDEXTENSION_VARIANT_TYPE_DICTIONARY, #name, hash_of("Dictionary." #name));
#define RTS_UTILITY(name) utility(api.name, #name, hash_of(#name));
    RTS_PACKED_ARRAYS(RTS_PACKED_ARRAY)
    RTS_ARRAY_METHODS(RTS_ARRAY_METHOD)
    RTS_DICTIONARY_METHODS(RTS_DICTIONARY_METHOD)
    RTS_UTILITY_FUNCTIONS(RTS_UTILITY)
    return lookups.missing;
}

const char* load_class_methods() {
    Lookups lookups;
    const auto method = [&](auto& slot, const StringName& class_name, const char* name, GDExtensionInt hash) {
        const StringName method_name(name);
        lookups.store(slot, api.classdb_get_method_bind(&class_name, &method_name, hash), name);
    };
#define RTS_CLASS_METHOD(Class, name) method(api.Class##_##name, #Class, #name, hash_of(#Class "." #name));
    RTS_CLASS_METHODS(RTS_CLASS_METHOD)
    return lookups.missing;
}

} // namespace rts::engine
