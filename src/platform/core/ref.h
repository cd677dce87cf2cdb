#pragma once
// Handles to scene objects and components that read as empty once the object is removed.

#include <cstdint>
#include <type_traits>

namespace ef {

class GameObject;
class Component;

namespace detail {
/// Process-wide table of live objects. A slot is reused only with a new generation,
/// so a stale handle never resolves to a different object.
struct ObjectSlots {
    static void acquire(GameObject* obj, uint32_t& slot, uint32_t& generation);
    static void release(uint32_t slot);
    static GameObject* lookup(uint32_t slot, uint32_t generation);
};
}  // namespace detail

/// Handle to a scene object. Empty means no object, or one since removed.
class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(const GameObject* obj);
    ObjectRef(const GameObject& obj) : ObjectRef(&obj) {}

    /// The object, or nullptr when empty or removed.
    GameObject* get() const { return slot_ ? detail::ObjectSlots::lookup(slot_, generation_) : nullptr; }
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return get() == o.get(); }
    bool operator==(const GameObject* o) const { return get() == o; }
    void reset() { slot_ = generation_ = 0; }

  private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

/// Handle to a component of type T. Components live as long as their object, so the handle is
/// empty exactly when its object is.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* c);
    Ref(T& c) : Ref(&c) {}

    T* get() const { return owner_.get() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    void reset() {
        owner_.reset();
        ptr_ = nullptr;
    }
    /// The object owning the component (empty when the handle is).
    ObjectRef owner() const { return get() ? owner_ : ObjectRef(); }

  private:
    ObjectRef owner_;
    T* ptr_ = nullptr;
};

}  // namespace ef
