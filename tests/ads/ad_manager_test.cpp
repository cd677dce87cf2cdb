// The ad manager against the scripted network: start-up, the single instance, banner, interstitial and
// rewarded flows, event delivery and the log lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "ads/checkads.h"
#include "platform/ads/ads_scripted.h"
#include "platform/ui/input.h"
#include "platform/core/world.h"

namespace {

constexpr double kFrame = 1.0 / 60;
using ef::AdKind;

// A world on the scripted network with one ad manager that has had its first tick.
struct Rig {
    // Declared before the world, so it is destroyed after it: the world holds a pointer to the
    // network until its own end.
    ef::ScriptedAdNetwork net;
    ef::World world;
    ADManager* ads = nullptr;

    // The network is set before the first frame because the manager starts it in that frame. Each
    // test on a Rig therefore begins with the start-up calls already recorded, but with the SDK's
    // initialisation not yet reported.
    Rig() {
        world.setAds(&net);
        ads = &world.createObject("ADManager").add<ADManager>();
        frame();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) world.runFrame(kFrame);
    }
    // The SDK reports its start and the manager's two first loads complete.
    void started(bool interstitial = true, bool rewarded = true) {
        // The order matters. The first frame delivers the initialisation event, and its handler
        // asks for the two loads that the next lines answer; the second frame delivers their
        // results. Clearing the calls last lets a test count from zero, so a later count of 1
        // means one call made by the test's own steps.
        net.completeInit();
        frame();
        net.completeLoad(AdKind::Interstitial, interstitial);
        net.completeLoad(AdKind::Rewarded, rewarded);
        frame();
        net.clearCalls();
    }
    bool logged(const std::string& line) { return world.log().contains(line); }
    // Counts lines that begin with the prefix. Searching backwards from position 0 can match only
    // at position 0, so each line adds 1 or 0; the text elsewhere in a line does not count.
    int loggedStartingWith(const std::string& prefix) {
        int n = 0;
        for (auto& l : world.log().lines()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST(AdManager, StartsTheNetworkOnItsFirstTick) {
    Rig rig;
    const std::vector<std::string> want = {"validateIntegration", std::string("init(") + EF_AD_APP_KEY + ")",
                                           "setManualLoadRewardedVideo(true)"};
    // An assertion that stops the test, because the next line reads the first three calls and
    // would run past the end of a shorter list.
    ASSERT_GE(rig.net.calls().size(), 3u);
    EXPECT_EQ(std::vector<std::string>(rig.net.calls().begin(), rig.net.calls().begin() + 3), want);
    EXPECT_TRUE(rig.net.manualRewardedLoading());
    // Ten more ticks must not start the network again.
    rig.frame(10);
    EXPECT_EQ(rig.net.callCount("init"), 1);
}

TEST(AdManager, TheApplicationKeyNeverReachesTheLog) {
    Rig rig;
    rig.started();
    // Requests a banner and an interstitial and runs three more frames, so that the search covers
    // lines logged by these paths as well as by the start-up.
    rig.ads->ShowBanner();
    rig.ads->ShowInterstitial();
    rig.frame(3);
    for (const auto& line : rig.world.log().lines())
        EXPECT_EQ(line.find(EF_AD_APP_KEY), std::string::npos) << line;
}

TEST(AdManager, SubscribesToTheTwentyOneEventsOnce) {
    Rig rig;
    ef::AdEvents& e = rig.net.events();
    const size_t counts[] = {
        e.sdkInitializationCompleted.subscriberCount(),
        e.bannerLoaded.subscriberCount(),
        e.bannerLoadFailed.subscriberCount(),
        e.bannerClicked.subscriberCount(),
        e.bannerScreenPresented.subscriberCount(),
        e.bannerScreenDismissed.subscriberCount(),
        e.bannerLeftApplication.subscriberCount(),
        e.interstitialReady.subscriberCount(),
        e.interstitialLoadFailed.subscriberCount(),
        e.interstitialOpened.subscriberCount(),
        e.interstitialClicked.subscriberCount(),
        e.interstitialShowSucceeded.subscriberCount(),
        e.interstitialShowFailed.subscriberCount(),
        e.interstitialClosed.subscriberCount(),
        e.rewardedOpened.subscriberCount(),
        e.rewardedClosed.subscriberCount(),
        e.rewardedAvailable.subscriberCount(),
        e.rewardedUnavailable.subscriberCount(),
        e.rewardedShowFailed.subscriberCount(),
        e.rewarded.subscriberCount(),
        e.rewardedClicked.subscriberCount(),
    };
    // The number printed on failure counts from 1 in the order of the list above: event 8 is
    // interstitialReady, at index 7.
    for (size_t i = 0; i < std::size(counts); ++i) EXPECT_EQ(counts[i], 1u) << "event " << i + 1;
    // The network also offers these two rewarded events, and the manager listens to neither.
    EXPECT_EQ(e.rewardedReady.subscriberCount(), 0u);
    EXPECT_EQ(e.rewardedLoadFailed.subscriberCount(), 0u);

    rig.ads->object().setShown(false);  // enabled again: no second subscription
    rig.ads->object().setShown(true);
    rig.frame();
    EXPECT_EQ(e.bannerLoaded.subscriberCount(), 1u);
    EXPECT_EQ(e.rewarded.subscriberCount(), 1u);
}

TEST(AdManager, ALaterCopyRemovesItself) {
    Rig rig;
    ef::GameObject& first = rig.ads->object();
    EXPECT_TRUE(first.keptAlive());
    EXPECT_EQ(ADManager::_instance.get(), rig.ads);

    auto& copyObj = rig.world.createObject("ADManager (2)");
    copyObj.add<ADManager>();
    // Taken while the copy still exists. After the frames only this reference may be asked about
    // it, since it turns false once the object is gone, whereas copyObj would then refer to a
    // removed object.
    ef::ObjectRef copy = copyObj;
    rig.frame(2);
    EXPECT_FALSE(copy);
    EXPECT_EQ(ADManager::_instance.get(), rig.ads);
    EXPECT_EQ(ADManager::Instance(rig.world), rig.ads);
    EXPECT_EQ(rig.net.events().bannerLoaded.subscriberCount(), 1u);
    // Still one call of each kind with two managers created: the copy gave way before it could
    // start the network a second time.
    EXPECT_EQ(rig.net.callCount("init"), 1);
    EXPECT_EQ(rig.net.callCount("validateIntegration"), 1);
}

TEST(AdManager, InstanceFindsTheFirstManagerWhenNoneIsRecorded) {
    Rig rig;
    // Forgets the recorded manager, so that Instance has to search the world and record what it
    // finds.
    ADManager::_instance.reset();
    EXPECT_EQ(ADManager::Instance(rig.world), rig.ads);
    EXPECT_EQ(ADManager::_instance.get(), rig.ads);

    rig.world.remove(rig.ads->object());
    EXPECT_EQ(ADManager::Instance(rig.world), nullptr);  // a removed manager counts as none
    rig.frame();
    EXPECT_EQ(ADManager::Instance(rig.world), nullptr);
    // A search that finds nothing leaves the record empty, not pointing at the removed manager.
    EXPECT_FALSE(ADManager::_instance);
}

TEST(AdManager, EventsArriveOnlyThroughItsFrameTickEvenWhileTheGameIsFrozen) {
    Rig rig;
    // With a clock rate of 0 game time stands still, yet frames still run. The event must wait in
    // the network's queue, unlogged, until the manager's tick in the next frame delivers it.
    rig.world.time().setClockRate(0);
    rig.net.completeInit();
    EXPECT_EQ(rig.net.pendingEventCount(), 1u);
    EXPECT_FALSE(rig.logged("ludio-script: I got SdkInitializationCompletedEvent"));
    rig.frame();
    EXPECT_EQ(rig.net.pendingEventCount(), 0u);
    EXPECT_TRUE(rig.logged("ludio-script: I got SdkInitializationCompletedEvent"));
}

TEST(AdManager, InitialisationAsksForAnInterstitialThenARewardedVideo) {
    Rig rig;
    // Drops the start-up calls, so the exact comparison below sees only what the initialisation
    // event caused, and in which order.
    rig.net.clearCalls();
    rig.net.completeInit();
    rig.frame();
    EXPECT_EQ(rig.net.calls(), (std::vector<std::string>{"loadInterstitial", "loadRewardedVideo"}));
    EXPECT_EQ(rig.net.pendingLoads(AdKind::Interstitial), 1);
    EXPECT_EQ(rig.net.pendingLoads(AdKind::Rewarded), 1);
}

TEST(AdManager, BannerRequestsAndTheReloadAfterEachLoadedBanner) {
    Rig rig;
    rig.started();
    rig.ads->ShowBanner();
    const std::string request = "loadBanner(Standard, Bottom, DefaultBanner)";
    EXPECT_EQ(rig.net.calls(), std::vector<std::string>{request});
    // The handler of the loaded event sends the same request again, which makes two. Nothing
    // answers the second one here, so the chain stops and the list stays at exactly two.
    rig.net.completeLoad(AdKind::Banner, true);
    rig.frame();
    EXPECT_EQ(rig.net.calls(), (std::vector<std::string>{request, request}));
    EXPECT_EQ(rig.loggedStartingWith("ludio-script: I got BannerOnAdLoadedEvent With AdInfo "), 1);

    rig.ads->HideBanner();
    EXPECT_EQ(rig.net.calls().back(), "destroyBanner");
    EXPECT_FALSE(rig.net.bannerShown());
}

TEST(AdManager, InterstitialShownWhenReadyOtherwiseOnlyLoaded) {
    // One ready, no reloads by the network itself: show, load only, show the newly loaded one.
    Rig rig;
    rig.started();
    // Uses up the interstitial that started() loaded. The counts from here on are running totals:
    // shows go 1, 1, 2 and loads go 0, 1, 1 over the three calls.
    rig.ads->ShowInterstitial();
    EXPECT_EQ(rig.net.callCount("showInterstitial"), 1);
    EXPECT_EQ(rig.net.calls().back(), "showInterstitial(DefaultInterstitial)");
    rig.net.closeInterstitial();
    rig.frame();
    EXPECT_EQ(rig.net.callCount("loadInterstitial"), 0);  // no event asks for a load

    rig.ads->ShowInterstitial();
    EXPECT_EQ(rig.net.callCount("showInterstitial"), 1);
    EXPECT_EQ(rig.net.callCount("loadInterstitial"), 1);
    // Answers the load that the second call asked for; only after this and a frame does the third
    // call find something to show.
    rig.net.completeLoad(AdKind::Interstitial, true);
    rig.frame();

    rig.ads->ShowInterstitial();
    EXPECT_EQ(rig.net.callCount("showInterstitial"), 2);
    EXPECT_EQ(rig.net.callCount("loadInterstitial"), 1);
}

TEST(AdManager, InterstitialBeforeInitialisationOnlyAsksForALoad) {
    Rig rig;
    rig.net.clearCalls();
    rig.ads->ShowInterstitial();
    // The exact list shows that readiness is asked first and that a negative answer leads to a
    // load, with no show attempted.
    EXPECT_EQ(rig.net.calls(), (std::vector<std::string>{"isInterstitialReady", "loadInterstitial"}));
}

TEST(AdManager, RewardedVideoWithoutVideoAsksForALoadAndDropsTheAction) {
    Rig rig;
    // The interstitial loads but the rewarded load fails, so no video is available when the test
    // asks for one.
    rig.started(true, false);
    int runs = 0;
    rig.ads->ShowRewardedVideo([&] { ++runs; });
    EXPECT_EQ(rig.net.callCount("showRewardedVideo"), 0);
    EXPECT_EQ(rig.net.callCount("loadRewardedVideo"), 1);
    EXPECT_FALSE(rig.net.showing());

    // The video loads later, and a stray reward arrives: still nothing to run.
    rig.net.completeLoad(AdKind::Rewarded, true);
    rig.frame();
    // Puts a reward event in the queue directly, without a show. Had the action from the refused
    // call been kept, this event would run it and runs would be 1.
    rig.net.post(rig.net.events().rewarded, ef::AdPlacement{"DefaultRewardedVideo"},
                 rig.net.info(AdKind::Rewarded));
    rig.frame();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(rig.loggedStartingWith("ludio-script: I got ReardedVideoOnAdRewardedEvent"), 1);
}

TEST(AdManager, TheRewardRunsTheLatestActionOnlyBeforeItsLogLine) {
    Rig rig;
    rig.started();
    std::vector<std::string> runs;
    bool loggedFirst = false;
    // The action itself looks for the reward's log line while it runs. Finding none, and then one
    // after the frame, proves that the handler runs the action first and logs second.
    rig.ads->ShowRewardedVideo([&] {
        runs.push_back("first");
        loggedFirst = rig.loggedStartingWith("ludio-script: I got ReardedVideoOnAdRewardedEvent") > 0;
    });
    EXPECT_EQ(rig.net.calls().back(), "showRewardedVideo(DefaultRewardedVideo)");
    rig.net.finishVideo(true);
    rig.frame();
    EXPECT_EQ(runs, std::vector<std::string>{"first"});
    EXPECT_FALSE(loggedFirst);
    EXPECT_EQ(rig.loggedStartingWith("ludio-script: I got ReardedVideoOnAdRewardedEvent"), 1);

    // The network is on manual loading and nothing reloads after a show, so the test supplies the
    // next video itself. Without it the second call would only ask for a load and its action would
    // not run.
    rig.net.setRewardedAvailable(true);
    rig.frame();
    rig.ads->ShowRewardedVideo([&] { runs.push_back("second"); });
    rig.net.finishVideo(true);
    rig.frame();
    // Had the first action stayed stored beside the second, "first" would appear twice here.
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "second"}));
}

