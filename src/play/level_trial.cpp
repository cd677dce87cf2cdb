#include "play/level_trial.h"

#include <cmath>
#include <memory>
#include <typeindex>

#include "characters/fire_controller.h"
#include "characters/ice_controller.h"
#include "mechanisms/controll_rope3.h"
#include "mechanisms/controller_rope.h"
#include "mechanisms/controller_rope2.h"
#include "platform/ads/ads_simulated.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/start_hooks.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/run/input_script.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "play/input_manager.h"
#include "play/progress.h"

namespace trial {

namespace {

constexpr double kFrame = 1.0 / 60;

// The class-wide flags as a fresh process has them, so that every play starts alike.
void resetClassFlags() {
    InputManager::fire = false;
    InputManager::inGame = false;
    for (bool* flag :
         {&FireController::canMove, &FireController::canJump, &FireController::Die, &FireController::dieLaze,
          &IceController::canMove, &IceController::canJump, &IceController::Die, &IceController::dieLaze,
          &controllerRope::down, &controllerRope::down1, &controllerRope::down2, &controllerRope::down3,
          &ControllRope3::down, &ControllRope3::down1, &ControllRope3::down2, &ControllRope3::down3})
        *flag = false;
}

// A button of its own (green or amber): its flags are fields, read through its registration.
struct OwnButton {
    controllerRope2* button = nullptr;
    bool timed = false;
    bool lastPressedByFire = false;
};

bool boolField(const ef::ClassInfo& info, const ef::Component& c, const char* name) {
    const ef::FieldInfo* f = info.field(name);
    return f && f->write(c).get<bool>();
}

float floatField(const ef::ClassInfo& info, const ef::Component& c, const char* name) {
    const ef::FieldInfo* f = info.field(name);
    return f ? f->write(c).get<float>() : 0.0f;
}

// Watches, frame by frame, what the traced fields of Outcome need.
class Tracer {
  public:
    explicit Tracer(ef::World& world) : world_(world) {}

    void start() {
        fire_ = ef::ObjectRef(world_.findWithTag("Player"));
        ice_ = ef::ObjectRef(world_.findWithTag("PlayerIce"));
        if (fire_) lastFire_ = fire_->position();
        if (ice_) lastIce_ = ice_->position();
        info_ = ef::Registry::instance().find(std::type_index(typeid(controllerRope2)));
        const ef::FieldInfo* deNut = info_ ? info_->field("deNut") : nullptr;
        for (ef::GameObject* o : world_.objects())
            if (auto* b = o->get<controllerRope2>())
                buttons_.push_back({b, deNut && deNut->isSet && deNut->isSet(*b), false});
    }

    // After each frame.
    void frame(Outcome& out) {
        out.fireInControl.push_back(InputManager::fire);
        float fireMoved = step(fire_, lastFire_, out.fireRoute);
        float iceMoved = step(ice_, lastIce_, out.iceRoute);
        // Whoever is under control: the one on the button may wait there while the other rides.
        fireHolds_.frame(holds(true), iceMoved, out);
        iceHolds_.frame(holds(false), fireMoved, out);
    }

    void finish(Outcome& out) {
        fireHolds_.frame(false, 0, out);
        iceHolds_.frame(false, 0, out);
    }

  private:
    // One character's holds: each unbroken one of a second or more, while the other goes at least a
    // couple of units, is a step together.
    struct Holding {
        int frames = 0;
        float otherMoved = 0;
        void frame(bool held, float moved, Outcome& out) {
            if (held) {
                ++frames;
                otherMoved += moved;
                return;
            }
            if (frames >= 60 && otherMoved >= 2.0f) ++out.togetherSteps;
            frames = 0;
            otherMoved = 0;
        }
    };

