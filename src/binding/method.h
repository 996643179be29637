#pragma once

#include "binding/marshal.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rts {

/// A native function as scripts call it.
class Method {
public:
    static constexpr size_t MAX_ARGUMENTS = 10;

    enum class Kind { NORMAL, CONST, STATIC };

    virtual ~Method() = default;

    /// An untyped call: checks the count and the types, fills in defaults, and runs the function.
    void call(Instance* self, std::span<const GDExtensionConstVariantPtr> given, Variant& result,
              GDExtensionCallError& error) const;

    /// A typed call, which the script compiler has checked.
    virtual void ptrcall(Instance* self, const GDExtensionConstTypePtr* values, void* result) const = 0;

    /// What a call that failed gives back, on either path: the "none" that its binding names, else a default
    /// value of the result type, made for that call.
    virtual Variant neutral() const = 0;
    virtual void put_neutral(void* result) const = 0;

    const char* owner = ""; // The class, and then the method's name, as errors give them.
    std::string name;
    Kind kind = Kind::NORMAL;
    std::vector<TypeDescription> argument_types;
    std::optional<TypeDescription> result_type;
    std::vector<Variant> defaults; // For the last arguments.

private:
    virtual Variant _invoke(Instance* self, const Variant* const* values) const = 0;
};

/// Both call paths hand the function copies of its arguments, so script code that runs in mid-call
/// cannot resize or release them under it.
template <typename Result, typename... Args>
class TypedMethod final : public Method {
    static_assert(sizeof...(Args) <= MAX_ARGUMENTS);
    using Indices = std::index_sequence_for<Args...>;

public:
    using Function = std::function<Result(Instance*, const Args&...)>;
    using Failure = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;

    explicit TypedMethod(Function function) : _function(std::move(function)) {
        argument_types = {Marshal<Args>::DESCRIPTION...};
        if constexpr (!std::is_void_v<Result>)
            result_type = Marshal<Result>::DESCRIPTION;
    }

    /// Gives this, rather than a default value of the result type, when a call fails: -1 for an id.
    void on_failure(Failure value) requires(!std::is_void_v<Result>) { _failure = std::move(value); }

    void ptrcall(Instance* self, const GDExtensionConstTypePtr* values, void* result) const override {
        const auto run = [&]<size_t... I>(std::index_sequence<I...>) {
            return _function(self, Marshal<Args>::from_wire(values[I])...);
        };
        if constexpr (std::is_void_v<Result>)
            run(Indices{});
        else
            Marshal<Result>::to_wire(run(Indices{}), result);
    }

    Variant neutral() const override {
        if constexpr (std::is_void_v<Result>)
            return {};
        else
            return Marshal<Result>::to_variant(_failed());
    }

    void put_neutral(void* result) const override {
        if constexpr (!std::is_void_v<Result>)
            Marshal<Result>::to_wire(_failed(), result);
    }

private:
    Variant _invoke(Instance* self, const Variant* const* values) const override {
        const auto run = [&]<size_t... I>(std::index_sequence<I...>) {
            return _function(self, Marshal<Args>::from_variant(*values[I])...);
        };
        if constexpr (std::is_void_v<Result>) {
            run(Indices{});
            return {};
        } else {
            return Marshal<Result>::to_variant(run(Indices{}));
        }
    }

    /// A default value is made anew for each failure, so that an Array which one caller fills is not the
    /// next caller's answer.
    Result _failed() const { return _failure ? *_failure : Marshal<Result>::neutral(); }

    Function _function;
    std::optional<Failure> _failure;
};

} // namespace rts
