/*
 * Registers native classes with the engine, takes its calls back in, and unregisters the classes
 * at the end. add_class creates the registry, so it comes before the methods and properties of a
 * class. The engine keeps the address of a Method as user data and hands it to call or ptrcall,
 * which run it guarded. remove_classes takes the classes out and only then frees the Methods.
 */
#include "binding/class_db.h"

#include <deque>
#include <set>

namespace rts::class_db {

using engine::api;

namespace {

constexpr int32_t NOTIFICATION_PREDELETE = 1;
constexpr uint32_t HINT_RESOURCE_TYPE = 17;
constexpr uint32_t USAGE_NONE = 0;
constexpr uint32_t USAGE_DEFAULT = 6;
constexpr uint32_t USAGE_NIL_IS_VARIANT = 1 << 17;

/// What the engine points into for as long as our classes are registered.
struct Registry {
    // In the order of registration, which removal walks backwards. Only the pointers are kept, so
    // the texts must outlive the registry.
    std::vector<const char*> classes;
    // Held by pointer, since the engine keeps the address of a Method, and the vector moves its
    // own elements as it grows.
    std::vector<std::unique_ptr<Method>> methods;
    std::set<std::pair<std::string, std::string>> run_time_properties; // By class and name.
};

// Null before the first add_class, and again after remove_classes.
Registry* registry = nullptr;

/// Builds the engine's descriptions of values, and owns the texts that they point to.
class Descriptions {
public:
    // The result points into this object, so use it while the Descriptions lives. Nil stands for a
    // Variant here, and gets the flag that says so. A class name that is not empty also becomes
    // the hint text.
    GDExtensionPropertyInfo describe(const char* name, const TypeDescription& type) {
        const bool is_variant = type.type == GDEXTENSION_VARIANT_TYPE_NIL;
        return {.type = type.type,
                .name = &_names.emplace_back(name),
                .class_name = &_names.emplace_back(type.class_name),
                .hint = *type.class_name ? HINT_RESOURCE_TYPE : 0,
                .hint_string = &_hints.emplace_back(type.class_name),
                .usage = is_variant ? USAGE_DEFAULT | USAGE_NIL_IS_VARIANT : USAGE_DEFAULT};
    }

private:
    // Deques, because adding to their end leaves earlier elements where they are. A vector would
    // move them and break the pointers already given out.
    std::deque<StringName> _names;
    std::deque<String> _hints;
};

uint32_t flags_of(Method::Kind kind) {
    if (kind == Method::Kind::STATIC)
        return GDEXTENSION_METHOD_FLAG_STATIC;
    return GDEXTENSION_METHOD_FLAG_NORMAL | (kind == Method::Kind::CONST ? GDEXTENSION_METHOD_FLAG_CONST : 0);
}

// A static method has no instance, so null does not count as one being destroyed, and its call
// goes ahead.
bool is_being_destroyed(const Instance* self) {
    return self && !self->is_attached();
}

/// A call that fails gives the neutral value, and the engine hears nothing but our one error.
void call(void* data, void* instance, const GDExtensionConstVariantPtr* values, GDExtensionInt count,
          GDExtensionVariantPtr result, GDExtensionCallError* error) {
    const Method& method = *static_cast<const Method*>(data);
    Instance* self = static_cast<Instance*>(instance);
    if (is_being_destroyed(self)) {
        error->error = GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL;
        return;
    }
    Variant& out = *static_cast<Variant*>(result);
    const bool done = guarded(method.owner, method.name, [&] {
        const Instance::Call running(self);
        method.call(self, {values, static_cast<size_t>(count)}, out, *error);
    });
    // A method that fails may already have written an error or a result, so both are set afresh.
    // An error that it reports while returning normally is left for the engine.
    if (!done) {
        error->error = GDEXTENSION_CALL_OK;
        out = method.neutral();
    }
}

void ptrcall(void* data, void* instance, const GDExtensionConstTypePtr* values, GDExtensionTypePtr result) {
    const Method& method = *static_cast<const Method*>(data);
    Instance* self = static_cast<Instance*>(instance);
    if (is_being_destroyed(self))
        return;
    const bool done = guarded(method.owner, method.name, [&] {
        const Instance::Call running(self);
        method.ptrcall(self, values, result);
    });
    // This path has no error to fill in, so only the result can show the failure. It is storage of
    // the result's own type, not a Variant, so the Method writes it.
    if (!done)
        method.put_neutral(result);
}

} // namespace

void add_class(const char* name, const char* base, GDExtensionClassCreateInstance2 create,
               GDExtensionClassValidateProperty validate_property,
               GDExtensionClassNotification2 notification) {
    GDExtensionClassCreationInfo5 info{};
    info.is_exposed = true;
    info.create_instance_func = create;
    info.free_instance_func = [](void*, void* self) { static_cast<Instance*>(self)->detach(); };
    info.validate_property_func = validate_property;
    info.notification_func = notification;

    const StringName class_name(name);
    const StringName base_name(base);
    // Listed before the engine hears of it, so that whatever it has registered is also taken out again.
    if (!registry)
        registry = new Registry;
    registry->classes.push_back(name);
    api.classdb_register_extension_class5(api.library, &class_name, &base_name, &info);
}

// Only the Method has to outlive this call; the engine copies the descriptions and names, which
// are locals. Names pair up with argument_types by index, so their counts must match, which
// ArgumentNames checks at compile time.
void add_method(const char* class_name, const char* name, std::unique_ptr<Method> method,
                std::span<const char* const> argument_names) {
    method->owner = class_name;
    method->name = name;
    Descriptions descriptions;
    std::vector<GDExtensionPropertyInfo> arguments;
    std::vector<GDExtensionClassMethodArgumentMetadata> widths;
    for (size_t i = 0; i < argument_names.size(); ++i) {
        arguments.push_back(descriptions.describe(argument_names[i], method->argument_types[i]));
        widths.push_back(method->argument_types[i].width);
    }
    // These point into the Method's own vector, which stays in place when the unique_ptr is moved
    // below. With three arguments and one default, only the third can be left out.
    std::vector<GDExtensionVariantPtr> defaults;
    for (Variant& value : method->defaults)
        defaults.push_back(&value);
    const TypeDescription result_type = method->result_type.value_or(TypeDescription{});
    GDExtensionPropertyInfo result = descriptions.describe("", result_type);

    // Owned before the engine is given it, so that a failure cannot leave it registered but freed.
    Method& owned = *registry->methods.emplace_back(std::move(method));
    StringName method_name(name);
    const GDExtensionClassMethodInfo info{.name = &method_name,
                                          .method_userdata = &owned,
                                          .call_func = call,
                                          .ptrcall_func = ptrcall,
                                          .method_flags = flags_of(owned.kind),
                                          .has_return_value = owned.result_type.has_value(),
                                          .return_value_info = &result,
                                          .return_value_metadata = result_type.width,
                                          .argument_count = static_cast<uint32_t>(arguments.size()),
                                          .arguments_info = arguments.data(),
                                          .arguments_metadata = widths.data(),
                                          .default_argument_count = static_cast<uint32_t>(defaults.size()),
                                          .default_arguments = defaults.data()};
    const StringName owner(class_name);
    api.classdb_register_extension_class_method(api.library, &owner, &info);
}

// The accessors are given by name only, so both must be bound as methods first, as
// ClassBinder::property does.
void add_property(const char* class_name, const PropertyNames& names, const TypeDescription& type,
                  PropertyUsage usage) {
    Descriptions descriptions;
    GDExtensionPropertyInfo info = descriptions.describe(names.name.c_str(), type);
    if (usage == PropertyUsage::HIDDEN)
        info.usage = USAGE_NONE;
    // Registered with the usage of a stored one; validate_property hides it later, when it runs
    // inside the editor.
    if (usage == PropertyUsage::RUN_TIME)
        registry->run_time_properties.emplace(class_name, names.name);
    const StringName owner(class_name);
    const StringName setter(names.setter.c_str());
    const StringName getter(names.getter.c_str());
    api.classdb_register_extension_class_property(api.library, &owner, &info, &setter, &getter);
}

void add_signal(const char* class_name, const char* name, std::span<const char* const> integer_arguments) {
    Descriptions descriptions;
    std::vector<GDExtensionPropertyInfo> arguments;
    for (const char* argument : integer_arguments)
        arguments.push_back(descriptions.describe(argument, {.type = GDEXTENSION_VARIANT_TYPE_INT}));
    const StringName owner(class_name);
    const StringName signal(name);
    api.classdb_register_extension_class_signal(api.library, &owner, &signal, arguments.data(),
                                                std::ssize(arguments));
}

// True when the property was changed. If the check fails, `hidden` is still false and the property
// is reported as it was.
bool validate_property(const char* class_name, GDExtensionPropertyInfo& property) {
    bool hidden = false;
    guarded(class_name, "_validate_property", [&] {
        const StringName& name = *static_cast<const StringName*>(property.name);
        hidden = is_editor_hint() && registry->run_time_properties.contains({class_name, name.utf8()});
    });
    if (hidden)
        property.usage = USAGE_NONE;
    return hidden;
}

void notification(const char* class_name, Instance& self, int32_t what) {
    guarded(class_name, "_notification", [&] {
        if (what == NOTIFICATION_PREDELETE)
            self.postpone_free_while_emitting();
    });
}

void remove_classes() noexcept {
    // Emptying the global first makes a second call do nothing. The Methods live until this local
    // goes, after the last class is out, so none is freed while its class is registered.
    const std::unique_ptr<Registry> registered(std::exchange(registry, nullptr));
    for (; registered && !registered->classes.empty(); registered->classes.pop_back()) {
        const StringName name(registered->classes.back());
        api.classdb_unregister_extension_class(api.library, &name);
    }
}

} // namespace rts::class_db
