#pragma once
// Every scene object and component is an Object with a generational id. A Ref<T> holds the id
// and reads as empty once its target has been destroyed, so nothing dangles.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/TypeName.h"

namespace Engine {

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is the null id
    bool isNull() const { return generation == 0; }
    bool operator==(const ObjectId&) const = default;
};

class Object;

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;  // moves on when the slot's object is destroyed
};
// The object table as IsAlive reads it, inline (every Ref use and every event entry asks).
// Object.cpp owns the table and updates both whenever it grows; main thread only.
inline const ObjectSlot* objectSlots = nullptr;
inline size_t objectSlotCount = 0;
}  // namespace detail

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }
    // True while the object exists; false from the moment it is destroyed.
    static bool IsAlive(ObjectId id);
    // The live object with this id, or nullptr.
    static Object* Resolve(ObjectId id);
    // Number of live objects, for leak checks and statistics.
    static size_t LiveCount();

protected:
    Object();

private:
    ObjectId id_;
};

inline bool Object::IsAlive(ObjectId id) {
    return id.index < detail::objectSlotCount && detail::objectSlots[id.index].generation == id.generation &&
           detail::objectSlots[id.index].object != nullptr;
}

// Thrown when code uses an empty reference; the frame loop logs it and carries on.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowMissingReference(std::string_view typeName);

// A weak reference to an Object of type T. Checked on every use.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? target->Id() : ObjectId{}), ptr_(target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return !id_.isNull() && Object::IsAlive(id_) ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &operator*(); }
    T& operator*() const {
        T* p = Get();
        if (!p) ThrowMissingReference(RawTypeName<T>());
        return *p;
    }
    ObjectId Id() const { return id_; }
    // True when the reference was set to an object that has since been destroyed.
    bool isDangling() const { return !id_.isNull() && !Object::IsAlive(id_); }
    void Reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    ObjectId id_;
    T* ptr_ = nullptr;
};

}  // namespace Engine
