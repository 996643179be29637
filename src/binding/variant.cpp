#include "binding/variant.h"

#include "binding/string.h"

namespace rts {

Variant::Variant(const char* text) : Variant(String(text)) {}

Variant Variant::_call(const char* method, std::span<const GDExtensionConstVariantPtr> arguments) const {
    // The callee may overwrite this very Variant; the copy keeps it alive until it returns.
    Variant self = *this;
    const StringName name(method);
    return {InPlace{}, [&](void* result) {
                GDExtensionCallError ignored{};
                engine::api.variant_call(&self, &name, arguments.data(), std::ssize(arguments), result,
                                         &ignored);
            }};
}

} // namespace rts
