#pragma once

#include "binding/string.h"

#include <atomic>
#include <new>

namespace rts {

class Instance;

/// A handle to an engine object that cannot dangle. It counts as a reference to an object that is
/// reference counted; any other it knows by instance id, and it turns null when that one is freed.
class Object {
public:
    /// What scripts are told the handle holds. Left empty, it also keeps the script compiler from
    /// passing such an argument as a bare pointer, which could be that of a freed object.
    static constexpr const char* CLASS_NAME = "";

    Object() = default;
    Object(const Object&) = default;

    /// Lets go of the old object last, since that can run its script, which must find the handle whole.
    Object& operator=(Object other) {
        _handle.swap(other._handle);
        std::swap(_known, other._known);
        return *this;
    }

    /// Null unless the value is a living object.
    explicit Object(const Variant& value);

    static Object from_pointer(GDExtensionObjectPtr pointer);

    /// A new object of an engine class.
    static Object create(const char* class_name);

    GDExtensionObjectPtr pointer() const {
        return _known.counted || !_known.pointer ? _known.pointer
                                                 : engine::api.object_get_instance_from_id(_known.id);
    }
    explicit operator bool() const { return pointer() != nullptr; }
    bool is_counted() const { return _known.counted; }
    Variant variant() const { return *this ? _handle : Variant(); }

    bool is_class(const char* class_name) const;

    /// This object when it is of the class or of one derived from it, else null.
    Object only_if(const char* class_name) const { return is_class(class_name) ? *this : Object(); }

    // Both may run script code. For a null handle or an unknown name, `get` gives Nil and `call` no value.
    Variant get(const char* property) const;
    std::optional<Variant> call(const char* method, const auto&... args) const {
        return variant().call(method, args...);
    }

protected:
    /// The native half of an object of one of our classes, else null.
    Instance* _instance() const { return pointer() ? _known.instance : nullptr; }

private:
    struct Identity {
        GDExtensionObjectPtr pointer = nullptr;
        GDObjectInstanceID id = 0;
        Instance* instance = nullptr;
        bool counted = false;
    };

    Variant _handle;
    Identity _known;
};

/// The native half of an object of one of our classes. A class names itself and its engine base in
/// CLASS_NAME and BASE_CLASS, and declares its script interface in _bind_methods.
class Instance {
public:
    Instance() = default;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    virtual ~Instance() = default;

    /// In the engine's memory. Like any other allocation, one that fails throws.
    static void* operator new(size_t size) {
        if (void* memory = engine::api.mem_alloc2(size, false))
            return memory;
        throw std::bad_alloc();
    }
    static void operator delete(void* memory) { engine::api.mem_free2(memory, false); }

    /// Makes the engine's half for a new native one.
    GDExtensionObjectPtr attach(const char* class_name, const char* base_class, bool notify);

    /// The engine's half is gone. Script code can bring that about from inside one of our methods, so
    /// the native half stays until the last running call has returned.
    void detach();

    /// False from then on. Script code that runs while the members are being destroyed can still find
    /// the object, and must be turned away.
    bool is_attached() const { return _owner != nullptr; }

    /// The engine is about to free its half. It goes on writing to an object that a signal is being
    /// emitted from, so such a one is freed only when the last handler has returned.
    void postpone_free_while_emitting();

    /// Marks a running call. A static method has no instance to mark.
    class Call {
    public:
        explicit Call(Instance* instance) : _instance(instance) {
            if (_instance)
                ++_instance->_holds;
        }
        Call(const Call&) = delete;
        ~Call() {
            if (_instance)
                _instance->_release();
        }

    private:
        Instance* _instance;
    };

protected:
    /// Handlers run before this returns.
    template <typename... Args>
    void emit_signal(const char* signal, const Args&... args) {
        const std::array<Variant, 1 + sizeof...(Args)> values{StringName(signal), args...};
        _emit_signal(Variant::addresses_of(values));
    }

private:
    void _emit_signal(std::span<const GDExtensionConstVariantPtr> name_and_arguments);
    void _release();

    GDExtensionObjectPtr _owner = nullptr;
    std::atomic<int32_t> _holds = 0; // The engine's half, and each running call on any thread.
    int32_t _emissions = 0;
    bool _free_postponed = false;
};

/// A handle to an object of our class T; null when given anything else.
template <typename T>
class Ref : public Object {
public:
    static constexpr const char* CLASS_NAME = T::CLASS_NAME;

    Ref() = default;
    explicit Ref(const Object& object) : Object(object.only_if(CLASS_NAME)) {}
    explicit Ref(const Variant& value) : Ref(Object(value)) {}

    static Ref create() { return Ref(from_pointer((new T)->attach(T::CLASS_NAME, T::BASE_CLASS, true))); }

    T* get() const {
        Instance* instance = _instance();
        return instance && instance->is_attached() ? static_cast<T*>(instance) : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
};

} // namespace rts
