#pragma once

// How arguments and results cross between scripts and bound methods. Untyped calls carry Variants;
// typed calls carry each value in its wire form.

#include "binding/object.h"

namespace rts {

/// What the class database is told about an argument, a result or a property.
struct TypeDescription {
    VariantType type = GDEXTENSION_VARIANT_TYPE_NIL; // Nil stands for any Variant.
    GDExtensionClassMethodArgumentMetadata width = GDEXTENSION_METHOD_ARGUMENT_METADATA_NONE;
    const char* class_name = "";
};

template <typename T>
struct Marshal;

template <VariantValue T>
struct Marshal<T> {
    using Wire = typename VariantTraits<T>::Wire;

    static constexpr TypeDescription DESCRIPTION{
        VariantTraits<T>::TYPE,
        std::same_as<T, int32_t>    ? GDEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT32
        : std::same_as<T, uint32_t> ? GDEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_UINT32
        : std::same_as<T, int64_t>  ? GDEXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT64
        : std::same_as<T, double>   ? GDEXTENSION_METHOD_ARGUMENT_METADATA_REAL_IS_DOUBLE
                                    : GDEXTENSION_METHOD_ARGUMENT_METADATA_NONE};

    /// What a call that failed gives back, unless its method says otherwise.
    static T neutral() { return {}; }
    static T from_variant(const Variant& value) { return value.to<T>(); }
    static Variant to_variant(const T& value) { return value; }
    static T from_wire(const void* wire) { return static_cast<T>(*static_cast<const Wire*>(wire)); }
    static void to_wire(const T& value, void* wire) { *static_cast<Wire*>(wire) = value; }
};

template <>
struct Marshal<Variant> {
    static constexpr TypeDescription DESCRIPTION{};

    static Variant from_variant(const Variant& value) { return value; }
    static Variant from_wire(const void* wire) { return *static_cast<const Variant*>(wire); }
};

template <std::derived_from<Object> T>
struct Marshal<T> {
    static constexpr TypeDescription DESCRIPTION{.type = GDEXTENSION_VARIANT_TYPE_OBJECT,
                                                 .class_name = T::CLASS_NAME};

    static T neutral() { return T(Object()); }
    static T from_variant(const Variant& value) { return T(Object(value)); }
    static Variant to_variant(const T& object) { return object.variant(); }

    static T from_wire(const void* wire) {
        // A script's null can arrive as no address at all.
        return T(Object::from_pointer(wire ? *static_cast<const GDExtensionObjectPtr*>(wire) : nullptr));
    }

    static void to_wire(const T& object, void* wire) {
        // The caller will drop one reference to a counted result, whatever class was announced.
        if (object.is_counted())
            engine::api.ref_set_object(wire, object.pointer());
        else
            *static_cast<GDExtensionObjectPtr*>(wire) = object.pointer();
    }
};

} // namespace rts
