// The simulated ad network, driven frame by frame at the headless 1/60 s through a world.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/ads_simulated.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "platform/core/world.h"

namespace {

using ef::AdOverlay;
using ef::SimulatedAdNetwork;

// Checks the simulated network's timing to the frame: how long initialisation, loads and shows
// take, which events come out, and in which order. Rig owns a world and a network, steps them
// together at 1/60 s and records each event with the frame that delivered it; the tests then ask
// that record through runUntil, sawSince and namesAt. Most tests call start and loadBoth first,
// because loads asked for before initialisation fail and shows need a loaded ad. The network under
// test accepts this key, and the log must never contain it whole.
constexpr const char* kKey = "1a2b3c4d5";

// Takes the mode's preset and replaces only its seed, so that anything drawn at random repeats
// from run to run. An unknown mode fails the test but still returns a default config, since a
// function with a return value cannot use ASSERT.
ef::SimulatedAdConfig configFor(const std::string& mode, uint64_t seed = 1) {
    ef::SimulatedAdConfig c;
    std::string error;
    EXPECT_TRUE(ef::simulatedAdConfigForMode(mode, c, error)) << error;
    c.seed = seed;
    return c;
}

// A world with the network attached; each frame runs the world (which updates the network on real
// time) and then delivers the events, as the ad manager's frame tick does.
struct Rig {
    // Declared before the network, so it is destroyed after it; the destructor clears the world's
    // pointer before that happens.
    ef::World world;
    SimulatedAdNetwork net;
    std::vector<std::pair<int, std::string>> seen;  // (frame, event name)
    int frame = 0;

    explicit Rig(ef::SimulatedAdConfig config) : net(std::move(config)) {
        world.setAds(&net);
        net.attach(&world);
        // The callback keeps a pointer to this Rig, so a Rig has to stay where it was built and
        // must not be copied or moved.
        net.setEventMonitor([this](std::string_view name, const std::string&) {
            seen.emplace_back(frame, std::string(name));
        });
    }
    ~Rig() { world.setAds(nullptr); }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Counted up before the world runs, so events of the first step carry frame 1 and
            // everything a step delivers shares its number.
            ++frame;
            world.runFrame(1.0 / 60);
            net.deliverEvents();
        }
    }
    // Runs until the event arrives (at most `limit` frames); the number of frames that took, or -1.
    int runUntil(const std::string& name, int limit = 2000) {
        int start = frame;
        for (int i = 0; i < limit; ++i) {
            run(1);
            // Looks only at the frame just run. An event of the same name seen earlier does not
            // count, so a second "rewardedAvailable" can be waited for after a first.
            if (sawSince(name, frame)) return frame - start;
        }
        return -1;
    }
    // The given frame is included; passing 0 searches the whole record.
    bool sawSince(const std::string& name, int since) const {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const auto& e) { return e.first >= since && e.second == name; });
    }
    std::vector<std::string> namesAt(int f) const {
        // Keeps the order of delivery, so comparing the result with a list also checks the order
        // within one frame, and that nothing else came.
        std::vector<std::string> out;
        for (auto& [at, name] : seen)
            if (at == f) out.push_back(name);
        return out;
    }
    // Init completed, manual rewarded loading on (as the game starts the network).
    void start() {
        net.validateIntegration();
        net.init(kKey);
        net.setManualLoadRewardedVideo(true);
        // A failed ASSERT leaves only this function; the calling test carries on, so later
        // failures there may merely follow from this one.
        ASSERT_GE(runUntil("sdkInitializationCompleted"), 0);
    }
    void loadBoth() {
        net.loadInterstitial();
        net.loadRewardedVideo();
        // Both loads are asked for in the same frame, so by the time the video is announced the
        // interstitial has to be in as well. This suits modes that always fill.
        ASSERT_GE(runUntil("rewardedAvailable"), 0);
        ASSERT_TRUE(net.isInterstitialReady());
    }
};

// --- Modes -------------------------------------------------------------------------------------------