TEST(AdManager, EachRewardEventRunsTheStoredActionOnce) {
    Rig rig;
    rig.started();
    int runs = 0;
    rig.ads->ShowRewardedVideo([&] { ++runs; });
    rig.net.finishVideo(true);
    rig.frame();
    EXPECT_EQ(runs, 1);
    // Idle frames must not repeat the action; only a reward event does.
    rig.frame(5);
    EXPECT_EQ(runs, 1);
    // The action stays stored: another reward event runs it again.
    rig.net.post(rig.net.events().rewarded, ef::AdPlacement{"DefaultRewardedVideo"},
                 rig.net.info(AdKind::Rewarded));
    rig.net.post(rig.net.events().rewarded, ef::AdPlacement{"DefaultRewardedVideo"},
                 rig.net.info(AdKind::Rewarded));
    rig.frame();
    // One run from the finished video, plus one for each of the two events posted above, both
    // delivered in a single frame.
    EXPECT_EQ(runs, 3);
}

TEST(AdManager, AVideoClosedEarlyOrFailingRunsNothing) {
    // One case is a video that opens and is closed without a reward, the other a show that fails.
    // Each has its own log line, which proves that the event did arrive and that runs stayed 0 in
    // spite of it.
    struct Case {
        bool failShow;
        const char* logStart;
    };
    for (const Case& c :
         {Case{false, "ludio-script: I got ReardedVideoOnAdClosedEvent With AdInfo "},
          Case{true, "ludio-script: I got RewardedVideoAdOpenedEvent With Error{code: 520"}}) {
        Rig rig;
        rig.started();
        // Must be set before the show it is to affect. In that case no video is playing
        // afterwards, so finishVideo is called only in the other one.
        if (c.failShow) rig.net.failNextShow(AdKind::Rewarded);
        int runs = 0;
        rig.ads->ShowRewardedVideo([&] { ++runs; });
        if (!c.failShow) rig.net.finishVideo(false);
        rig.frame(3);
        EXPECT_EQ(runs, 0) << c.logStart;
        EXPECT_EQ(rig.loggedStartingWith(c.logStart), 1) << c.logStart;
    }
}

