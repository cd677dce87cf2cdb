/*
 * Maintains the object tree: parents and children, visibility, transforms, attached components and
 * the slot table behind ObjectRef. Setters change local values and mark the subtree dirty; world
 * values are worked out on the next read, parents first. Changes to tags, visibility and
 * components are passed on to the World, except for templates, which only record them. The slot
 * table and the serial counter are shared by all objects and take no lock, so create and destroy
 * objects on one thread at a time.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace ef {

namespace detail {
namespace {
// `objects` and `generations` are parallel and indexed by slot. A slot's generation is odd while
// it is in use and even while it is free. Slot 0 stays null, so looking it up yields nothing.
struct SlotTable {
    std::vector<GameObject*> objects{nullptr};  // slot 0 is never used
    std::vector<uint32_t> generations{0};
    std::vector<uint32_t> freeSlots;
};
SlotTable& table() {
    static SlotTable t;
    return t;
}
}  // namespace

void ObjectSlots::acquire(GameObject* obj, uint32_t& slot, uint32_t& generation) {
    auto& t = table();
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.objects.size());
        t.objects.push_back(nullptr);
        t.generations.push_back(0);
    }
    // A new slot starts at 1; release makes it 2 and the next owner gets 3, so a handle from the
    // first owner no longer matches.
    generation = ++t.generations[slot];
    t.objects[slot] = obj;
}

void ObjectSlots::release(uint32_t slot) {
    auto& t = table();
    t.objects[slot] = nullptr;
    ++t.generations[slot];
    t.freeSlots.push_back(slot);
}

// The slot is used as an index unchecked, so it must be 0 or come from acquire.
GameObject* ObjectSlots::lookup(uint32_t slot, uint32_t generation) {
    auto& t = table();
    return t.generations[slot] == generation ? t.objects[slot] : nullptr;
}
}  // namespace detail

// A null object leaves the reference at its defaults.
ObjectRef::ObjectRef(const GameObject* obj) {
    if (obj && obj->generation_) {
        slot_ = obj->slot_;
        generation_ = obj->generation_;
    }
}

namespace {
uint64_t nextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

void rotationCosSin(float deg, float& c, float& s) {
    Vec2 r = rotateDegrees({1, 0}, deg);
    c = r.x;
    s = r.y;
}
}  // namespace

GameObject::GameObject(World& world, std::string name, bool isTemplate)
    : world_(&world), name_(std::move(name)), template_(isTemplate), serial_(nextSerial()) {
    detail::ObjectSlots::acquire(this, slot_, generation_);
}

GameObject::~GameObject() {
    if (generation_) detail::ObjectSlots::release(slot_);
}

// Builds the path from the root down; a root's path is its bare name, without a leading slash.
std::string GameObject::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    // The world is given the old tag, and by then the object already carries the new one.
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    if (!template_) world_->tagChanged(*this, old);
}

void GameObject::setShown(bool shown) {
    if (shown == shownSelf_) return;
    shownSelf_ = shown;
    if (template_) return;
    // The whole subtree's flags are brought up to date before the world is told.
    refreshShown(parent_ ? parent_->shownInHierarchy_ : true);
    world_->refreshActivation(*this);
}

// One hidden ancestor hides everything below it, while each object's own shownSelf_ stays as set
// and counts again once the ancestor is shown.
void GameObject::refreshShown(bool parentShown) {
    shownInHierarchy_ = parentShown && shownSelf_ && !template_ && !destroyed_;
    for (auto* c : children_) c->refreshShown(shownInHierarchy_);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // World values must be taken before parent_ changes, because they are computed through the
    // parent chain.
    Vec3 wp = position();
    float wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // Divides out the new parent's scale: world scale 2 under a parent of 4 becomes local 0.5.
        // On an axis where the parent's scale is 0, the world value is kept to avoid dividing by
        // zero.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
        localRot_ = wr - (parent_ ? parent_->rotation() : 0.0f);
        markTransformDirty();
        // Goes last, as it converts the saved point through the new parent.
        setPosition(wp);
    } else {
        markTransformDirty();
    }
    if (!template_) {
        // Reparenting between two shown parents changes nothing for activation, so the world is
        // told only when visibility flips.
        bool before = shownInHierarchy_;
        refreshShown(parent_ ? parent_->shownInHierarchy_ : true);
        if (before != shownInHierarchy_) world_->refreshActivation(*this);
    }
}

GameObject* GameObject::child(std::string_view name) const {
    for (auto* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Walks the path from this object, whose own name is not part of it: "../Door" is a sibling called
// Door. An empty path returns the object itself, and a missing step, or ".." above a root, returns
// null.
GameObject* GameObject::find(std::string_view relPath) const {
    const GameObject* cur = this;
    while (!relPath.empty() && cur) {
        size_t slash = relPath.find('/');
        std::string_view part = relPath.substr(0, slash);
        if (part == ".") {
        } else if (part == "..") {
            cur = cur->parent_;
        } else {
            cur = cur->child(part);
        }
        if (slash == std::string_view::npos) break;
        relPath.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

void GameObject::setLocalPosition(Vec3 p) {
    localPos_ = p;
    markTransformDirty();
}

void GameObject::setLocalRotation(float deg) {
    localRot_ = deg;
    markTransformDirty();
}

void GameObject::setLocalScale(Vec3 s) {
    localScale_ = s;
    markTransformDirty();
}

void GameObject::markTransformDirty() {
    worldDirty_ = true;
    ++transformVersion_;
    // The flag keeps an object from entering the list twice, however often it moves before the
    // flag is cleared.
    if (moveWatched_ && !listedMoved_) {
        listedMoved_ = true;
        world_->movedObjects_.push_back(this);
    }
    // Children's world values depend on this object. The walk goes on even below objects already
    // dirty, so that their versions rise with each change.
    for (auto* c : children_) c->markTransformDirty();
}

void GameObject::updateWorldMatrix() const {
    if (!worldDirty_) return;
    float c, s;
    rotationCosSin(localRot_, c, s);
    // Local rotation times scale, as rows (la, lb) and (lc, ld). At 90 degrees with scale (2, 3)
    // they are (0, -3) and (2, 0), so the point (1, 0) lands on (0, 2).
    float la = c * localScale_.x, lb = -s * localScale_.y, lc = s * localScale_.x, ld = c * localScale_.y;
    if (!parent_) {
        wa_ = la, wb_ = lb, wc_ = lc, wd_ = ld;
        wtx_ = localPos_.x, wty_ = localPos_.y, wz_ = localPos_.z;
        wrot_ = localRot_;
        wscale_ = localScale_;
    } else {
        // The parent's cached matrix must be current before it is multiplied in.
        parent_->updateWorldMatrix();
        const GameObject& p = *parent_;
        wa_ = p.wa_ * la + p.wb_ * lc;
        wb_ = p.wa_ * lb + p.wb_ * ld;
        wc_ = p.wc_ * la + p.wd_ * lc;
        wd_ = p.wc_ * lb + p.wd_ * ld;
        if (p.wa_ == 1 && p.wb_ == 0 && p.wc_ == 0 && p.wd_ == 1) {
            // Common case, kept exact: a parent that only translates.
            wtx_ = localPos_.x + p.wtx_;
            wty_ = localPos_.y + p.wty_;
        } else {
            wtx_ = p.wa_ * localPos_.x + p.wb_ * localPos_.y + p.wtx_;
            wty_ = p.wc_ * localPos_.x + p.wd_ * localPos_.y + p.wty_;
        }
        // z is only added up; parent rotation and scale do not affect it.
        wz_ = p.wz_ + localPos_.z;
        wrot_ = p.wrot_ + localRot_;
        wscale_ = {p.wscale_.x * localScale_.x, p.wscale_.y * localScale_.y, p.wscale_.z * localScale_.z};
    }
    worldDirty_ = false;
}

Vec3 GameObject::position() const {
    updateWorldMatrix();
    return {wtx_, wty_, wz_};
}

void GameObject::setPosition(Vec3 world) {
    if (!parent_) {
        setLocalPosition(world);
        return;
    }
    parent_->updateWorldMatrix();
    const GameObject& p = *parent_;
    Vec2 local = p.inverseTransformPoint(world.xy());
    setLocalPosition({local.x, local.y, world.z - p.wz_});
}

float GameObject::rotation() const {
    updateWorldMatrix();
    return wrot_;
}

void GameObject::setRotation(float worldDeg) {
    setLocalRotation(worldDeg - (parent_ ? parent_->rotation() : 0.0f));
}

// The product of the local scales up the chain, with rotation ignored: 2 under a parent of 3 gives
// 6.
Vec3 GameObject::lossyScale() const {
    updateWorldMatrix();
    return wscale_;
}

Vec2 GameObject::transformPoint(Vec2 l) const {
    updateWorldMatrix();
    return {wa_ * l.x + wb_ * l.y + wtx_, wc_ * l.x + wd_ * l.y + wty_};
}

Vec2 GameObject::inverseTransformPoint(Vec2 w) const {
    updateWorldMatrix();
    float x = w.x - wtx_, y = w.y - wty_;
    if (wa_ == 1 && wb_ == 0 && wc_ == 0 && wd_ == 1) return {x, y};
    float det = wa_ * wd_ - wb_ * wc_;
    // A matrix flattened by a zero scale has no inverse, so only the translation is undone.
    // Otherwise, with scale 2 at (10, 0), the world point (14, 6) becomes (2, 3).
    if (det == 0) return {x, y};
    return {(wd_ * x - wb_ * y) / det, (-wc_ * x + wa_ * y) / det};
}

// Returns the first match in the order of attaching; components without class info are skipped.
Component* GameObject::getByClass(std::string_view className) const {
    for (auto& c : components_)
        if (c->class_ && c->class_->name == className) return c.get();
    return nullptr;
}

Component& GameObject::add(const ClassInfo& cls) {
    auto c = cls.make();
    Component& ref = *c;
    attach(std::move(c));
    return ref;
}

void GameObject::setHandlers(Component& c, uint16_t handlers) {
    c.handlers_ = handlers;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component& ref = *c;
    c->type_ = &typeid(ref);
    // typeid on the reference yields the concrete class, not Component. Class info that is already
    // set is kept.
    if (!c->class_) c->class_ = Registry::instance().find(std::type_index(typeid(ref)));
    if (c->class_) c->handlers_ = c->class_->handlers;
    // The generation rises only when the component brings a handler bit the object did not have:
    // mask 1 joined by 3 raises it, 3 joined by 1 does not.
    if ((handlers_ | c->handlers_) != handlers_) ++handlerGeneration_;
    handlers_ |= c->handlers_;
    // Stored before the world is called, so the object already owns the component; `ref` stays
    // valid because only the owning pointer moves.
    components_.push_back(std::move(c));
    if (!template_) {
        world_->registerComponent(ref);
        world_->refreshActivation(*this);
    }
}

}  // namespace ef
