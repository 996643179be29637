/*
 * Builds the engine's two text values in place from C strings and reads them back as UTF-8; a
 * StringName is first converted to a String through a Variant.
 */
#pragma once

#include "binding/variant.h"

#include <string>

namespace rts {

class String : public Builtin<GDEXTENSION_VARIANT_TYPE_STRING, 8> {
public:
    using Builtin::Builtin;
    String() = default;
    String(const char* utf8)
        : Builtin(InPlace{}, [utf8](void* self) { engine::api.string_new_with_utf8_chars(self, utf8); }) {}

    std::string utf8() const {
        // Called without a buffer, the engine only reports the length, so the second call fills a
        // string of just that size.
        std::string text(engine::api.string_to_utf8_chars(this, nullptr, 0), '\0');
        engine::api.string_to_utf8_chars(this, text.data(), std::ssize(text));
        return text;
    }
};

class StringName : public Builtin<GDEXTENSION_VARIANT_TYPE_STRING_NAME, 8> {
public:
    using Builtin::Builtin;
    StringName() = default;
    StringName(const char* ascii)
        : Builtin(InPlace{}, [ascii](void* self) {
              engine::api.string_name_new_with_latin1_chars(self, ascii, false);
          }) {}

    std::string utf8() const { return Variant(*this).to<String>().utf8(); }
};

} // namespace rts