TEST(AdManager, NoRewardedLoadAfterAShowUntilAskedWithNoneAvailable) {
    Rig rig;
    rig.started();
    EXPECT_TRUE(rig.ads->isRewardedVideoLoaded());
    rig.ads->ShowRewardedVideo([] {});
    rig.net.finishVideo(true);
    // Half a second of frames at 60 per second, enough to show that neither the reward nor the
    // close leads to a load.
    rig.frame(30);
    EXPECT_EQ(rig.net.callCount("loadRewardedVideo"), 0);
    EXPECT_FALSE(rig.ads->isRewardedVideoLoaded());

    rig.ads->ShowRewardedVideo([] {});
    EXPECT_EQ(rig.net.callCount("loadRewardedVideo"), 1);
    // Asking is not enough: the video counts as loaded only once the load has completed.
    EXPECT_FALSE(rig.ads->isRewardedVideoLoaded());
    rig.net.completeLoad(AdKind::Rewarded, true);
    rig.frame();
    EXPECT_TRUE(rig.ads->isRewardedVideoLoaded());
}

TEST(AdManager, TheRewardActionMayAskForTheNextVideo) {
    Rig rig;
    rig.started();
    int runs = 0;
    // A named std::function captured by reference, because a lambda cannot refer to itself through
    // an auto variable. It calls ShowRewardedVideo while the manager is still running this very
    // action, so the manager has to bear being re-entered there.
    std::function<void()> action = [&] {
        ++runs;
        rig.ads->ShowRewardedVideo(action);  // none available now: only a load
    };
    rig.ads->ShowRewardedVideo(action);
    rig.net.finishVideo(true);
    rig.frame();
    // The nested call found no video, so it neither showed one nor ran the action again.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rig.net.callCount("loadRewardedVideo"), 1);
}

