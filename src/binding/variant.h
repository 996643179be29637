#pragma once

#include "binding/engine.h"
#include "math/basis.h"
#include "math/color.h"

#include <concepts>
#include <cstddef>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

namespace rts {

using VariantType = GDExtensionVariantType;

/// A renderer resource, known to us only by its number.
struct RID {
    uint64_t id = 0;
};

/// How a C++ type travels to and from the engine: its Variant type, and its form on the wire.
template <typename T>
struct VariantTraits;

#define RTS_VARIANT_TRAITS(Type, NAME, WireType)                                                             \
    template <>                                                                                              \
    struct VariantTraits<Type> {                                                                             \
        static constexpr VariantType TYPE = GDEXTENSION_VARIANT_TYPE_##NAME;                                 \
        using Wire = WireType;                                                                               \
    };
RTS_VARIANT_TRAITS(bool, BOOL, GDExtensionBool)
RTS_VARIANT_TRAITS(uint8_t, INT, int64_t)
RTS_VARIANT_TRAITS(int32_t, INT, int64_t)
RTS_VARIANT_TRAITS(uint32_t, INT, int64_t)
RTS_VARIANT_TRAITS(int64_t, INT, int64_t)
RTS_VARIANT_TRAITS(float, FLOAT, double)
RTS_VARIANT_TRAITS(double, FLOAT, double)
RTS_VARIANT_TRAITS(Vector2, VECTOR2, Vector2)
RTS_VARIANT_TRAITS(Vector2i, VECTOR2I, Vector2i)
RTS_VARIANT_TRAITS(Vector3, VECTOR3, Vector3)
RTS_VARIANT_TRAITS(Transform3D, TRANSFORM3D, Transform3D)
RTS_VARIANT_TRAITS(Color, COLOR, Color)
RTS_VARIANT_TRAITS(RID, RID, RID)
#undef RTS_VARIANT_TRAITS

/// False for a living object, and for the id 0 that stands for none.
inline bool is_gone(GDObjectInstanceID id) {
    return id != 0 && !engine::api.object_get_instance_from_id(id);
}

/// Selects the constructor that lets the engine build a value in place: it is handed the raw storage.
struct InPlace {};

/// Base of the engine's counted values. A copy is as cheap as a reference, so there are no moves.
template <VariantType KIND, size_t SIZE>
class Builtin {
public:
    static constexpr VariantType VARIANT_TYPE = KIND;

    Builtin() { functions().construct(this, nullptr); }
    Builtin(InPlace, auto construct) { construct(this); }
    Builtin(const Builtin& other) {
        const GDExtensionConstTypePtr source = &other;
        functions().copy(this, &source);
    }
    Builtin& operator=(Builtin other) {
        std::swap(_opaque, other._opaque);
        return *this;
    }
    ~Builtin() { functions().destroy(this); }

protected:
    static const engine::TypeFunctions& functions() { return engine::api.types[KIND]; }

    /// Whether the handle refers to nothing, as no Array or Dictionary of the engine's does.
    bool _holds_nothing() const { return _opaque == decltype(_opaque){}; }

    /// Whether both handles hold one value of the engine's, not merely equal ones.
    bool _shares(const Builtin& other) const { return _opaque == other._opaque; }

    /// Calls a method that may release an element, and so run that object's script. The copy keeps the
    /// container alive even if the script replaces this very handle.
    /// Gives the method's result where it has one: whether it did anything.
    bool _release_through(GDExtensionPtrBuiltInMethod method, const auto&... args) {
        const Builtin self = *this;
        bool done = false;
        engine::call_builtin(method, &self, &done, args...);
        return done;
    }

private:
    alignas(8) std::array<std::byte, SIZE> _opaque;
};

template <typename T>
concept BuiltinValue = requires {
    T::VARIANT_TYPE;
};

template <BuiltinValue T>
struct VariantTraits<T> {
    static constexpr VariantType TYPE = T::VARIANT_TYPE;
    using Wire = T;
};

template <typename T>
concept VariantValue = requires {
    VariantTraits<T>::TYPE;
};

/// An Array or a Dictionary. When a script assigns over the last handle of one, the engine lets go of it in
/// mid-assignment, and an object that this releases can run script code that calls in here. Until then a copy
/// of it is a handle of nothing, which any call reads through null, as the engine's own copy of such a
/// Dictionary does; in place it looks empty.
template <typename T>
concept Container = BuiltinValue<T> && requires(const T& value) {
    value.is_let_go();
};

/// Any script value.
class Variant {
public:
    Variant() { engine::api.variant_new_nil(this); }
    Variant(InPlace, auto construct) { construct(this); }
    Variant(const char* text);

    template <VariantValue T>
    Variant(const T& value) {
        using Wire = typename VariantTraits<T>::Wire;
        const Wire& wire = value;
        functions<T>().to_variant(this, const_cast<Wire*>(&wire));
    }

    Variant(const Variant& other) { engine::api.variant_new_copy(this, &other); }
    Variant(Variant&& other) noexcept : Variant() { swap(other); }
    Variant& operator=(Variant other) {
        swap(other);
        return *this;
    }
    void swap(Variant& other) { std::swap(_opaque, other._opaque); }
    ~Variant() { engine::api.variant_destroy(this); }

