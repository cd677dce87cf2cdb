/*
 * Owns the game's objects and subsystems and drives them through each frame. Objects and
 * components are kept in creation-based order, and the tick lists follow it. A component is
 * created and enabled by refreshActivation, waits in starting_ for its first tick, and only then
 * joins the physics, frame and after-frame lists. Removal takes two steps: remove marks an object,
 * and destroyMarked later runs the disable handlers, takes the object out of every list and frees
 * it. Scene changes wait for the end of the frame, when no tick list is being walked.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <cstdio>

#include "platform/ads/ads.h"
#include "platform/media/animation.h"
#include "platform/scene/asset_cache.h"
#include "platform/media/audio.h"
#include "platform/ui/input.h"
#include "platform/physics/physics.h"
#include "platform/core/registry.h"
#include "platform/media/renderer.h"
#include "platform/scene/scenes.h"
#include "platform/core/scheduler.h"
#include "platform/core/services.h"
#include "platform/scene/settings.h"
#include "platform/ui/actions.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/ui.h"

namespace ef {

// Builds the subsystems in a fixed order: the log's echo is set first, and the settings file is
// read before the services and scenes are made. A failure does not stop construction; it is kept
// as the fatal error for the caller to look at.
World::World(WorldOptions options) : options_(std::move(options)) {
    log_.setEcho(options_.logEcho);
    scheduler_ = std::make_unique<Scheduler>(time_);
    physics_ = std::make_unique<Physics>(*this);
    input_ = std::make_unique<Input>();
    ui_ = std::make_unique<Ui>(*this);
    animation_ = std::make_unique<AnimationSystem>(*this);
    audio_ = std::make_unique<Audio>(*this);
    settings_ = std::make_unique<Settings>();
    if (!options_.settingsPath.empty()) settings_->open(options_.settingsPath, &log_);
    services_ = std::make_unique<Services>(*this, options_.seed);
    scenes_ = std::make_unique<Scenes>(*this);
    assets_ = std::make_unique<AssetCache>(*this);
    catalogue_ = std::make_unique<Catalogue>();
    actions_ = std::make_unique<Actions>();
    if (std::string err = catalogue_->load(assetPath("lang")); !err.empty()) setFatalError(err);
    defaultAds_ = makeDefaultAdNetwork();
    ads_ = defaultAds_.get();
    std::string list =
        options_.sceneListPath.empty() ? assetPath("scenes/build.json") : options_.sceneListPath;
    // A missing default scene list is accepted silently, while a list named in the options must
    // open.
    if (std::FILE* f = std::fopen(list.c_str(), "rb")) {
        std::fclose(f);
        std::string err = scenes_->loadList(list);
        if (!err.empty()) setFatalError(err);
    } else if (!options_.sceneListPath.empty()) {
        setFatalError(list + ": cannot open the scene list");
    }
}

World::~World() {
    // Everything goes, kept objects included; disable handlers still see a whole world.
    for (auto& o : objects_) {
        o->removing_ = true;
    }
    anyMarked_ = true;
    destroyMarked();
    // Templates are never in objects_, so the pass above leaves them alone. They go last, after
    // the disable handlers of all live objects have run.
    templates_.clear();
}

// A null pointer goes back to the default network, so ads_ can be used without a check.
void World::setAds(AdNetwork* ads) {
    ads_ = ads ? ads : defaultAds_.get();
}

// Absolute and empty paths pass through unchanged. With a pack root of "/p", "levels/a.json"
// becomes "/p/a.json" (the 7 characters of "levels/" are cut), while "levels/rig.json" still comes
// from the asset root.
std::string World::assetPath(const std::string& relative) const {
    if (relative.empty() || relative[0] == '/') return relative;
    if (!options_.packRoot.empty() && relative.rfind("levels/", 0) == 0 && relative != "levels/rig.json")
        return options_.packRoot + "/" + relative.substr(7);
    return options_.assetRoot + "/" + relative;
}

// Keeps the first error only: if both the catalogue and the scene list fail to load, the
// catalogue's text is the one reported.
void World::setFatalError(std::string e) {
    if (fatalError_.empty()) fatalError_ = std::move(e);
}

// --- Objects ---------------------------------------------------------------------------------

GameObject& World::newObject(std::string name, GameObject* parent, bool isTemplate) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), isTemplate));
    GameObject& ref = *obj;
    if (isTemplate) {
        templates_.push_back(std::move(obj));
    } else {
        objects_.push_back(std::move(obj));
        // tagChanged searches the bucket by serial_, so appending here relies on a new object
        // having the highest serial so far.
        tags_[ref.tag_].push_back(&ref);
    }
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
    }
    ref.refreshShown(parent ? parent->shownInHierarchy_ : true);
    return ref;
}

GameObject& World::createObject(std::string name, GameObject* parent) {
    return newObject(std::move(name), parent, false);
}

GameObject& World::createTemplate(std::string name, GameObject* parent) {
    return newObject(std::move(name), parent, true);
}

namespace {
// Redirects references during a copy: an object inside the copied tree maps to its counterpart,
// and anything else, null included, stays as it is. A field naming a child of the original thus
// names the same child of the copy.
class TreeCopyMap : public CopyMap {
  public:
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;
    GameObject* map(GameObject* original) const override {
        for (auto& [from, to] : pairs)
            if (from == original) return to;
        return original;
    }
};

// Copies the object tree (objects and their transforms; components come later) and records each pair.
GameObject& copyTree(World& world, const GameObject& src, GameObject* parent, TreeCopyMap& map) {
    // Always a live object, even when the source is a template. The caller adds the components
    // after the whole tree exists.
    GameObject& dst = world.createObject(src.name(), parent);
    dst.setTag(src.tag());
    dst.setLayer(src.layer());
    dst.setLocalPosition(src.localPosition());
    dst.setLocalRotation(src.localRotation());
    dst.setLocalScale(src.localScale());
    // Recorded before the children, so each parent comes ahead of its descendants in the list.
    map.pairs.emplace_back(&src, &dst);
    for (auto* c : src.children()) copyTree(world, *c, &dst, map);
    return dst;
}
}  // namespace

GameObject& World::spawn(const GameObject& original, Vec3 position, float rotation, GameObject* parent) {
    GameObject& root = spawnHidden(original, parent);
    // The pose is set while the copy is still hidden, so whatever setShown starts already finds
    // the object in place.
    root.setPosition(position);
    root.setRotation(rotation);
    root.setShown(original.shownSelf());
    return root;
}

GameObject& World::spawnHidden(const GameObject& original, GameObject* parent) {
    // Build the whole copy hidden, copy every field, then show it: creation handlers see the copied
    // values, and everything in the copy is created before any of it is enabled.
    TreeCopyMap map;
    // Built without a parent and attached at the end. Spawning under the original itself therefore
    // does not grow the child list that copyTree is walking.
    GameObject* root = &copyTree(*this, original, nullptr, map);
    root->shownSelf_ = false;
    root->refreshShown(false);
    for (auto& [src, dst] : map.pairs) {
        dst->shownSelf_ = src->shownSelf_;
        // The children keep their own shown flag; the root alone is held hidden, which hides the
        // whole copy.
        if (dst == root) dst->shownSelf_ = false;
        for (auto& c : src->components()) {
            if (!c->class_) {
                const Component& unknown = *c;
                log_.warn("spawn: component " + std::string(typeid(unknown).name()) + " on '" + src->path() +
                           "' is not registered and was not copied");
                continue;
            }
            Component& nc = dst->add(*c->class_);
            // Written directly rather than through activate, since nothing in a hidden copy may
            // run yet.
            nc.enabled_ = c->enabled_;
        }
    }
    // Fields are copied in a second pass, when every object and component of the copy exists.
    for (auto& [src, dst] : map.pairs) {
        auto& sc = src->components();
        // j counts only the registered components, because the others were not copied. If the
        // source has A, an unregistered B and C, then C is at 2 in the source and at 1 in the
        // copy. This relies on add appending exactly one component per call.
        size_t j = 0;
        for (auto& c : sc) {
            if (!c->class_) continue;
            Component& nc = *dst->components()[j++];
            for (auto& f : c->class_->fields) f.copy(nc, *c, map);
        }
    }
    if (parent) root->setParent(parent, false);
    return *root;
}

// Marks all the roots shown before activating any, so a handler run for the first root already
// sees the others as shown.
void World::showTogether(const std::vector<GameObject*>& roots) {
    for (GameObject* r : roots) {
        r->shownSelf_ = true;
        r->refreshShown(r->parent_ ? r->parent_->shownInHierarchy_ : true);
    }
    for (GameObject* r : roots) refreshActivation(*r);
}

GameObject* World::prefab(const std::string& path) {
    std::string err;
    GameObject* p = assets_->prefab(path, err);
    if (!p) log_.warn(err);
    return p;
}

// Only marks the object and its children; the memory stays valid until destroyMarked runs.
// Templates and objects already marked are ignored, so a second call does nothing.
void World::remove(GameObject& obj) {
    if (obj.removing_ || obj.template_) return;
    obj.removing_ = true;
    anyMarked_ = true;
    // Riders get off before the object goes; everything else goes with it.
    std::vector<GameObject*> riders;
    for (auto* c : obj.children_) {
        if (c->rider_)
            riders.push_back(c);
        else
            remove(*c);
    }
    // Done after the loop, because setParent changes the child list that the loop walks.
    for (auto* r : riders) r->setParent(nullptr, true);
}

void World::remove(GameObject& obj, float seconds) {
    if (seconds <= 0) {
        remove(obj);
        return;
    }
    // Due on the game clock, so a frozen clock holds the removal back. Asked at 10 with a delay of
    // 2, it happens at the end of the first frame whose game time reaches 12. The reference lets
    // the object go earlier by other means.
    delayedRemovals_.push_back({obj.ref(), time_.gameTime() + seconds});
}

// The flag goes on the topmost parent because unloadScene looks only there; the whole tree is kept
// with it.
void World::keepAlive(GameObject& obj) {
    GameObject* root = &obj;
    while (root->parent_) root = root->parent_;
    root->keepAlive_ = true;
}

GameObject* World::findWithTag(std::string_view tag) const {
    auto it = tags_.find(std::string(tag));
    if (it == tags_.end()) return nullptr;
    // Takes the first match in serial order, skipping hidden and marked objects. allWithTag
    // filters out neither.
    for (auto* o : it->second)
        if (o->shownInHierarchy_ && !o->removing_) return o;
    return nullptr;
}

// Returns the live bucket, not a copy: creating, retagging or destroying an object of this tag
// changes it while a caller walks it.
const std::vector<GameObject*>& World::allWithTag(std::string_view tag) const {
    static const std::vector<GameObject*> none;
    auto it = tags_.find(std::string(tag));
    return it == tags_.end() ? none : it->second;
}

GameObject* World::find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& o : objects_) {
        if (o->parent_ || o->removing_ || o->name_ != first) continue;
        if (slash == std::string_view::npos) return o.get();
        // For "a/b/c" this looks for "b/c" under a root named "a". If that root lacks the rest,
        // the search goes on to the next root of the same name.
        if (GameObject* f = o->find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

std::vector<GameObject*> World::objects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->parent_) out.push_back(o.get());
    return out;
}

// Expects obj.tag_ to hold the new tag already. The object is inserted by serial rather than
// appended, so a retagged object takes its place by age.
void World::tagChanged(GameObject& obj, const std::string& oldTag) {
    auto& old = tags_[oldTag];
    old.erase(std::remove(old.begin(), old.end(), &obj), old.end());
    auto& now = tags_[obj.tag_];
    auto pos = std::lower_bound(now.begin(), now.end(), &obj, [](const GameObject* a, const GameObject* b) {
        return a->serial_ < b->serial_;
    });
    now.insert(pos, &obj);
}

// --- Activation ------------------------------------------------------------------------------

bool World::runsBefore(const Component* a, const Component* b) {
    // The order of all tick lists: by the object's serial, then by the component's position on
    // that object.
    return std::make_pair(a->object_->serial_, a->index_) < std::make_pair(b->object_->serial_, b->index_);
}

// Appends when the component belongs last, which avoids a search, and otherwise inserts by binary
// search. The returned index is what queueFirstTick compares with its cursor.
size_t World::insertInOrder(std::vector<Component*>& v, Component* c) {
    if (v.empty() || runsBefore(v.back(), c)) {
        v.push_back(c);
        return v.size() - 1;
    }
    auto pos = std::lower_bound(v.begin(), v.end(), c, runsBefore);
    return static_cast<size_t>(v.insert(pos, c) - v.begin());
}

void World::registerComponent(Component& c) {
    // The component must already be the last entry of its object's list, or the index would be
    // wrong.
    c.index_ = static_cast<uint32_t>(c.object_->components_.size() - 1);
    insertInOrder(ticks_, &c);
}

void World::queueFirstTick(Component& c) {
    c.starting_ = true;
    // Example: with the cursor at 5, an insertion at 3 moves the running component to 6, so the
    // cursor moves to 6 too. Without that, the running component would be visited again.
    size_t pos = insertInOrder(starting_, &c);
    // One that lands behind the first-tick pass now running waits for the next frame's.
    if (inFirstTicks_ && pos <= startCursor_) ++startCursor_;
}

void World::activate(Component& c, bool active) {
    if (c.active_ == active) return;
    // Set before the handlers run, so a nested call asking for the same state returns at once.
    c.active_ = active;
    if (active) {
        // started_ is never cleared here, so disabling and enabling again does not bring a second
        // first tick.
        if (!c.started_ && !c.starting_) queueFirstTick(c);
        c.onEnable();
    } else {
        // The true limits this to routines; delayed calls survive hiding and end only in
        // destroyMarked.
        c.onDisable();
        // Hiding the object ends its routines; disabling the component alone does not.
        if (!c.object_->shownInHierarchy_) scheduler_->cancel(c, true);
    }
}

void World::refreshActivation(GameObject& obj) {
    if (obj.template_ || obj.destroyed_) return;
    bool shown = obj.shownInHierarchy_;
    // Creation of every component of the object first, then enabling.
    if (shown) {
        // Walked by index here and below, because a handler may add components or children and so
        // move the vector's storage.
        for (size_t i = 0; i < obj.components_.size(); ++i) {
            Component& c = *obj.components_[i];
            if (!c.created_) {
                c.created_ = true;
                c.onCreate();
            }
        }
    }
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        // The object's state is read again for each component instead of using the saved value,
        // since an earlier handler may have hidden the object.
        activate(c, c.created_ && c.enabled_ && obj.shownInHierarchy_ && !obj.destroyed_);
    }
    for (size_t i = 0; i < obj.children_.size(); ++i) refreshActivation(*obj.children_[i]);
}

void World::broadcastAppPause(bool paused) {
    for (size_t i = 0; i < ticks_.size(); ++i) {
        // ticks_ holds every registered component, so those still waiting for their first tick
        // hear of the pause as well.
        Component* c = ticks_[i];
        if (c->active_ && (c->handlers_ & Handles::AppPause)) c->onAppPause(paused);
    }
}

// --- Frame -----------------------------------------------------------------------------------

void World::runFirstTicks() {
    // Components activated by a first tick run theirs in this pass when they come later in the
    // order, else in the next frame's.
    inFirstTicks_ = true;
    for (startCursor_ = 0; startCursor_ < starting_.size(); ++startCursor_) {
        Component* c = starting_[startCursor_];
        // Cleared before the test below, so a component that is inactive now can be queued again
        // by activate.
        c->starting_ = false;
        if (!c->active_ || c->started_) continue;  // queued again when it is next activated
        c->started_ = true;
        // Joined before onFirstTick runs; the later phases of this same frame already include the
        // component.
        if (c->handlers_ & Handles::PhysicsStep) insertInOrder(physicsSteps_, c);
        if (c->handlers_ & Handles::Frame) insertInOrder(frameTicks_, c);
        if (c->handlers_ & Handles::AfterFrame) insertInOrder(afterFrameTicks_, c);
        if (c->handlers_ & Handles::FirstTick) c->onFirstTick();
    }
    inFirstTicks_ = false;
    // Visited entries have starting_ cleared and are dropped; those inserted behind the cursor
    // still have it set and stay for the next frame.
    if (!starting_.empty())
        starting_.erase(std::remove_if(starting_.begin(), starting_.end(),
                                       [](const Component* c) { return !c->starting_; }),
                        starting_.end());
}

// Only first ticks start components, so these lists never change while a pass walks them.
void World::runPhysics() {
    physicsAccumulator_ += time_.deltaTime();
    // A frame of 0.05 s runs two steps and carries 0.01 over. The small tolerance lets a frame of
    // 0.02 s get its step despite rounding, which can leave the remainder just below zero; it is
    // reset after the loop.
    while (physicsAccumulator_ >= Time::kStep - 1e-6f) {
        physicsAccumulator_ -= Time::kStep;
        // Makes deltaTime() answer the step length for the handlers and the physics.
        time_.setInStep(true);
        for (Component* c : physicsSteps_)
            if (c->active_) c->onPhysicsStep();
        physics_->step();
        time_.setInStep(false);
    }
    if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
}

void World::runFrame(double realDt) {
    ++frame_;
    // Comes first, so that a routine started in any phase of this frame waits at least until the
    // next one.
    scheduler_->beginFrame(frame_);

    phase_ = Phase::Input;
    input_->beginFrame();
    for (bool gained : input_->focusChanges()) broadcastAppPause(!gained);
    ui_->processInput(*input_);

    // Input comes before the clock moves: its handlers still see the last frame's times, but a
    // clock rate they set already applies to this frame.
    time_.beginFrame(realDt);
    ads_->update(time_.realDeltaTime());

    phase_ = Phase::FirstTicks;
    runFirstTicks();

    phase_ = Phase::Physics;
    runPhysics();

    phase_ = Phase::FrameTicks;
    for (Component* c : frameTicks_)
        if (c->active_) c->onFrame();

    phase_ = Phase::Routines;
    scheduler_->run(frame_);

    phase_ = Phase::Animation;
    animation_->advance(time_.deltaTime(), time_.realDeltaTime());

    phase_ = Phase::AfterFrame;
    for (Component* c : afterFrameTicks_)
        if (c->active_) c->onAfterFrame();
    audio_->update(time_.realDeltaTime());

    phase_ = Phase::Draw;
    // There may be no renderer, in which case the frame runs without drawing.
    if (renderer_) renderer_->draw(*this);

    phase_ = Phase::End;
    endOfFrame();
    phase_ = Phase::Idle;
}

// Removals that fell due are marked first, so the same destroyMarked call takes them. A requested
// scene change comes last.
void World::endOfFrame() {
    if (!delayedRemovals_.empty()) {
        double now = time_.gameTime();
        for (auto& d : delayedRemovals_)
            if (d.due <= now)
                if (GameObject* o = d.obj.get()) remove(*o);
        // Also drops entries whose object has already gone.
        delayedRemovals_.erase(
            std::remove_if(delayedRemovals_.begin(), delayedRemovals_.end(),
                           [&](const DelayedRemoval& d) { return d.due <= now || !d.obj; }),
            delayedRemovals_.end());
    }
    destroyMarked();
    if (scenes_->hasRequest()) scenes_->performRequest();
}

void World::destroyMarked() {
    if (!anyMarked_) return;
    // Cleared before the handlers run, so a removal they ask for sets it again.
    anyMarked_ = false;
    // Disable handlers first, while every object of the removal still exists.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (!o.removing_ || o.destroyed_) continue;
        // Separates this round from objects marked later by its own handlers: the steps below test
        // destroyed_, not removing_.
        o.destroyed_ = true;
        // Must come before activate, which ends the routines only when the object is hidden.
        o.shownInHierarchy_ = false;
        for (auto& c : o.components_) {
            activate(*c, false);
            scheduler_->cancel(*c);
        }
    }
    // Handlers may have marked more objects; they go in the next frame's removal.
    if (!movedObjects_.empty())
        movedObjects_.erase(std::remove_if(movedObjects_.begin(), movedObjects_.end(),
                                           [](const GameObject* o) { return o->destroyed_; }),
                            movedObjects_.end());
    for (auto& o : objects_) {
        if (!o->destroyed_) continue;
        // Only a surviving parent needs its child list mended.
        if (o->parent_ && !o->parent_->destroyed_) {
            auto& sib = o->parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), o.get()), sib.end());
        }
        auto& bucket = tags_[o->tag_];
        bucket.erase(std::remove(bucket.begin(), bucket.end(), o.get()), bucket.end());
        detail::ObjectSlots::release(o->slot_);
        o->generation_ = 0;
    }
    // The lists hold plain pointers and this test reads the owning object, so they must be cleaned
    // before objects_ frees it.
    auto gone = [](const Component* c) { return c->object_->destroyed_; };
    for (auto* list : {&ticks_, &physicsSteps_, &frameTicks_, &afterFrameTicks_, &starting_})
        list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; }),
                   objects_.end());
    for (auto& o : objects_)
        if (o->removing_) anyMarked_ = true;
}

void World::clearMovedObjects() {
    // The flag mirrors membership of the list, so both are reset together.
    for (GameObject* o : movedObjects_) o->listedMoved_ = false;
    movedObjects_.clear();
}

void World::unloadScene() {
    audio_->endSceneSilences();
    for (auto& o : objects_) {
        GameObject* root = o.get();
        while (root->parent_) root = root->parent_;
        // Marked directly rather than through remove, so riders are not detached: every object
        // follows the flag of its root.
        if (!root->keepAlive_) o->removing_ = true;
    }
    anyMarked_ = true;
    destroyMarked();
    // Clears all pending removals, those of kept objects too, and drops the leftover physics time
    // so that it does not count towards the next scene's first step.
    delayedRemovals_.clear();
    physicsAccumulator_ = 0;
}

}  // namespace ef
