/*
 * Implements the untyped call path, where a script's Variants arrive unchecked. Method::call
 * checks the number of arguments, fills in defaults, tests each value against its declared type,
 * and only then lets the typed subclass convert them and run the function. A mismatch is described
 * in `error`, and `result` is left untouched.
 */
#include "binding/method.h"

namespace rts {

namespace {

bool accepts(const TypeDescription& expected, const Variant& value) {
    if (expected.type == GDEXTENSION_VARIANT_TYPE_NIL)
        return true;
    // Strict conversion still lets some types stand in for others, such as an int for a float.
    if (!engine::api.variant_can_convert_strict(value.type(), expected.type))
        return false;
    if (expected.type == GDEXTENSION_VARIANT_TYPE_RID)
        return !value.is_freed_object(); // An object becomes a RID by being asked for one.
    if (*expected.class_name == '\0')
        return true;
    const Object object(value);
    // Null is accepted for a parameter of any class, so the bound function must be ready for it.
    return !object || object.is_class(expected.class_name);
}

} // namespace

void Method::call(Instance* self, std::span<const GDExtensionConstVariantPtr> given, Variant& result,
                  GDExtensionCallError& error) const {
    const size_t count = argument_types.size();
    // With four parameters and two defaults, two are required. If three are given, the fourth
    // comes from defaults[3 - 2], the last default.
    const size_t required = count - defaults.size();
    if (given.size() > count) {
        error = {GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS, 0, static_cast<int32_t>(count)};
        return;
    }
    if (given.size() < required) {
        error = {GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS, 0, static_cast<int32_t>(required)};
        return;
    }

    // Holds addresses only. The values stay with the caller or in `defaults` until _invoke copies
    // them.
    std::array<const Variant*, MAX_ARGUMENTS> values{};
    for (size_t i = 0; i < count; ++i) {
        values[i] = i < given.size() ? static_cast<const Variant*>(given[i]) : &defaults[i - required];
        if (!accepts(argument_types[i], *values[i])) {
            error = {GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT, static_cast<int32_t>(i),
                     argument_types[i].type};
            return;
        }
    }
    error.error = GDEXTENSION_CALL_OK;
    result = _invoke(self, values.data());
}

} // namespace rts
