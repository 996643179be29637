/*
 * Holds the engine's function pointers in one shared table, `api`, through which the rest of the
 * binding calls the engine. The function and method lists are macros that Api expands into fields,
 * so an entry added to one of them gains its field without further edits there. load_api has to
 * run first, and load_class_methods once the scene level is reached, before the pointers they fill
 * are used. The templates at the end turn C++ arguments into the arrays of addresses that those
 * pointers take.
 */
#pragma once

// The engine's C interface, looked up once when the library loads. For src/binding only.

#include <gdextension_interface.h>

#include <array>

// clang-format off
#define RTS_ENGINE_FUNCTIONS(X) \
    X(MemAlloc2, mem_alloc2) \
    X(MemFree2, mem_free2) \
    X(VariantNewNil, variant_new_nil) \
    X(VariantNewCopy, variant_new_copy) \
    X(VariantDestroy, variant_destroy) \
    X(VariantCall, variant_call) \
    X(VariantGetType, variant_get_type) \
    X(VariantGetObjectInstanceId, variant_get_object_instance_id) \
    X(VariantCanConvertStrict, variant_can_convert_strict) \
    X(GetVariantFromTypeConstructor, get_variant_from_type_constructor) \
    X(GetVariantToTypeConstructor, get_variant_to_type_constructor) \
    X(GetVariantGetInternalPtrFunc, variant_get_ptr_internal_getter) \
    X(VariantGetPtrBuiltinMethod, variant_get_ptr_builtin_method) \
    X(VariantGetPtrConstructor, variant_get_ptr_constructor) \
    X(VariantGetPtrDestructor, variant_get_ptr_destructor) \
    X(VariantGetPtrUtilityFunction, variant_get_ptr_utility_function) \
    X(StringNewWithUtf8Chars, string_new_with_utf8_chars) \
    X(StringToUtf8Chars, string_to_utf8_chars) \
    X(StringNameNewWithLatin1Chars, string_name_new_with_latin1_chars) \
    X(ArrayOperatorIndex, array_operator_index) \
    X(ArrayOperatorIndexConst, array_operator_index_const) \
    X(DictionaryOperatorIndexConst, dictionary_operator_index_const) \
    X(GlobalGetSingleton, global_get_singleton) \
    X(ObjectMethodBindCall, object_method_bind_call) \
    X(ObjectMethodBindPtrcall, object_method_bind_ptrcall) \
    X(ObjectDestroy, object_destroy) \
    X(ObjectGetInstanceBinding, object_get_instance_binding) \
    X(ObjectSetInstanceBinding, object_set_instance_binding) \
    X(ObjectSetInstance, object_set_instance) \
    X(ObjectGetInstanceFromId, object_get_instance_from_id) \
    X(RefSetObject, ref_set_object) \
    X(ClassdbConstructObject2, classdb_construct_object2) \
    X(ClassdbGetMethodBind, classdb_get_method_bind) \
    X(ClassdbRegisterExtensionClass5, classdb_register_extension_class5) \
    X(ClassdbRegisterExtensionClassMethod, classdb_register_extension_class_method) \
    X(ClassdbRegisterExtensionClassProperty, classdb_register_extension_class_property) \
    X(ClassdbRegisterExtensionClassSignal, classdb_register_extension_class_signal) \
    X(ClassdbUnregisterExtensionClass, classdb_unregister_extension_class)

// Class, Variant type, the prefix of its element accessors, and our element type.
#define RTS_PACKED_ARRAYS(X) \
    X(PackedByteArray, PACKED_BYTE_ARRAY, packed_byte_array, uint8_t) \
    X(PackedInt32Array, PACKED_INT32_ARRAY, packed_int32_array, int32_t) \
    X(PackedFloat32Array, PACKED_FLOAT32_ARRAY, packed_float32_array, float) \
    X(PackedFloat64Array, PACKED_FLOAT64_ARRAY, packed_float64_array, double) \
    X(PackedVector2Array, PACKED_VECTOR2_ARRAY, packed_vector2_array, Vector2) \
    X(PackedVector3Array, PACKED_VECTOR3_ARRAY, packed_vector3_array, Vector3) \
    X(PackedColorArray, PACKED_COLOR_ARRAY, packed_color_array, Color)

// Each entry becomes a field with the prefix Array_, so `size` gives api.Array_size. The prefix
// keeps it apart from the Dictionary method of the same name.
#define RTS_ARRAY_METHODS(X) X(size) X(resize) X(clear) X(append) X(set) X(duplicate) X(is_read_only) X(is_typed)

#define RTS_DICTIONARY_METHODS(X) \
    X(size) X(is_empty) X(clear) X(has) X(set) X(erase) X(keys) X(values) X(find_key) X(is_typed)

// These names become fields without a prefix, so an entry must differ from every name in
// RTS_ENGINE_FUNCTIONS and from `library` and `types`, or Api will not compile.
#define RTS_UTILITY_FUNCTIONS(X) X(push_error) X(push_warning) X(var_to_bytes) X(bytes_to_var) X(randf) X(randf_range)

// The class is part of the field name: `Object, get` gives api.Object_get. That also keeps
// RandomNumberGenerator_randf, which needs an object, apart from the utility function randf, which
// does not.
#define RTS_CLASS_METHODS(X) \
    X(Engine, is_editor_hint) \
    X(Object, cancel_free) \
    X(Object, get) \
    X(Object, is_class) \
    X(Object, emit_signal) \
    X(Object, notification) \
    X(RandomNumberGenerator, randf) \
    X(RandomNumberGenerator, randf_range) \
    X(RandomNumberGenerator, get_seed) \
    X(RandomNumberGenerator, set_seed) \
    X(RandomNumberGenerator, get_state) \
    X(RandomNumberGenerator, set_state) \
    X(RenderingServer, canvas_item_add_triangle_array)
