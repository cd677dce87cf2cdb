// The simulated network's full-screen ads worked without a pointer: the close button, once shown,
// answers Enter, Space, Escape and the gamepad's A, B and Start, and that key does nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ads/ads_simulated.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"

namespace {

using ef::AdOverlay;

// Puts a simulated interstitial over a panel with a real button and sends keys to the world's
// input, checking both that the ad reacts and that the button beneath does not. OverlayRig does
// the set-up in its constructor: attach the network, build the panel, initialise, load, and wait
// until the interstitial is ready. Every step then goes through run, which updates the world
// before delivering the network's events. The button's listener adds to this counter, which
// outlives each rig and is therefore set back to zero by the next one.
int gClicks = 0;

struct OverlayRig {
    ef::World world;
    ef::SimulatedAdNetwork net;

    // The config function is static, so it can be called here before any member exists.
    explicit OverlayRig(bool interactive) : net(config()) {
        world.setAds(&net);
        net.attach(&world);
        net.setInteractive(interactive);
        // A panel with one button under the ad, which the key must not press.
        auto& canvas = world.createObject("Canvas");
        canvas.add<ef::Canvas>();
        auto& panel = world.createObject("Panel", &canvas);
        auto& r = panel.add<ef::UiRect>();
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.sizeDelta = {0, 0};
        panel.add<ef::Panel>();
        auto& button = world.createObject("Ok", &panel);
        button.add<ef::UiRect>();
        button.add<ef::Button>().addListener([] { ++gClicks; });
        gClicks = 0;
        net.validateIntegration();
        net.init("1a2b3c4d5");
        net.setManualLoadRewardedVideo(true);
        run(120);  // loads wait for the initialisation
        net.loadInterstitial();
        run(120);
        EXPECT_TRUE(net.isInterstitialReady());
    }
    // Members are destroyed in reverse order, the network before the world, so each is made to let
    // go of the other first.
    ~OverlayRig() {
        net.attach(nullptr);
        world.setAds(nullptr);
    }
    static ef::SimulatedAdConfig config() {
        ef::SimulatedAdConfig c;
        std::string error;
        EXPECT_TRUE(ef::simulatedAdConfigForMode("instant", c, error)) << error;
        return c;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            world.runFrame(1.0 / 60);
            net.deliverEvents();
        }
    }
};

TEST(AdOverlayKeys, TheCloseButtonAnswersKeysOnceItShows) {
    struct Case {
        const char* what;
        std::function<void(ef::Input&, bool)> send;
    };
    const Case cases[] = {
        {"enter", [](ef::Input& in, bool d) { in.queueKey(ef::Key::Enter, d); }},
        {"space", [](ef::Input& in, bool d) { in.queueKey(ef::Key::Space, d); }},
        {"escape", [](ef::Input& in, bool d) { in.queueKey(ef::Key::Escape, d); }},
        {"gamepad A", [](ef::Input& in, bool d) { in.queueGamepadButton(ef::GamepadButton::A, d); }},
        {"gamepad B", [](ef::Input& in, bool d) { in.queueGamepadButton(ef::GamepadButton::B, d); }},
        {"gamepad Start", [](ef::Input& in, bool d) { in.queueGamepadButton(ef::GamepadButton::Start, d); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each key, so no ad, held key or click carries over from the case before.
        OverlayRig rig(true);
        rig.net.showInterstitial("DefaultInterstitial");
        rig.run(1);
        ASSERT_EQ(rig.net.overlay().kind, AdOverlay::Interstitial);
        ASSERT_FALSE(rig.net.overlay().closeButtonShown);
        // Before the close button shows, the key does nothing.
        c.send(rig.world.input(), true);
        // Press and release get a frame each, so the early key is fully over before the button
        // appears and cannot count as held later.
        rig.run(1);
        c.send(rig.world.input(), false);
        rig.run(1);
        EXPECT_EQ(rig.net.overlay().kind, AdOverlay::Interstitial);
        // Ten seconds: an interactive ad does not close by itself, so it is still up with its
        // button shown.
        rig.run(600);
        ASSERT_TRUE(rig.net.overlay().closeButtonShown);
        c.send(rig.world.input(), true);
        rig.run(1);
        EXPECT_EQ(rig.net.overlay().kind, AdOverlay::None);
        c.send(rig.world.input(), false);
        // The release and the frames after it are run too, because a click on the button below
        // could come on key up rather than key down.
        rig.run(2);
        EXPECT_EQ(gClicks, 0) << "the key that closed the ad pressed the button under it";
    }
}

TEST(AdOverlayKeys, HeadlessAdsIgnoreKeysAndEndByThemselves) {
    OverlayRig rig(false);
    rig.net.showInterstitial("DefaultInterstitial");
    rig.run(1);
    rig.world.input().queueKey(ef::Key::Enter, true);
    rig.run(1);
    EXPECT_EQ(rig.net.overlay().kind, AdOverlay::Interstitial);
    rig.world.input().queueKey(ef::Key::Enter, false);
    // Fifteen seconds without any input: a headless ad ends on its own timer.
    rig.run(900);
    EXPECT_EQ(rig.net.overlay().kind, AdOverlay::None);
}

}  // namespace
