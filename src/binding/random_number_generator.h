#pragma once

#include "binding/object.h"

namespace rts {

/// A handle to one of the engine's generators. Only a handle that is not null may be drawn from.
class RandomNumberGenerator : public Object {
public:
    static constexpr const char* CLASS_NAME = "RandomNumberGenerator";

    explicit RandomNumberGenerator(const Object& object) : Object(object.only_if(CLASS_NAME)) {}

    static RandomNumberGenerator create() { return RandomNumberGenerator(Object::create(CLASS_NAME)); }

    double randf() { return _ask<double>(engine::api.RandomNumberGenerator_randf); }
    double randf_range(double from, double to) {
        return _ask<double>(engine::api.RandomNumberGenerator_randf_range, from, to);
    }

    // Seed and state are unsigned; they travel bit for bit in the scripts' signed integer.
    int64_t get_seed() const { return _ask<int64_t>(engine::api.RandomNumberGenerator_get_seed); }
    int64_t get_state() const { return _ask<int64_t>(engine::api.RandomNumberGenerator_get_state); }
    void set_seed(int64_t seed) { _tell(engine::api.RandomNumberGenerator_set_seed, seed); }
    void set_state(int64_t state) { _tell(engine::api.RandomNumberGenerator_set_state, state); }

private:
    template <typename Result>
    Result _ask(GDExtensionMethodBindPtr method, const auto&... args) const {
        Result result{};
        engine::call_method(method, pointer(), &result, args...);
        return result;
    }

    void _tell(GDExtensionMethodBindPtr method, int64_t value) {
        engine::call_method(method, pointer(), nullptr, value);
    }
};

} // namespace rts