    VariantType type() const { return engine::api.variant_get_type(this); }

    /// Whether the value has exactly this script type.
    template <VariantValue T>
    bool is() const {
        return type() == VariantTraits<T>::TYPE;
    }

    /// Whether the engine would accept the value as an argument of this type.
    template <VariantValue T>
    bool converts_to() const {
        return engine::api.variant_can_convert_strict(type(), VariantTraits<T>::TYPE);
    }

    bool is_null() const { return type() == GDEXTENSION_VARIANT_TYPE_NIL; }
    bool is_number() const { return is<int64_t>() || is<double>(); }

    /// A copy of an Array or a Dictionary that the engine is letting go of. It gives no value, is copied no
    /// further, and neither it nor anything in its place is stored.
    bool is_let_go() const;

    /// A release engine takes such a value for a living object, and reads the freed memory.
    bool is_freed_object() const {
        return type() == GDEXTENSION_VARIANT_TYPE_OBJECT &&
               is_gone(engine::api.variant_get_object_instance_id(this));
    }

    /// The engine's conversion. Narrower integers keep the low bits; what cannot convert gives zero, and a
    /// container that is being let go of a default, since the engine would read it through its null handle.
    template <VariantValue T>
    T to() const {
        if (is_let_go())
            return T();
        const auto convert = [this](void* value) {
            functions<T>().from_variant(value, const_cast<Variant*>(this));
        };
        if constexpr (BuiltinValue<T>) {
            return T(InPlace{}, convert);
        } else {
            typename VariantTraits<T>::Wire wire{};
            convert(&wire);
            return static_cast<T>(wire);
        }
    }

    /// The value, provided that it has exactly this script type and is not being let go of.
    template <VariantValue T>
    std::optional<T> exactly() const {
        if constexpr (Container<T>) {
            // In place, one that is being let go of looks empty; only a copy of it tells.
            const T* value = peek<T>();
            std::optional<T> copy = value ? std::optional<T>(*value) : std::nullopt;
            return copy && !copy->is_let_go() ? copy : std::nullopt;
        } else {
            return is<T>() ? std::optional<T>(to<T>()) : std::nullopt;
        }
    }

    /// The value in place, or null when it has another type or is a copy of one being let go of. Valid
    /// while this Variant is unchanged.
    template <BuiltinValue T>
    const T* peek() const {
        if (!is<T>())
            return nullptr;
        const T* value = static_cast<const T*>(functions<T>().inside_variant(const_cast<Variant*>(this)));
        if constexpr (Container<T>)
            return value->is_let_go() ? nullptr : value;
        else
            return value;
    }

    /// Calls a method of the value by name. Gives nothing, silently, when the call cannot be made.
    template <typename... Args>
    std::optional<Variant> call(const char* method, const Args&... args) const {
        const std::array<Variant, sizeof...(Args)> values{args...};
        return _call(method, addresses_of(values));
    }

    template <size_t N>
    static std::array<GDExtensionConstVariantPtr, N> addresses_of(const std::array<Variant, N>& values) {
        std::array<GDExtensionConstVariantPtr, N> addresses{};
        std::ranges::transform(values, addresses.begin(), [](const Variant& value) { return &value; });
        return addresses;
    }

private:
    template <VariantValue T>
    static const engine::TypeFunctions& functions() {
        return engine::api.types[VariantTraits<T>::TYPE];
    }

    std::optional<Variant> _call(const char* method,
                                 std::span<const GDExtensionConstVariantPtr> arguments) const;

    alignas(8) std::array<std::byte, 24> _opaque;
};

/// Whether letting go of the value can run script code: whether it is an object or a Callable, or a container
/// that may hold one. Containers are looked into only two levels deep, and only while they are short.
bool can_run_script(const Variant& value);

/// What a change drops, kept from before the change to the end of the scope: letting go of a script's value
/// can run its code, which must find the change whole. Whatever keeps a value for that is one of these, so
/// that no tidy-up takes it for an unused local.
template <typename... T>
class LetGoLast {
public:
    explicit LetGoLast(T... values) : _values(std::move(values)...) {}
    LetGoLast(const LetGoLast&) = delete;
    LetGoLast& operator=(const LetGoLast&) = delete;

    const auto& value() const requires(sizeof...(T) == 1) { return std::get<0>(_values); }

    /// Lets go before the scope ends, and tells whether that may have run script code.
    [[nodiscard]] bool let_go() {
        const bool runs =
            std::apply([](const T&... values) { return (can_run_script(values) || ...); }, _values);
        _values = {};
        return runs;
    }

private:
    std::tuple<T...> _values;
};

/// Called through a Callback.
using Callable = Builtin<GDEXTENSION_VARIANT_TYPE_CALLABLE, 16>;

/// A Callable that is kept for later, and does nothing when it is empty or its object is gone. The
/// object is noted while it lives: a release engine does not look before it calls, and a lambda takes
/// any object at the same address for its own.
class Callback {
public:
    Callback() = default;
    explicit Callback(const Callable& callable);

    void call(const auto&... args) const {
        if (!is_gone(_object))
            _callable.call("call", args...);
    }

private:
    Variant _callable;
    GDObjectInstanceID _object = 0;
};

} // namespace rts