TEST(AdManager, PauseAndResumeReachTheNetwork) {
    Rig rig;
    // A focus change is queued and takes effect in the next frame, so each one needs a frame
    // before its result can be checked.
    rig.world.input().queueFocus(false);
    rig.frame();
    EXPECT_TRUE(rig.net.paused());
    rig.world.input().queueFocus(true);
    rig.frame();
    EXPECT_FALSE(rig.net.paused());
    // Exactly one call for the loss of focus and one for its return; the start-up adds none.
    EXPECT_EQ(rig.net.callCount("onApplicationPause"), 2);
}

TEST(AdManager, LogLineOfEachEvent) {
    Rig rig;
    auto& net = rig.net;
    auto& e = net.events();
    const ef::AdInfo info{"banner", "scripted", "DefaultBanner"};
    const ef::AdError error{ef::AdErrorCode::NoFill, "no fill"};
    const ef::AdPlacement placement{"DefaultRewardedVideo"};
    const std::string i = info.text(), err = error.text(), p = placement.text();
    const std::string got = "ludio-script: I got ";
    // The events take different arguments, so each row wraps its own post in a function of one
    // common type. The row order has no effect on the result, since the log is cleared before each
    // case.
    struct Case {
        std::function<void()> post;
        std::string line;
    };
    // No video was requested in this test, so the rewarded row arrives with no action stored and
    // must still log its line. The loads requested by the last two rows are left unanswered and so
    // add no further events.
    const Case cases[] = {
        {[&] { net.post(e.bannerLoadFailed, error); }, got + "BannerOnAdLoadFailedEvent With Error " + err},
        {[&] { net.post(e.bannerClicked, info); }, got + "BannerOnAdClickedEvent With AdInfo " + i},
        {[&] { net.post(e.bannerScreenPresented, info); },
         got + "BannerOnAdScreenPresentedEvent With AdInfo " + i},
        {[&] { net.post(e.bannerScreenDismissed, info); },
         got + "BannerOnAdScreenDismissedEvent With AdInfo " + i},
        {[&] { net.post(e.bannerLeftApplication, info); },
         got + "BannerOnAdLeftApplicationEvent With AdInfo " + i},
        {[&] { net.post(e.interstitialReady, info); }, got + "InterstitialOnAdReadyEvent With AdInfo " + i},
        {[&] { net.post(e.interstitialLoadFailed, error); },
         got + "InterstitialOnAdLoadFailed With Error " + err},
        {[&] { net.post(e.interstitialOpened, info); }, got + "InterstitialOnAdOpenedEvent With AdInfo " + i},
        {[&] { net.post(e.interstitialClicked, info); },
         got + "InterstitialOnAdClickedEvent With AdInfo " + i},
        {[&] { net.post(e.interstitialShowSucceeded, info); },
         got + "InterstitialOnAdShowSucceededEvent With AdInfo " + i},
        {[&] { net.post(e.interstitialShowFailed, error, info); },
         got + "InterstitialOnAdShowFailedEvent With Error " + err + " And AdInfo " + i},
        {[&] { net.post(e.interstitialClosed, info); }, got + "InterstitialOnAdClosedEvent With AdInfo " + i},
        {[&] { net.post(e.rewardedOpened, info); }, got + "ReardedVideoOnAdOpenedEvent With AdInfo " + i},
        {[&] { net.post(e.rewardedClosed, info); }, got + "ReardedVideoOnAdClosedEvent With AdInfo " + i},
        {[&] { net.post(e.rewardedAvailable, info); }, got + "ReardedVideoOnAdAvailable With AdInfo " + i},
        {[&] { net.post(e.rewardedUnavailable); }, got + "ReardedVideoOnAdUnavailable"},
        {[&] { net.post(e.rewardedShowFailed, error, info); },
         got + "RewardedVideoAdOpenedEvent With Error" + err + "And AdInfo " + i},
        {[&] { net.post(e.rewarded, placement, info); },
         got + "ReardedVideoOnAdRewardedEvent With Placement" + p + "And AdInfo " + i},
        {[&] { net.post(e.rewardedClicked, placement, info); },
         got + "ReardedVideoOnAdClickedEvent With Placement" + p + "And AdInfo " + i},
        {[&] { net.post(e.bannerLoaded, info); }, got + "BannerOnAdLoadedEvent With AdInfo " + i},
        {[&] { net.post(e.sdkInitializationCompleted); }, got + "SdkInitializationCompletedEvent"},
    };
    for (const Case& c : cases) {
        rig.world.log().clear();
        c.post();
        rig.frame();
        EXPECT_TRUE(rig.logged(c.line)) << c.line;
        // Exactly one event line per post: a handler subscribed twice, or a second handler
        // answering the same event, would make it two.
        EXPECT_EQ(rig.loggedStartingWith(got), 1) << c.line;
    }
}

