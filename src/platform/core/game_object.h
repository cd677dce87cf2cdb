#pragma once
// Scene objects: name, tag, layer, shown flag, parent and children, transform, components.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ef {

class Component;
class World;
struct ClassInfo;
template <class T>
constexpr uint16_t handlersOf();  // component.h

/// Layers with a meaning to the engine.
enum Layer : int { kLayerDefault = 0, kLayerIgnoreRaycast = 2, kLayerUi = 5 };

class GameObject {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    World& world() const { return *world_; }
    ObjectRef ref() const { return ObjectRef(this); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    /// Path from the scene root, names joined by '/'.
    std::string path() const;

    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    /// 0..31; 2 is skipped by ray casts, 5 is the UI.
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    /// The object's own shown flag.
    bool shownSelf() const { return shownSelf_; }
    /// Shown in the hierarchy: it and all its parents are shown (and it is in the scene).
    bool shown() const { return shownInHierarchy_; }
    /// Shows or hides the object; runs enable / disable handlers of the affected components.
    void setShown(bool shown);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    /// Re-parents the object (nullptr: scene root). keepWorld keeps the world position, rotation, scale.
    void setParent(GameObject* parent, bool keepWorld = true);
    /// Makes room for n children in all, so that adding them later allocates nothing.
    void reserveChildren(size_t n) { children_.reserve(n); }
    /// Child by name (direct children only), or nullptr.
    GameObject* child(std::string_view name) const;
    /// Descendant by relative path "A/B/C", or nullptr.
    GameObject* find(std::string_view relPath) const;

    // Transform. Rotation is in degrees about z, counter-clockwise.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p);
    float localRotation() const { return localRot_; }
    void setLocalRotation(float deg);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    /// World position (through all parents).
    Vec3 position() const;
    void setPosition(Vec3 world);
    /// World rotation about z, degrees.
    float rotation() const;
    void setRotation(float worldDeg);
    Quat rotationQuat() const { return Quat::fromZDegrees(rotation()); }
    /// World scale (product of the local scales up the chain).
    Vec3 lossyScale() const;
    /// Local point -> world point, and back.
    Vec2 transformPoint(Vec2 local) const;
    Vec2 inverseTransformPoint(Vec2 world) const;
    /// Bumped whenever this object's world transform may have changed (own or a parent's change).
    uint64_t transformVersion() const { return transformVersion_; }
    /// While watched, each change of the world transform (its own or a parent's) lists the object in
    /// World::movedObjects() once, until that list is cleared.
    void setMoveWatched(bool watched) { moveWatched_ = watched; }

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// First component of type T (or derived), or nullptr.
    template <class T>
    T* get() const {
        if constexpr (std::is_final_v<T>) {
            // Nothing derives from T: comparing the exact type is enough, and much cheaper than a
            // dynamic_cast walking the class hierarchy (the UI looks up several per object a frame).
            // The game is one executable, so each type has one type_info object: the address says it.
            for (auto& c : components_)
                if (exactType<T>(c.get()) == &typeid(T)) return static_cast<T*>(c.get());
        } else {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    /// A component's most derived type (a template, so that Component may still be incomplete here).
    template <class T, class C>
    static const std::type_info* exactType(const C* c) {
        return c->type_;
    }
    /// First component of type T here or in a descendant (shown or not), or nullptr.
    template <class T>
    T* getInChildren() const {
        if (T* t = get<T>()) return t;
        for (auto* c : children_)
            if (T* t = c->getInChildren<T>()) return t;
        return nullptr;
    }
    /// First component whose registered class name is `className`, or nullptr.
    Component* getByClass(std::string_view className) const;
    /// Adds a component of type T; created at once when the object is shown in a running scene.
    template <class T>
    T& add() {
        auto c = std::make_unique<T>();
        T& ref = *c;
        setHandlers(ref, handlersOf<T>());
        attach(std::move(c));
        return ref;
    }
    /// Adds a component by registered class.
    Component& add(const ClassInfo& cls);

    /// A rider is carried by whatever it is parented to, but does not belong to it: when that parent
    /// (or one above it) is removed, the rider is detached first, keeping its world position, and
    /// stays in the scene. Characters riding a platform set it.
    bool rider() const { return rider_; }
    void setRider(bool rider) { rider_ = rider; }
    /// The handlers any of its components has (Handles bits).
    uint16_t handlers() const { return handlers_; }
    /// Counts the times any object gained a handler, so answers derived from handlers() can be kept.
    static uint32_t handlerGeneration() { return handlerGeneration_; }

    /// Removal is pending (takes effect at the end of the frame).
    bool removing() const { return removing_; }
    /// Kept across scene loads.
    bool keptAlive() const { return keepAlive_; }
    /// Creation order: a counter unique within the process.
    uint64_t serial() const { return serial_; }
    /// A template object is never part of the running scene: no creation, no ticks, no physics.
    bool isTemplate() const { return template_; }

  private:
    friend class World;
    friend class Component;
    friend class ObjectRef;
    explicit GameObject(World& world, std::string name, bool isTemplate);
    void attach(std::unique_ptr<Component> c);
    static void setHandlers(Component& c, uint16_t handlers);
    void markTransformDirty();
    void updateWorldMatrix() const;
    void refreshShown(bool parentShown);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool shownSelf_ = true;
    bool shownInHierarchy_ = false;
    bool removing_ = false;
    bool keepAlive_ = false;
    bool template_ = false;
    bool destroyed_ = false;
    bool moveWatched_ = false;
    bool listedMoved_ = false;
    bool rider_ = false;
    uint16_t handlers_ = 0;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vec3 localPos_{};
    float localRot_ = 0;
    Vec3 localScale_{1, 1, 1};
    // Cached world affine transform: x' = a*x + b*y + tx, y' = c*x + d*y + ty.
    mutable bool worldDirty_ = true;
    mutable float wa_ = 1, wb_ = 0, wc_ = 0, wd_ = 1, wtx_ = 0, wty_ = 0, wz_ = 0, wrot_ = 0;
    mutable Vec3 wscale_{1, 1, 1};
    uint64_t transformVersion_ = 1;

    static inline uint32_t handlerGeneration_ = 1;
    uint64_t serial_ = 0;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace ef
