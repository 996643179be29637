#pragma once

#include "binding/globals.h"
#include "binding/method.h"

#include <memory>
#include <string>

namespace rts {

/// The names by which scripts know a property and its two accessor methods.
struct PropertyNames {
    std::string name;
    std::string setter = "set_" + name;
    std::string getter = "get_" + name;
};

enum class PropertyUsage {
    STORED,
    HIDDEN,
    RUN_TIME, // Stored, but hidden inside the editor, which would save it in scenes and print it in the help.
};

namespace class_db {

void add_class(const char* name, const char* base, GDExtensionClassCreateInstance2 create,
               GDExtensionClassValidateProperty validate_property,
               GDExtensionClassNotification2 notification);
void add_method(const char* class_name, const char* name, std::unique_ptr<Method> method,
                std::span<const char* const> argument_names);
void add_property(const char* class_name, const PropertyNames& names, const TypeDescription& type,
                  PropertyUsage usage);
void add_signal(const char* class_name, const char* name, std::span<const char* const> integer_arguments);

/// Adjusts what an instance reports of one of its properties.
bool validate_property(const char* class_name, GDExtensionPropertyInfo& property);

void notification(const char* class_name, Instance& self, int32_t what);

/// Takes every class out of the engine again, the last one first.
void remove_classes() noexcept;

} // namespace class_db

/// Exactly one name per argument; any other count does not compile.
template <size_t COUNT>
struct ArgumentNames {
    ArgumentNames(std::same_as<const char*> auto... given) : names{given...} {
        static_assert(sizeof...(given) == COUNT, "name every argument of the method");
    }

    std::array<const char*, COUNT> names;
};

/// Declares the script interface of class T. Types, widths and the const or static mark come from the
/// function's own signature; default values follow the argument names and belong to the last ones.
template <typename T>
class ClassBinder {
public:
    // Each gives the bound method, whose on_failure() can name what a call that fails answers.
    template <typename Result, typename... Args>
    auto& method(const char* name, Result (T::*function)(Args...), ArgumentNames<sizeof...(Args)> names = {},
                 std::vector<Variant> defaults = {}) {
        return _add<Result, Args...>(name, Method::Kind::NORMAL, _on_instance(function), names,
                                     std::move(defaults));
    }

    template <typename Result, typename... Args>
    auto& method(const char* name, Result (T::*function)(Args...) const,
                 ArgumentNames<sizeof...(Args)> names = {}, std::vector<Variant> defaults = {}) {
        return _add<Result, Args...>(name, Method::Kind::CONST, _on_instance(function), names,
                                     std::move(defaults));
    }

    template <typename Result, typename... Args>
    auto& method(const char* name, Result (*function)(Args...), ArgumentNames<sizeof...(Args)> names = {}) {
        const auto without_instance = [function](Instance*, const auto&... args) {
            return function(args...);
        };
        return _add<Result, Args...>(name, Method::Kind::STATIC, without_instance, names, {});
    }

    /// Binds a function that changes nothing, but that scripts know without the const mark.
    template <typename Result, typename... Args>
    auto& unmarked(const char* name, Result (T::*function)(Args...) const,
                   ArgumentNames<sizeof...(Args)> names = {}, std::vector<Variant> defaults = {}) {
        return _add<Result, Args...>(name, Method::Kind::NORMAL, _on_instance(function), names,
                                     std::move(defaults));
    }

    /// Binds both accessors, then the property. `set` takes (T&, value), and `get` takes (const T&).
    template <typename Set, typename Get>
    void property(const PropertyNames& names, Set set, Get get, PropertyUsage usage = PropertyUsage::STORED) {
        using Value = std::decay_t<std::invoke_result_t<Get, const T&>>;
        _add<void, Value>(names.setter.c_str(), Method::Kind::NORMAL, _on_instance(set), {"v"}, {});
        _add<Value>(names.getter.c_str(), Method::Kind::CONST, _on_instance(get), {}, {});
        class_db::add_property(T::CLASS_NAME, names, Marshal<Value>::DESCRIPTION, usage);
    }

    /// A property that is simply a member.
    template <typename Value, typename Owner>
    void property(const PropertyNames& names, Value Owner::*member) {
        const auto set = [member](T& self, const Value& value) { self.*member = value; };
        property(names, set, member);
    }

    void signal(const char* name, std::initializer_list<const char*> integer_arguments) {
        class_db::add_signal(T::CLASS_NAME, name, integer_arguments);
    }

private:
    static auto _on_instance(auto function) {
        return [function](Instance* self, const auto&... args) {
            return std::invoke(function, static_cast<T&>(*self), args...);
        };
    }

    template <typename Result, typename... Args>
    auto& _add(const char* name, Method::Kind kind, auto function, ArgumentNames<sizeof...(Args)> arguments,
               std::vector<Variant> defaults) {
        auto method = std::make_unique<TypedMethod<std::decay_t<Result>, std::decay_t<Args>...>>(function);
        auto& bound = *method;
        method->kind = kind;
        method->defaults = std::move(defaults);
        class_db::add_method(T::CLASS_NAME, name, std::move(method), arguments.names);
        return bound; // The class database owns it from here on.
    }
};

/// Gives the engine the class's callbacks, which, like its methods, run guarded in its name.
template <std::derived_from<Instance> T>
void register_class() {
    const auto create = [](void*, GDExtensionBool notify) {
        GDExtensionObjectPtr object = nullptr; // What the engine gets from a constructor that failed.
        guarded(T::CLASS_NAME, "new",
                [&] { object = (new T)->attach(T::CLASS_NAME, T::BASE_CLASS, notify); });
        return object;
    };
    const auto validate_property = [](void*, GDExtensionPropertyInfo* property) -> GDExtensionBool {
        return class_db::validate_property(T::CLASS_NAME, *property);
    };
    const auto notification = [](void* self, int32_t what, GDExtensionBool) {
        class_db::notification(T::CLASS_NAME, *static_cast<Instance*>(self), what);
    };
    class_db::add_class(T::CLASS_NAME, T::BASE_CLASS, create, validate_property, notification);
    ClassBinder<T> binder;
    T::_bind_methods(binder);
}

} // namespace rts