TEST(AdsSimulated, ModesInitAndLoadAfterTheirLatency) {
    struct Case {
        const char* mode;
        int initFrames;
        int loadFrames;
        bool fills;
    };
    // Latencies in frames of 1/60 s: 12 is 0.2 s, 18 is 0.3 s, 30 is 0.5 s and 60 is 1 s. The
    // instant mode still needs one frame.
    const Case cases[] = {
        {"offline", 12, 18, false},
        {"instant", 1, 1, true},
        {"normal", 30, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Rig rig(configFor(c.mode));
        // Written out instead of calling start, which would use up the very wait that is measured
        // here.
        rig.net.init(kKey);
        rig.net.setManualLoadRewardedVideo(true);
        EXPECT_EQ(rig.runUntil("sdkInitializationCompleted"), c.initFrames);
        rig.net.loadInterstitial();
        rig.net.loadRewardedVideo();
        rig.net.loadBanner(ef::BannerSize::Standard, ef::BannerPosition::Bottom, "DefaultBanner");
        // Stops one frame short of the latency. For the instant mode this runs no frame at all and
        // shows that the load calls themselves deliver nothing.
        rig.run(c.loadFrames - 1);
        EXPECT_FALSE(rig.sawSince(c.fills ? "interstitialReady" : "interstitialLoadFailed", 0))
            << "too early";
        EXPECT_FALSE(rig.net.isRewardedVideoAvailable());
        rig.run(1);
        // The banner comes first although it was asked for last, and a filled video gives two
        // events: the outcome of the load, then its availability.
        std::vector<std::string> expected =
            c.fills ? std::vector<std::string>{"bannerLoaded", "interstitialReady", "rewardedReady",
                                               "rewardedAvailable"}
                    : std::vector<std::string>{"bannerLoadFailed", "interstitialLoadFailed",
                                               "rewardedLoadFailed"};
        EXPECT_EQ(rig.namesAt(rig.frame), expected);
        EXPECT_EQ(rig.net.isInterstitialReady(), c.fills);
        EXPECT_EQ(rig.net.isRewardedVideoAvailable(), c.fills);
        EXPECT_EQ(rig.net.bannerShown(), c.fills);
    }
}

TEST(AdsSimulated, OfflineNeverHasAnythingAvailable) {
    Rig rig(configFor("offline"));
    std::vector<ef::AdErrorCode> codes;
    rig.net.events().rewardedLoadFailed.subscribe([&](const ef::AdError& e) { codes.push_back(e.code); });
    rig.start();
    for (int i = 0; i < 10; ++i) {
        rig.net.loadRewardedVideo();
        rig.net.loadInterstitial();
        // Longer than the 18 frames an offline load takes, so each round's failure arrives before
        // the next request.
        rig.run(60);
        EXPECT_FALSE(rig.net.isRewardedVideoAvailable());
        EXPECT_FALSE(rig.net.isInterstitialReady());
    }
    // Ten requests give exactly ten failures, so no further attempt is reported on top of them.
    EXPECT_EQ(codes, std::vector<ef::AdErrorCode>(10, ef::AdErrorCode::NoConnection));
}

TEST(AdsSimulated, UnknownModeIsRejectedNamingTheAllowedOnes) {
    std::string error;
    EXPECT_EQ(SimulatedAdNetwork::create("sometimes", error), nullptr);
    // The message has to repeat the rejected word as well as list the four modes that are
    // accepted.
    for (const char* mode : {"sometimes", "offline", "instant", "normal", "flaky"})
        EXPECT_NE(error.find(mode), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(ef::makeSimulatedAdNetwork("", error), nullptr);
    EXPECT_FALSE(error.empty());
    for (const char* mode : {"offline", "instant", "normal", "flaky"}) {
        std::string e;
        auto net = SimulatedAdNetwork::create(mode, e);
        ASSERT_NE(net, nullptr) << mode;
        EXPECT_EQ(net->config().mode, mode);
        EXPECT_NE(ef::makeSimulatedAdNetwork(mode, e), nullptr) << mode;
    }
}

// --- Rewarded video ----------------------------------------------------------------------------------

TEST(AdsSimulated, RewardComesAfterTheFullVideoThenItClosesAndANewOneLoads) {
    struct Case {
        const char* mode;
        int videoFrames;
        int loadFrames;
    };
    for (const Case& c : {Case{"instant", 180, 1}, Case{"normal", 300, 60}}) {
        SCOPED_TRACE(c.mode);
        Rig rig(configFor(c.mode));
        rig.start();
        rig.loadBoth();
        EXPECT_FALSE(rig.world.ui().blocked());
        rig.net.showRewardedVideo("DefaultRewardedVideo");
        EXPECT_TRUE(rig.world.ui().blocked()) << "the overlay takes the input";
        EXPECT_EQ(rig.net.overlay().kind, AdOverlay::Rewarded);
        // The state changes at once with the call, while the matching "rewardedUnavailable" event
        // waits for the next frame.
        EXPECT_FALSE(rig.net.isRewardedVideoAvailable());
        int shownAt = rig.frame;
        rig.run(1);
        EXPECT_EQ(rig.namesAt(rig.frame),
                  (std::vector<std::string>{"rewardedOpened", "rewardedUnavailable"}));

        // With the frame already run this makes one less than the video's length: 1 + 178 = 179 of
        // 180 for the instant mode. One frame, 1/60 s, is left.
        rig.run(c.videoFrames - 2);
        EXPECT_FALSE(rig.sawSince("rewarded", shownAt));
        EXPECT_TRUE(rig.world.ui().blocked());
        EXPECT_NEAR(rig.net.overlay().remaining, 1.0f / 60, 1e-3f);
        rig.run(1);
        EXPECT_EQ(rig.frame - shownAt, c.videoFrames);
        // The reward comes before the closing, both in the same frame; headless, nobody has to
        // press a button.
        EXPECT_EQ(rig.namesAt(rig.frame), (std::vector<std::string>{"rewarded", "rewardedClosed"}));
        EXPECT_FALSE(rig.world.ui().blocked());
        EXPECT_EQ(rig.net.overlay().kind, AdOverlay::None);
        // A new video comes a load's time later, though loading is manual and the game asked for
        // none; it is announced, not reported as the outcome of a load.
        int closedAt = rig.frame;
        EXPECT_FALSE(rig.net.isRewardedVideoAvailable());
        EXPECT_EQ(rig.runUntil("rewardedAvailable"), c.loadFrames);
        EXPECT_TRUE(rig.net.isRewardedVideoAvailable());
        EXPECT_FALSE(rig.sawSince("rewardedReady", closedAt));
        // And it plays like the first.
        rig.net.showRewardedVideo("DefaultRewardedVideo");
        // The second video also has to play in full before it rewards.
        EXPECT_EQ(rig.runUntil("rewarded"), c.videoFrames);
    }
}

TEST(AdsSimulated, AfterAVideoTheNetworkKeepsTryingUntilANewOneFills) {
    // Flaky fills 60 %: the network retries by itself, silently, until one fills; a manual load asked
    // for meanwhile reports its outcome.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        ef::SimulatedAdConfig config = configFor("flaky", seed);
        // Rules out failing shows, so the only chance left is whether a load fills.
        config.showFailureRate = 0;
        Rig rig(config);
        rig.start();
        // Keeps asking until a video fills. Each round of 200 frames outlasts the longest load,
        // 2.5 s or 150 frames, and the limit of 40 stops a network that never fills.
        for (int tries = 0; !rig.net.isRewardedVideoAvailable(); ++tries) {
            ASSERT_LT(tries, 40);
            rig.net.loadRewardedVideo();
            rig.run(200);  // a flaky load takes at most 2.5 s
        }
        rig.net.showRewardedVideo("DefaultRewardedVideo");
        ASSERT_GE(rig.runUntil("rewardedClosed"), 0);
        int closedAt = rig.frame;
        // A longer limit than usual, since several failed tries may come before one fills.
        ASSERT_GE(rig.runUntil("rewardedAvailable", 3000), 0);
        EXPECT_FALSE(rig.sawSince("rewardedLoadFailed", closedAt)) << "its own tries fail silently";
        EXPECT_FALSE(rig.sawSince("rewardedReady", closedAt));
    }
}

TEST(AdsSimulated, VideoPlaysOnRealTimeWhileTheGameClockIsFrozen) {
    Rig rig(configFor("normal"));
    rig.start();
    rig.loadBoth();
    // Stops game time only; each frame still passes 1/60 s of real time, so the video takes the
    // same 300 frames as ever.
    rig.world.time().setClockRate(0);
    rig.net.showRewardedVideo("DefaultRewardedVideo");
    EXPECT_EQ(rig.runUntil("rewarded"), 300);
}

TEST(AdsSimulated, PausedApplicationStopsTheVideo) {
    Rig rig(configFor("normal"));
    rig.start();
    rig.loadBoth();
    rig.net.showRewardedVideo("DefaultRewardedVideo");
    rig.run(100);
    rig.net.onApplicationPause(true);
    // More than three times the video's length, and still no reward: paused frames do not count.
    // The 100 frames before and the 200 after add up to the 300 it needs.
    rig.run(1000);
    EXPECT_FALSE(rig.sawSince("rewarded", 0));
    rig.net.onApplicationPause(false);
    EXPECT_EQ(rig.runUntil("rewarded"), 200);
}

TEST(AdsSimulated, ClosingTheVideoEarlyGivesNoReward) {
    Rig rig(configFor("normal"));
    rig.net.setInteractive(true);
    rig.start();
    rig.loadBoth();
    rig.net.showRewardedVideo("DefaultRewardedVideo");
    rig.run(30);
    AdOverlay o = rig.net.overlay();
    EXPECT_FALSE(o.closeButtonShown);
    // The middle of the button. Its rectangle is already known while the button is hidden, so the
    // same point serves for the presses before and after it appears.
    ef::Vec2 close{o.closeButton.x + o.closeButton.w / 2, o.closeButton.y + o.closeButton.h / 2};
    EXPECT_TRUE(rig.net.handlePointer(close, true)) << "swallowed, but the button is not there yet";
    EXPECT_TRUE(rig.net.handlePointer(close, false));
    rig.run(1);
    // A press where the button will later be counts as a click on the ad itself.
    EXPECT_EQ(rig.namesAt(rig.frame), (std::vector<std::string>{"rewardedClicked"}));
    EXPECT_EQ(rig.net.overlay().kind, AdOverlay::Rewarded);

    rig.run(30);
    ASSERT_TRUE(rig.net.overlay().closeButtonShown);
    EXPECT_TRUE(rig.net.handlePointer(close, true));
    // The press alone closes the ad and frees the interface, before the release has come.
    EXPECT_FALSE(rig.world.ui().blocked());
    EXPECT_TRUE(rig.net.handlePointer(close, false)) << "the release of the closing click is ours too";
    EXPECT_FALSE(rig.net.handlePointer(close, true)) << "the game has the screen again";
    // Well past the video's 300 frames, so a reward that was only delayed would show up here.
    rig.run(600);
    EXPECT_TRUE(rig.sawSince("rewardedClosed", 0));
    EXPECT_FALSE(rig.sawSince("rewarded", 0));
}

TEST(AdsSimulated, InteractiveVideoWaitsForTheCloseButtonAfterTheReward) {
    Rig rig(configFor("instant"));
    rig.net.setInteractive(true);
    rig.start();
    rig.loadBoth();
    rig.net.showRewardedVideo("DefaultRewardedVideo");
    EXPECT_EQ(rig.runUntil("rewarded"), 180);
    // Five more seconds after the reward: with a player present the ad stays until it is closed.
    rig.run(300);
    AdOverlay o = rig.net.overlay();
    EXPECT_EQ(o.kind, AdOverlay::Rewarded);
    EXPECT_STREQ(o.label, "ads.rewardEarned");
    EXPECT_TRUE(o.closeButtonShown);
    EXPECT_TRUE(rig.world.ui().blocked());
    EXPECT_FALSE(rig.sawSince("rewardedClosed", 0));
    // Returns whether there was an ad to close, hence true here and false when asked again below.
    EXPECT_TRUE(rig.net.closeOverlay());
    rig.run(1);
    // Instant loads take no time: the next video is there in the same frame.
    EXPECT_EQ(rig.namesAt(rig.frame), (std::vector<std::string>{"rewardedClosed", "rewardedAvailable"}));
    EXPECT_FALSE(rig.net.closeOverlay());
}

// --- Interstitial ------------------------------------------------------------------------------------

TEST(AdsSimulated, HeadlessInterstitialCountsDownToItsCloseButtonAndClosesAtItsEnd) {
    Rig rig(configFor("normal"));
    rig.start();
    rig.loadBoth();
    rig.net.showInterstitial("DefaultInterstitial");
    int shownAt = rig.frame;
    EXPECT_TRUE(rig.world.ui().blocked());
    rig.run(1);
    EXPECT_EQ(rig.namesAt(rig.frame),
              (std::vector<std::string>{"interstitialOpened", "interstitialShowSucceeded"}));
    // 59 frames in. For an interstitial the remaining time runs to the close button, which shows
    // at frame 60, not to the end of the ad.
    rig.run(58);
    AdOverlay o = rig.net.overlay();
    EXPECT_EQ(o.kind, AdOverlay::Interstitial);
    EXPECT_FALSE(o.closeButtonShown);
    EXPECT_NEAR(o.remaining, 1.0f / 60, 1e-3f);
    rig.run(1);
    EXPECT_TRUE(rig.net.overlay().closeButtonShown);
    EXPECT_EQ(rig.net.overlay().remaining, 0);
    // 60 frames to the button and 120 more to the end give the 180 checked next.
    EXPECT_EQ(rig.runUntil("interstitialClosed"), 120);
    EXPECT_EQ(rig.frame - shownAt, 180);
    EXPECT_FALSE(rig.world.ui().blocked());
    EXPECT_FALSE(rig.net.isInterstitialReady()) << "no reload by itself";
}

TEST(AdsSimulated, InteractiveInterstitialClosesOnlyByItsButton) {
    Rig rig(configFor("normal"));
    rig.net.setInteractive(true);
    rig.start();
    rig.loadBoth();
    rig.net.showInterstitial("DefaultInterstitial");
    // Just inside the button's top left corner.
    ef::Vec2 close{SimulatedAdNetwork::kCloseButton.x + 1, SimulatedAdNetwork::kCloseButton.y + 1};
    ef::Vec2 middle{640, 360};
    rig.net.handlePointer(close, true);  // before the button shows: a click on the ad
    rig.net.handlePointer(close, false);
    rig.run(600);
    EXPECT_EQ(rig.net.overlay().kind, AdOverlay::Interstitial);
    EXPECT_TRUE(rig.net.handlePointer(middle, true));
    rig.net.handlePointer(middle, false);
    EXPECT_EQ(rig.net.overlay().kind, AdOverlay::Interstitial);
    // No run in between: the ad is gone as soon as the button is pressed.
    EXPECT_TRUE(rig.net.handlePointer(close, true));
    EXPECT_EQ(rig.net.overlay().kind, AdOverlay::None);
    rig.run(1);
    std::vector<std::string> after;
    for (auto& [at, name] : rig.seen)
        if (name.rfind("interstitial", 0) == 0 && name != "interstitialReady") after.push_back(name);
    // The two clicks are the early press on the button's place and the press in the middle. The
    // press that closed the ad is not counted as a click.
    EXPECT_EQ(after,
              (std::vector<std::string>{"interstitialOpened", "interstitialShowSucceeded",
                                        "interstitialClicked", "interstitialClicked", "interstitialClosed"}));
}

// --- Failures --------------------------------------------------------------------------------------

TEST(AdsSimulated, ShowFailures) {
    Rig rig(configFor("instant"));
    std::vector<ef::AdErrorCode> codes;
    // Both kinds of failure go into one list, so the check at the end also covers the order across
    // the two ad types.
    rig.net.events().interstitialShowFailed.subscribe(
        [&](const ef::AdError& e, const ef::AdInfo&) { codes.push_back(e.code); });
    rig.net.events().rewardedShowFailed.subscribe(
        [&](const ef::AdError& e, const ef::AdInfo&) { codes.push_back(e.code); });
    rig.net.showRewardedVideo("DefaultRewardedVideo");  // before init
    rig.start();
    rig.net.showInterstitial("DefaultInterstitial");  // nothing loaded
    rig.loadBoth();
    rig.net.showRewardedVideo("DefaultRewardedVideo");
    rig.net.showInterstitial("DefaultInterstitial");  // the video is up
    // The last refusal is still waiting to be delivered; this frame brings it out.
    rig.run(1);
    EXPECT_EQ(codes, (std::vector<ef::AdErrorCode>{ef::AdErrorCode::NotInitialised, ef::AdErrorCode::NotReady,
                                                   ef::AdErrorCode::AlreadyShowing}));
    EXPECT_TRUE(rig.net.isInterstitialReady()) << "a refused show keeps the ad";
}

TEST(AdsSimulated, LoadsBeforeInitFailButTheBannerWaitsForIt) {
    Rig rig(configFor("instant"));
    rig.net.loadInterstitial();
    rig.net.loadRewardedVideo();
    rig.net.loadBanner(ef::BannerSize::Standard, ef::BannerPosition::Bottom, "DefaultBanner");
    rig.run(1);
    // The failures come with the first frame's delivery, and nothing is reported for the banner,
    // neither loaded nor failed.
    EXPECT_EQ(rig.namesAt(1), (std::vector<std::string>{"interstitialLoadFailed", "rewardedLoadFailed"}));
    EXPECT_FALSE(rig.net.bannerShown());
    rig.start();
    // start returns on the frame that initialisation completes, so the waiting banner needs a
    // little longer for its own load.
    rig.run(5);
    EXPECT_TRUE(rig.sawSince("bannerLoaded", 0));
    EXPECT_TRUE(rig.net.bannerShown());
}

TEST(AdsSimulated, BadAppKeyNeverInitialisesAndIsNotLoggedInTheClear) {
    // Besides the empty key, one differs from the good key only in its capitals and one is a
    // character too long.
    for (const char* key : {"", "1A2B3C4D5", "1a2b3c4d5e"}) {
        SCOPED_TRACE(key);
        Rig rig(configFor("instant"));
        rig.net.init(key);
        // Far more than the single frame a good key takes in this mode.
        rig.run(120);
        EXPECT_FALSE(rig.sawSince("sdkInitializationCompleted", 0));
        ASSERT_FALSE(rig.world.log().lines().empty());
        // An empty text is found in any line, so the search below would fail without meaning
        // anything.
        if (!*key) continue;
        for (const std::string& line : rig.world.log().lines()) {
            EXPECT_EQ(line.find(key), std::string::npos) << line;
        }
    }
}

TEST(AdsSimulated, GoodAppKeyIsLoggedMaskedOnly) {
    Rig rig(configFor("normal"));
    rig.start();
    // Only the last two of the nine characters stay readable; each of the other seven becomes a
    // star.
    EXPECT_TRUE(rig.world.log().contains(
        "ads: initialising the simulated network (normal) with application key *******d5"));
    for (const std::string& line : rig.world.log().lines())
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

// --- Banner ------------------------------------------------------------------------------------------

TEST(AdsSimulated, BannerStripAtTheBottomWhileLoaded) {
    Rig rig(configFor("normal"));
    rig.start();
    rig.net.loadBanner(ef::BannerSize::Standard, ef::BannerPosition::Bottom, "DefaultBanner");
    EXPECT_EQ(rig.runUntil("bannerLoaded"), 60);
    ASSERT_TRUE(rig.net.bannerShown());
    // Centred across a screen 1280 wide, 320 + 640 + 320, and ending at its lower edge, 620 + 100
    // = 720.
    EXPECT_EQ(rig.net.bannerRect(), (ef::Rect{320, 620, 640, 100}));
    EXPECT_EQ(rig.net.bannerHeight(), 100);

    // Asking again with the same arguments (as the game does on each loaded event) changes nothing.
    rig.net.loadBanner(ef::BannerSize::Standard, ef::BannerPosition::Bottom, "DefaultBanner");
    // Five times the load latency, so a reload started by the repeated request would have shown as
    // a second event.
    rig.run(300);
    EXPECT_EQ(
        std::count_if(rig.seen.begin(), rig.seen.end(), [](auto& e) { return e.second == "bannerLoaded"; }),
        1);

    // At the banner's height but left of it, since the strip starts at x = 320. Presses there have
    // to reach the game.
    EXPECT_FALSE(rig.net.handlePointer({100, 650}, true)) << "beside the banner";
    rig.net.handlePointer({100, 650}, false);
    EXPECT_TRUE(rig.net.handlePointer({640, 700}, true));
    EXPECT_TRUE(rig.net.handlePointer({640, 700}, false));
    rig.run(1);
    EXPECT_EQ(rig.namesAt(rig.frame), (std::vector<std::string>{"bannerClicked", "bannerLeftApplication"}));

    rig.net.destroyBanner();
    EXPECT_FALSE(rig.net.bannerShown());
    // The same point was taken while the banner was up; once it is destroyed the press passes
    // through.
    EXPECT_FALSE(rig.net.handlePointer({640, 700}, true));
    rig.net.loadBanner(ef::BannerSize::Large, ef::BannerPosition::Top, "DefaultBanner");
    EXPECT_EQ(rig.runUntil("bannerLoaded"), 60);
    EXPECT_EQ(rig.net.bannerRect(), (ef::Rect{320, 0, 640, 180}));
}

TEST(AdsSimulated, DestroyingALoadingBannerCancelsIt) {
    Rig rig(configFor("normal"));
    rig.start();
    rig.net.loadBanner(ef::BannerSize::Standard, ef::BannerPosition::Bottom, "DefaultBanner");
    // Half of the 60 frames a banner load takes, so it is destroyed in the middle of loading.
    rig.run(30);
    rig.net.destroyBanner();
    rig.run(120);
    EXPECT_FALSE(rig.sawSince("bannerLoaded", 0));
    EXPECT_FALSE(rig.net.bannerShown());
}

// --- Automatic rewarded loading ----------------------------------------------------------------------

TEST(AdsSimulated, WithoutManualLoadingVideosLoadByThemselves) {
    Rig rig(configFor("normal"));
    rig.net.init(kKey);
    // No load is asked for: the first video starts loading once initialisation is done, so 30 and
    // 60 frames add up.
    EXPECT_EQ(rig.runUntil("rewardedAvailable"), 30 + 60);
    rig.net.showRewardedVideo("DefaultRewardedVideo");
    EXPECT_EQ(rig.runUntil("rewardedClosed"), 300);
    EXPECT_EQ(rig.runUntil("rewardedAvailable"), 60);
    EXPECT_FALSE(rig.sawSince("rewardedReady", 0)) << "ready is for requested loads";
}

// --- Flaky -------------------------------------------------------------------------------------------

// A session that keeps asking for ads and showing them; returns the events with their frames.
std::vector<std::pair<int, std::string>> flakySession(uint64_t seed) {
    Rig rig(configFor("flaky", seed));
    rig.start();
    // Each round shows what is ready and otherwise asks for it, then runs 200 frames, longer than
    // any load in this mode. A show refused because the other ad is up simply adds its event to
    // the record.
    for (int round = 0; round < 40; ++round) {
        if (rig.net.isInterstitialReady())
            rig.net.showInterstitial("DefaultInterstitial");
        else
            rig.net.loadInterstitial();
        if (rig.net.isRewardedVideoAvailable())
            rig.net.showRewardedVideo("DefaultRewardedVideo");
        else
            rig.net.loadRewardedVideo();
        rig.run(200);
    }
    return rig.seen;
}

TEST(AdsSimulated, FlakyRepeatsForTheSameSeed) {
    auto a = flakySession(7);
    // Names and frames are compared together, so the same seed has to repeat the timing too, not
    // just the outcomes.
    EXPECT_EQ(a, flakySession(7));
    EXPECT_NE(a, flakySession(8));
    auto count = [&](const char* name) {
        return std::count_if(a.begin(), a.end(), [&](auto& e) { return e.second == name; });
    };
    // Flaky means both outcomes happen.
    EXPECT_GT(count("interstitialReady"), 0);
    EXPECT_GT(count("interstitialLoadFailed"), 0);
    EXPECT_GT(count("rewarded"), 0);
    EXPECT_GT(count("rewardedLoadFailed"), 0);
}

TEST(AdsSimulated, DetachingUnblocksTheUi) {
    Rig rig(configFor("instant"));
    rig.start();
    rig.loadBoth();
    rig.net.showInterstitial("DefaultInterstitial");
    ASSERT_TRUE(rig.world.ui().blocked());
    // Detaching gives the input back but does not end the ad: the network keeps it, and attaching
    // again blocks the interface once more.
    rig.net.attach(nullptr);
    EXPECT_FALSE(rig.world.ui().blocked());
    rig.net.attach(&rig.world);
    EXPECT_TRUE(rig.world.ui().blocked()) << "the ad is still up";
}

}  // namespace
