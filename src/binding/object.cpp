/*
 * Implements handles to engine objects and ties the lifetimes of a native object and its engine
 * half together. An Object is built from a Variant and looks the object up by id before touching
 * it. An Instance counts its holders: one for the engine's half from attach to detach, and one for
 * each running call; the last to let go deletes it. Freeing during a signal is put off and carried
 * out when the outermost emission ends.
 */
#include "binding/object.h"

namespace rts {

using engine::api;

namespace {

Variant call_with_variants(GDExtensionMethodBindPtr method, GDExtensionObjectPtr self,
                           std::span<const GDExtensionConstVariantPtr> arguments) {
    if (!self)
        return {};
    // The engine constructs the answer straight into the new Variant's memory. The call's error is
    // dropped, so a failed call just gives Nil.
    return {InPlace{}, [&](void* result) {
                GDExtensionCallError ignored{};
                api.object_method_bind_call(method, self, arguments.data(), std::ssize(arguments), result,
                                            &ignored);
            }};
}

Variant call_with_name(GDExtensionMethodBindPtr method, GDExtensionObjectPtr self, const Variant& name) {
    const GDExtensionConstVariantPtr argument = &name;
    return call_with_variants(method, self, {&argument, 1});
}

// The engine's construct function leaves this notification to its caller, so whoever constructs an
// object must see that it is sent.
void post_initialize(GDExtensionObjectPtr object) {
    constexpr int64_t NOTIFICATION_POSTINITIALIZE = 0;
    engine::call_method(api.Object_notification, object, nullptr, NOTIFICATION_POSTINITIALIZE, false);
}

} // namespace

Object::Object(const Variant& value) {
    if (value.type() != GDEXTENSION_VARIANT_TYPE_OBJECT)
        return;
    // The id is read from the Variant itself, so this works even if the object has been freed. The
    // lookup that follows then gives null, and the handle stays empty.
    _known.id = api.variant_get_object_instance_id(&value);
    _known.pointer = api.object_get_instance_from_id(_known.id);
    if (!_known.pointer)
        return;
    _handle = value;
    // Without callbacks the engine only looks for an existing binding and makes none, so an object
    // that is not one of ours gives null here.
    _known.instance =
        static_cast<Instance*>(api.object_get_instance_binding(_known.pointer, api.library, nullptr));
    // Comes last because is_class calls pointer(), which needs the id and pointer set. Until
    // `counted` is true, pointer() goes through the id.
    _known.counted = is_class("RefCounted");
}

Object Object::from_pointer(GDExtensionObjectPtr pointer) {
    // The conversion takes the address of the object pointer, not the pointer itself.
    return Object(Variant(InPlace{}, [&pointer](void* handle) {
        api.types[GDEXTENSION_VARIANT_TYPE_OBJECT].to_variant(handle, &pointer);
    }));
}

Object Object::create(const char* class_name) {
    const StringName name(class_name);
    const GDExtensionObjectPtr object = api.classdb_construct_object2(&name);
    post_initialize(object);
    return from_pointer(object);
}

bool Object::is_class(const char* class_name) const {
    return call_with_name(api.Object_is_class, pointer(), class_name).to<bool>();
}

Variant Object::get(const char* property) const {
    const Object self = *this; // A script getter may overwrite this very handle.
    return call_with_name(api.Object_get, self.pointer(), StringName(property));
}

GDExtensionObjectPtr Instance::attach(const char* class_name, const char* base_class, bool notify) {
    static constexpr GDExtensionInstanceBindingCallbacks NO_CALLBACKS{};
    const StringName name(class_name);
    const StringName base(base_class);
    _owner = api.classdb_construct_object2(&base);
    // This hold belongs to the engine's half and is given up in detach. Taking it before any
    // notification keeps a call that ends early from deleting the instance.
    ++_holds;
    api.object_set_instance(_owner, &name, this);
    // The Object constructor finds the native half through this binding, so it must be stored
    // under the same key, api.library, and before script code can run.
    api.object_set_instance_binding(_owner, api.library, this, &NO_CALLBACKS);
    if (notify)
        post_initialize(_owner);
    return _owner;
}

void Instance::detach() {
    // Cleared before the release, so is_attached is already false if the destructor runs now.
    _owner = nullptr;
    _release();
}

void Instance::postpone_free_while_emitting() {
    _free_postponed = _emissions > 0;
    if (_free_postponed)
        engine::call_method(api.Object_cancel_free, _owner, nullptr);
}

void Instance::_release() {
    // The instance may be gone after this line, so callers must not touch members once they have
    // released.
    if (--_holds == 0)
        delete this;
}

void Instance::_emit_signal(std::span<const GDExtensionConstVariantPtr> name_and_arguments) {
    // Counts nesting, as a handler may emit again. If the object is freed in an inner emission,
    // the count drops from 2 to 1 and nothing happens; the outer one brings it to 0 and destroys
    // the object.
    ++_emissions;
    call_with_variants(api.Object_emit_signal, _owner, name_and_arguments);
    // The flag is cleared before destruction starts. With no emission left,
    // postpone_free_while_emitting then lets the free go ahead. Destroying the owner can end this
    // instance too, so it is the last step.
    if (--_emissions == 0 && std::exchange(_free_postponed, false))
        api.object_destroy(_owner);
}

} // namespace rts
