#include "binding/variant.h"

#include "binding/string.h"

namespace rts {

Variant::Variant(const char* text) : Variant(String(text)) {}

std::optional<Variant> Variant::_call(const char* method,
                                      std::span<const GDExtensionConstVariantPtr> arguments) const {
    // The callee may overwrite this very Variant; the copy keeps it alive until it returns.
    Variant self = *this;
    const StringName name(method);
    GDExtensionCallError error{};
    const Variant result(InPlace{}, [&](void* storage) {
        engine::api.variant_call(&self, &name, arguments.data(), std::ssize(arguments), storage, &error);
    });
    return error.error == GDEXTENSION_CALL_OK ? std::optional(result) : std::nullopt;
}

Callback::Callback(const Callable& callable)
    : _callable(callable), _object(_callable.call("get_object_id").value_or(0).to<int64_t>()) {}

} // namespace rts