    float step(const ef::ObjectRef& who, ef::Vec3& last, float& route) {
        if (!who || !who->shown()) return 0;
        ef::Vec3 p = who->position();
        float d = std::hypot(p.x - last.x, p.y - last.y);
        last = p;
        // A revival or a door puts a character down far away at once: that is no walk.
        if (d > 1.0f) return 0;
        route += d;
        return d;
    }

    // The character keeps a button down, or has let go of a timed one whose platform still waits.
    bool holds(bool fire) {
        bool held = fire ? (controllerRope::down1 || ControllRope3::down1)
                         : (controllerRope::down2 || ControllRope3::down2);
        if (!info_) return held;
        for (OwnButton& b : buttons_) {
            bool byFire = boolField(*info_, *b.button, "down1");
            bool byIce = boolField(*info_, *b.button, "down2");
            if (byFire != byIce) b.lastPressedByFire = byFire;
            if (fire ? byFire : byIce) held = true;
            if (b.timed && !byFire && !byIce && floatField(*info_, *b.button, "t") > 0 &&
                b.lastPressedByFire == fire)
                held = true;
        }
        return held;
    }

    ef::World& world_;
    ef::ObjectRef fire_, ice_;
    ef::Vec3 lastFire_, lastIce_;
    const ef::ClassInfo* info_ = nullptr;
    std::vector<OwnButton> buttons_;
    Holding fireHolds_, iceHolds_;
};

}  // namespace

Outcome play(const Level& level, const std::string& script, const std::string& scriptName, uint64_t frames,
             bool trace) {
    Outcome out;
    std::vector<ef::ScriptEvent> events;
    if (out.error = ef::parseInputScript(script, scriptName, events); !out.error.empty()) return out;
    std::unique_ptr<ef::SimulatedAdNetwork> ads = ef::SimulatedAdNetwork::create("instant", out.error);
    if (!ads) return out;
    resetClassFlags();

    ef::WorldOptions wo;
    wo.assetRoot = level.assetRoot;
    auto world = std::make_unique<ef::World>(wo);
    world->setAds(ads.get());
    ads->attach(world.get());
    struct Detach {
        ef::SimulatedAdNetwork& ads;
        std::unique_ptr<ef::World>& world;
        ~Detach() {
            ads.attach(nullptr);
            world->setAds(nullptr);
            world.reset();
        }
    } detach{*ads, world};
    if (!world->fatalError().empty()) {
        out.error = world->fatalError();
        return out;
    }
    world->audio().setMuted(true);
    // The keys the menu creates on its first start, as the solution tests have them: created at start
    // instead, one of them would be drawn from the game's random numbers and shift every later draw.
    ef::Settings& settings = world->settings();
    settings.setInt(progress::kSaveEasy, progress::kEasyNoneWon);
    settings.setInt(progress::kSaveNormal, progress::kNormalNoneWon);
    settings.setInt(progress::kOpenNormal, 0);
    settings.setInt(progress::kRateOpenMap, 0);
    settings.setInt(progress::kItemSkip, progress::kStartSkipItems);
    ef::runStartHooks(*world);
    out.error =
        level.scene.empty() ? world->scenes().loadNow(level.build) : world->scenes().loadNow(level.scene);
    if (!out.error.empty()) return out;

    ef::InputScriptPlayer player(std::move(events));
    Tracer tracer(*world);
    for (uint64_t f = 1; f <= frames; ++f) {
        player.feed(*world, f);
        world->runFrame(kFrame);
        out.frames = f;
        if (!world->fatalError().empty()) {
            out.error = scriptName + ": frame " + std::to_string(f) + ": " + world->fatalError();
            return out;
        }
        if (trace) {
            if (f == 1) tracer.start();
            tracer.frame(out);
        }
        if (InputManager* m = InputManager::manager.get(); m && m->win) {
            out.won = true;
            break;
        }
        if (FireController::Die || IceController::Die) {
            out.died = true;
            break;
        }
    }
    if (trace) tracer.finish(out);
    return out;
}

}  // namespace trial