// clang-format on

namespace rts::engine {

/// What the engine offers for one Variant type; an entry that does not apply to it is null.
struct TypeFunctions {
    // Constructs a Variant in raw memory from a typed value, so the target must not already hold a
    // live Variant.
    GDExtensionVariantFromTypeConstructorFunc to_variant;
    // The reverse: constructs a typed value in raw memory. The new value is separate from the
    // Variant and has to be destroyed in its own right.
    GDExtensionTypeFromVariantConstructorFunc from_variant;
    // Gives the address of the value inside the Variant, without a copy. It is good only while
    // that Variant lives and keeps its type.
    GDExtensionVariantGetInternalPtrFunc inside_variant;
    GDExtensionPtrConstructor construct;
    GDExtensionPtrConstructor copy;
    // Ends the value's life but does not free the storage it stands in.
    GDExtensionPtrDestructor destroy;

    // Packed arrays only. The accessors answer null for an index outside the array.
    GDExtensionPtrBuiltInMethod size;
    // May move the elements, so an address obtained from an accessor before a resize must not be
    // used after it.
    GDExtensionPtrBuiltInMethod resize;
    // Packed arrays share their storage until one is written to. Asking for a writable element
    // makes this array's storage its own first, so reading through this accessor can cost a full
    // copy.
    void* (*write_element)(GDExtensionTypePtr, GDExtensionInt);
    // Leaves shared storage shared, and so suits plain reads.
    const void* (*read_element)(GDExtensionConstTypePtr, GDExtensionInt);
};

struct Api {
    // Identifies this library to the engine. Object and Instance also use it as the key under
    // which a native half is stored and found again.
    GDExtensionClassLibraryPtr library;
    // Indexed by the Variant type's own number, as in types[GDEXTENSION_VARIANT_TYPE_OBJECT].
    std::array<TypeFunctions, GDEXTENSION_VARIANT_TYPE_VARIANT_MAX> types;

// Pastes the entry's first name onto the interface prefix: `MemAlloc2, mem_alloc2` declares
// GDExtensionInterfaceMemAlloc2 mem_alloc2.
#define RTS_FUNCTION(Type, name) GDExtensionInterface##Type name;
#define RTS_ARRAY_METHOD(name) GDExtensionPtrBuiltInMethod Array_##name;
#define RTS_DICTIONARY_METHOD(name) GDExtensionPtrBuiltInMethod Dictionary_##name;
#define RTS_UTILITY(name) GDExtensionPtrUtilityFunction name;
// A method bind is an opaque handle, not a function. It is run through object_method_bind_ptrcall
// or object_method_bind_call.
#define RTS_CLASS_METHOD(Class, name) GDExtensionMethodBindPtr Class##_##name;
    RTS_ENGINE_FUNCTIONS(RTS_FUNCTION)
    RTS_ARRAY_METHODS(RTS_ARRAY_METHOD)
    RTS_DICTIONARY_METHODS(RTS_DICTIONARY_METHOD)
    RTS_UTILITY_FUNCTIONS(RTS_UTILITY)
    RTS_CLASS_METHODS(RTS_CLASS_METHOD)
#undef RTS_FUNCTION
#undef RTS_ARRAY_METHOD
#undef RTS_DICTIONARY_METHOD
#undef RTS_UTILITY
#undef RTS_CLASS_METHOD
};

// report_exception reads a null push_error here as the sign that nothing has been loaded yet.
extern Api api;

/// Fills `api`, apart from the class methods. Gives the name of something the engine lacks, or null.
const char* load_api(GDExtensionInterfaceGetProcAddress get_proc_address, GDExtensionClassLibraryPtr library);

/// Fills in the class methods, which exist only from the scene level on. Reports like load_api.
const char* load_class_methods();

// The engine's typed calls take the address of each argument, and of an already constructed result.
// Integers travel as int64_t and reals as double.

template <typename... Args>
void call_builtin(GDExtensionPtrBuiltInMethod method, const void* self, void* result, const Args&... args) {
    // Only addresses are stored, and no value is converted. An int32_t passed here would offer
    // four bytes where the engine reads eight, so callers must widen it first.
    const std::array<GDExtensionConstTypePtr, sizeof...(Args)> addresses{&args...};
    // The engine's signature takes a mutable self even for methods that only read, hence the cast.
    // A method that changes self must not be given an object that was defined const.
    method(const_cast<void*>(self), addresses.data(), result, sizeof...(Args));
}

template <typename Result, typename... Args>
Result ask_builtin(GDExtensionPtrBuiltInMethod method, const void* self, const Args&... args) {
    // Constructed before the call because the engine assigns to the result and does not construct
    // it.
    Result result{};
    call_builtin(method, self, &result, args...);
    return result;
}

template <typename... Args>
void call_utility(GDExtensionPtrUtilityFunction function, void* result, const Args&... args) {
    // `result` may be null for a function that returns nothing, as push_error does.
    const std::array<GDExtensionConstTypePtr, sizeof...(Args)> addresses{&args...};
    function(result, addresses.data(), sizeof...(Args));
}

template <typename... Args>
void call_method(GDExtensionMethodBindPtr method, GDExtensionObjectPtr self, void* result,
                 const Args&... args) {
    // No count goes along with these, so the engine cannot fill in defaults. Every parameter of
    // the method must be given, in its declared order.
    const std::array<GDExtensionConstTypePtr, sizeof...(Args)> addresses{&args...};
    api.object_method_bind_ptrcall(method, self, addresses.data(), result);
}

} // namespace rts::engine
