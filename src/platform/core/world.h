#pragma once
// The running game: the scene's objects, the frame loop, and every engine service components use.
// One world per game (tests may make several). Everything runs on the thread that calls runFrame.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace ef {

class Physics;
class Input;
class Ui;
class AnimationSystem;
class Audio;
class Settings;
class Services;
class Scenes;
class AdNetwork;
class Renderer;
class Scheduler;
class AssetCache;
class Catalogue;
class Actions;

struct WorldOptions {
    /// Seed of the game-rule random generator.
    uint64_t seed = 1;
    /// Settings file; empty keeps a fresh store in memory.
    std::string settingsPath;
    /// Folder that scene, prefab and level paths are relative to.
    std::string assetRoot = "assets";
    /// A level pack's folder, seen as the asset root's "levels/" (the shipped levels hidden, the
    /// level kit levels/rig.json still the shipped one); empty for none. Checked by the pack reader.
    std::string packRoot;
    /// Scene list (build numbers and names); empty uses <assetRoot>/scenes/build.json when present.
    std::string sceneListPath;
    /// Players at this machine asked for on the command line (--players); 0 when not asked.
    int players = 0;
    /// Log lines printed to stderr from the start, so what the world reports while it comes up (a
    /// damaged settings file kept aside) reaches the terminal too.
    Log::Echo logEcho = Log::Echo::Nothing;
};

class World {
  public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Objects ---------------------------------------------------------------------------
    /// A new, shown object in the scene (under parent, or at the root); components added later are
    /// created at once.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    /// A template object: never part of the scene (no creation, ticks or physics); used for prefabs.
    GameObject& createTemplate(std::string name, GameObject* parent = nullptr);
    /// Copies a template (a prefab, or a scene object) at a world position and rotation (degrees),
    /// optionally under a parent. References inside the copied tree point into the copy.
    GameObject& spawn(const GameObject& original, Vec3 position, float rotation,
                      GameObject* parent = nullptr);
    /// Like spawn, but the copy's root stays hidden (its own shown flag false) at the original's
    /// local transform, so nothing in it is created yet: the caller may change fields, then show it.
    GameObject& spawnHidden(const GameObject& original, GameObject* parent = nullptr);
    /// Shows hidden root objects as one step: every one of them is shown in the hierarchy before any
    /// of their components is created, so a scene's objects can find each other on creation.
    void showTogether(const std::vector<GameObject*>& roots);
    /// A prefab file loaded once (relative to the asset root) as a template; nullptr and a logged
    /// error when it cannot be loaded.
    GameObject* prefab(const std::string& path);
    /// Removes the object and its children at the end of this frame. Riders among the children
    /// (GameObject::setRider) are detached at once instead, keeping their world position.
    void remove(GameObject& obj);
    /// Removes the object after `seconds` of game time.
    void remove(GameObject& obj, float seconds);
    /// Keeps the object (and its children) across scene loads. Only root objects can be kept.
    void keepAlive(GameObject& obj);
    /// First shown object with that tag, in creation order; nullptr when none.
    GameObject* findWithTag(std::string_view tag) const;
    /// Every object (shown or not) with that tag, in creation order.
    const std::vector<GameObject*>& allWithTag(std::string_view tag) const;
    /// Object at a path "Root/Child/..." from the scene root; nullptr when none.
    GameObject* find(std::string_view path) const;
    /// Every scene object, in creation order (templates excluded).
    std::vector<GameObject*> objects() const;
    /// Root objects of the scene, in creation order.
    std::vector<GameObject*> roots() const;
    size_t objectCount() const { return objects_.size(); }

    // --- Frame -----------------------------------------------------------------------------
    /// Runs one frame of `realDt` seconds (headless: exactly 1/60).
    void runFrame(double realDt);
    /// Frames run so far.
    uint64_t frameCount() const { return frame_; }
    /// The frame phase now running (for diagnostics and checks).
    enum class Phase {
        Idle,
        Input,
        FirstTicks,
        Physics,
        FrameTicks,
        Routines,
        Animation,
        AfterFrame,
        Draw,
        End
    };
    Phase phase() const { return phase_; }