TEST(AdManager, HandlersOutlivedByTheNetworkDoNothing) {
    // Lives outside the inner block on purpose, so the network survives the world and the manager
    // that subscribed to it.
    ef::ScriptedAdNetwork net;
    {
        ef::World world;
        world.setAds(&net);
        world.createObject("ADManager").add<ADManager>();
        world.runFrame(kFrame);
    }
    net.completeInit();
    // Delivered by hand, as no manager is left to do it in its tick. A handler still attached
    // would use the destroyed manager and ask for an interstitial.
    net.deliverEvents();  // the manager and its world are gone
    EXPECT_EQ(net.callCount("loadInterstitial"), 0);
}

TEST(CheckAds, IsRegisteredAndHoldsNoFields) {
    ef::World world;
    auto& c = world.createObject("checkads").add<checkads>();
    world.runFrame(kFrame);
    EXPECT_EQ(c.classInfo().name, "checkads");
    EXPECT_TRUE(c.classInfo().fields.empty());
}

TEST(AdManager, PrefabBringsTheManagerAndKeepsItAlive) {
    ef::ScriptedAdNetwork net;
    ef::World world({.assetRoot = EF_SOURCE_DIR "/assets"});
    world.setAds(&net);
    ef::GameObject* prefab = world.prefab("prefabs/ad_manager.json");
    ASSERT_NE(prefab, nullptr);
    ef::GameObject& obj = world.spawn(*prefab, {0, 0, 0}, 0);
    world.runFrame(kFrame);
    // The recorded manager must be the one on the spawned object, not the one on the prefab it was
    // made from. The single init below likewise shows that only one of the two ran.
    EXPECT_EQ(ADManager::Instance(world), obj.get<ADManager>());
    EXPECT_TRUE(obj.keptAlive());
    EXPECT_EQ(net.callCount("init"), 1);
}

}  // namespace