    // --- Services --------------------------------------------------------------------------
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Physics& physics() { return *physics_; }
    Input& input() { return *input_; }
    Ui& ui() { return *ui_; }
    AnimationSystem& animation() { return *animation_; }
    Audio& audio() { return *audio_; }
    Settings& settings() { return *settings_; }
    Services& services() { return *services_; }
    Scenes& scenes() { return *scenes_; }
    /// Prefab templates loaded so far (see prefab()).
    AssetCache& assets() { return *assets_; }
    /// The shown texts of every language (<asset root>/lang/), English shown until told otherwise.
    Catalogue& catalogue() { return *catalogue_; }
    /// The game's named actions and the keys and buttons bound to them (empty until the game declares them).
    Actions& actions() { return *actions_; }
    Log& log() { return log_; }
    Scheduler& scheduler() { return *scheduler_; }
    /// The ad network; a scripted one that never fills until the application sets another.
    AdNetwork& ads() { return *ads_; }
    void setAds(AdNetwork* ads);
    /// The drawing backend, or nullptr (headless).
    Renderer* renderer() const { return renderer_; }
    void setRenderer(Renderer* r) { renderer_ = r; }
    const WorldOptions& options() const { return options_; }
    /// Sees a level pack's folder as levels/ from now on (WorldOptions::packRoot); empty for none.
    void setPackRoot(std::string folder) { options_.packRoot = std::move(folder); }
    /// Resolves a path relative to the asset root.
    std::string assetPath(const std::string& relative) const;

    /// A fault that stops the game (a scene that cannot be loaded); empty when none.
    const std::string& fatalError() const { return fatalError_; }
    void setFatalError(std::string e);

    /// Watched objects (GameObject::setMoveWatched) whose world transform changed since the last
    /// clearMovedObjects(), each once, in the order they moved. Removed objects leave the list.
    const std::vector<GameObject*>& movedObjects() const { return movedObjects_; }
    void clearMovedObjects();

    /// Sends application paused (true) or resumed (false) to every active component.
    void broadcastAppPause(bool paused);

  private:
    friend class GameObject;
    friend class Component;
    friend class Scenes;
    GameObject& newObject(std::string name, GameObject* parent, bool isTemplate);
    void registerComponent(Component& c);
    /// (object creation, component) order: the order of every per-component pass.
    static bool runsBefore(const Component* a, const Component* b);
    /// Inserts c into v in that order; returns its position.
    static size_t insertInOrder(std::vector<Component*>& v, Component* c);
    void queueFirstTick(Component& c);
    void refreshActivation(GameObject& obj);
    void activate(Component& c, bool active);
    void tagChanged(GameObject& obj, const std::string& oldTag);
    void runFirstTicks();
    void runPhysics();
    void endOfFrame();
    void destroyMarked();
    void unloadScene();

    WorldOptions options_;
    Time time_;
    Log log_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Ui> ui_;
    std::unique_ptr<AnimationSystem> animation_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<Scenes> scenes_;
    std::unique_ptr<AdNetwork> defaultAds_;
    std::unique_ptr<AssetCache> assets_;
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<Actions> actions_;
    AdNetwork* ads_ = nullptr;
    Renderer* renderer_ = nullptr;

    std::vector<std::unique_ptr<GameObject>> objects_;    // scene objects, creation order
    std::vector<std::unique_ptr<GameObject>> templates_;  // template objects
    std::vector<Component*> ticks_;                       // components, (object, component) order
    // Started components with a physics-step, frame or after-frame handler, in the same order: a
    // frame visits only the components that have something to do.
    std::vector<Component*> physicsSteps_, frameTicks_, afterFrameTicks_;
    std::vector<Component*> starting_;  // activated and waiting for their first tick, same order
    size_t startCursor_ = 0;            // the one whose first tick runs now
    bool inFirstTicks_ = false;
    std::unordered_map<std::string, std::vector<GameObject*>> tags_;
    struct DelayedRemoval {
        ObjectRef obj;
        double due;
    };
    std::vector<DelayedRemoval> delayedRemovals_;
    std::vector<GameObject*> movedObjects_;
    bool anyMarked_ = false;
    float physicsAccumulator_ = 0;
    uint64_t frame_ = 0;
    Phase phase_ = Phase::Idle;
    std::string fatalError_;
};

}  // namespace ef
