// The ad-mediation interface: event queueing and delivery, text forms, and the scripted network.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/ads/ads_scripted.h"

namespace {

using ef::AdError;
using ef::AdErrorCode;
using ef::AdInfo;
using ef::AdKind;
using ef::AdPlacement;
using Names = std::vector<std::string>;

// Records the name of every event the network delivers, through ordinary subscriptions.
struct Recorder {
    // Names pile up in delivery order until take() hands them over and leaves the vector empty, so
    // a test can check one step at a time. Tests that expect silence read this vector directly.
    Names names;
    // Filled only by the rewarded handler, with the placement name the event carried. It is not
    // emptied by take(), so it covers the whole life of the Recorder.
    std::vector<std::string> rewardPlacements;

    // Subscribes one handler per event. The handlers hold the address of this Recorder, so it must
    // stay where it is, neither copied nor moved, while the network can still deliver.
    explicit Recorder(ef::AdNetwork& net) {
        ef::AdEvents& e = net.events();
        // Each of these three helpers takes an event name and returns a handler that appends it.
        // They differ only in how many arguments the handler accepts: none here, one for `one`,
        // two for `two`. The name is kept as a bare pointer, which holds because the callers pass
        // string literals.
        auto plain = [this](const char* n) { return [this, n] { names.push_back(n); }; };
        // The generic parameter lets the same helper serve events that carry an AdInfo, an AdError
        // or an AdPlacement, since the argument itself is ignored.
        auto one = [this](const char* n) { return [this, n](const auto&) { names.push_back(n); }; };
        auto two = [this](const char* n) {
            return [this, n](const auto&, const auto&) { names.push_back(n); };
        };
        e.sdkInitializationCompleted.subscribe(plain("sdkInitializationCompleted"));
        e.bannerLoaded.subscribe(one("bannerLoaded"));
        e.bannerLoadFailed.subscribe(one("bannerLoadFailed"));
        e.bannerClicked.subscribe(one("bannerClicked"));
        e.bannerScreenPresented.subscribe(one("bannerScreenPresented"));
        e.bannerScreenDismissed.subscribe(one("bannerScreenDismissed"));
        e.bannerLeftApplication.subscribe(one("bannerLeftApplication"));
        e.interstitialReady.subscribe(one("interstitialReady"));
        e.interstitialLoadFailed.subscribe(one("interstitialLoadFailed"));
        e.interstitialOpened.subscribe(one("interstitialOpened"));
        e.interstitialClicked.subscribe(one("interstitialClicked"));
        e.interstitialShowSucceeded.subscribe(one("interstitialShowSucceeded"));
        e.interstitialShowFailed.subscribe(two("interstitialShowFailed"));
        e.interstitialClosed.subscribe(one("interstitialClosed"));
        e.rewardedOpened.subscribe(one("rewardedOpened"));
        e.rewardedClosed.subscribe(one("rewardedClosed"));
        e.rewardedAvailable.subscribe(one("rewardedAvailable"));
        e.rewardedUnavailable.subscribe(plain("rewardedUnavailable"));
        e.rewardedShowFailed.subscribe(two("rewardedShowFailed"));
        // Written out by hand because this handler also keeps the placement, which the helpers
        // throw away. The name is still pushed, so take() shows the reward in its place among the
        // other events.
        e.rewarded.subscribe([this](const AdPlacement& p, const AdInfo&) {
            names.push_back("rewarded");
            rewardPlacements.push_back(p.name);
        });
        e.rewardedClicked.subscribe(two("rewardedClicked"));
        e.rewardedReady.subscribe(one("rewardedReady"));
        e.rewardedLoadFailed.subscribe(one("rewardedLoadFailed"));
    }
    // The names delivered since the last take.
    Names take() { return std::exchange(names, {}); }
};

// --- Queue and delivery ------------------------------------------------------------------------------

TEST(AdsEvents, NothingReachesSubscribersBeforeDeliverEvents) {
    ef::ScriptedAdNetwork net;
    Recorder rec(net);
    // Queues sdkInitializationCompleted. Together with the posted click that makes two waiting
    // events, and the Recorder must still be empty, since only deliverEvents() runs handlers.
    net.completeInit();
    net.post(net.events().bannerClicked, AdInfo{"banner", "x", "DefaultBanner"});
    EXPECT_TRUE(rec.names.empty());
    EXPECT_EQ(net.pendingEventNames(), (Names{"sdkInitializationCompleted", "bannerClicked"}));

    net.deliverEvents();
    EXPECT_EQ(rec.take(), (Names{"sdkInitializationCompleted", "bannerClicked"}));
    EXPECT_EQ(net.pendingEventCount(), 0u);
    // The queue is empty by now, so a second delivery must find nothing to repeat. The take()
    // above cleared the names, which means anything seen here would be a repeated event.
    net.deliverEvents();
    EXPECT_TRUE(rec.names.empty()) << "an event is delivered once";
}

// Two orders are checked at once. Events leave in the order they were posted, and each one reaches
// its subscribers in the order they subscribed. Posting 1, unavailable, 2 therefore gives a:1,
// b:1, unavailable, a:2, b:2, and not both readies for subscriber a first.
TEST(AdsEvents, DeliveredInQueueOrderToEverySubscriberInSubscriptionOrder) {
    ef::ScriptedAdNetwork net;
    std::vector<std::string> seen;
    net.events().interstitialReady.subscribe([&](const AdInfo& i) { seen.push_back("a:" + i.placement); });
    net.events().interstitialReady.subscribe([&](const AdInfo& i) { seen.push_back("b:" + i.placement); });
    net.events().rewardedUnavailable.subscribe([&] { seen.push_back("unavailable"); });
    net.post(net.events().interstitialReady, AdInfo{"interstitial", "x", "1"});
    net.post(net.events().rewardedUnavailable);
    net.post(net.events().interstitialReady, AdInfo{"interstitial", "x", "2"});
    net.deliverEvents();
    EXPECT_EQ(seen, (std::vector<std::string>{"a:1", "b:1", "unavailable", "a:2", "b:2"}));
    EXPECT_EQ(net.events().interstitialReady.subscriberCount(), 2u);
}

// Delivery must not feed on itself. A handler that queues new events, or calls deliverEvents()
// again, leaves them for the next outer call, so one round always works on what was waiting when
// it began.
TEST(AdsEvents, WhatHandlersCauseWaitsForTheNextDelivery) {
    ef::ScriptedAdNetwork net;
    Recorder rec(net);
    // The Recorder subscribed first, so its name is already stored when the handler below runs.
    // The size added is therefore 1 if the nested delivery does nothing, and would be 2 if it had
    // let interstitialShowFailed through.
    int nestedDeliveries = 0;
    // A handler that asks for a show (queueing show failed) and tries to deliver from inside.
    net.events().sdkInitializationCompleted.subscribe([&] {
        // Nothing was loaded, so this show fails and queues interstitialShowFailed. That gives the
        // nested deliverEvents() on the next line something it could wrongly deliver.
        net.showInterstitial("DefaultInterstitial");
        net.deliverEvents();
        nestedDeliveries += static_cast<int>(rec.names.size());
    });
    net.completeInit();
    net.deliverEvents();
    EXPECT_EQ(rec.take(), (Names{"sdkInitializationCompleted"}));
    EXPECT_EQ(nestedDeliveries, 1) << "the nested deliverEvents delivered nothing more";
    EXPECT_EQ(net.pendingEventNames(), (Names{"interstitialShowFailed"}));
    net.deliverEvents();
    EXPECT_EQ(rec.take(), (Names{"interstitialShowFailed"}));
}

TEST(AdsEvents, MonitorSeesNameAndArgumentTextsBeforeSubscribers) {
    ef::ScriptedAdNetwork net;
    std::vector<std::string> order;
    // The monitor writes the event name, a space and the argument texts into the same vector as
    // the subscriber, so the order of entries shows which ran first. An event without arguments
    // gives an empty text, which is why the last expected entry ends in a space.
    net.setEventMonitor([&](std::string_view name, const std::string& args) {
        order.push_back(std::string(name) + " " + args);
    });
    net.events().rewarded.subscribe([&](const AdPlacement&, const AdInfo&) { order.push_back("handler"); });
    // Only the placement name is given, so the expected text also fixes the defaults of
    // AdPlacement, a reward called "reward" with the amount 1. The two argument texts are joined
    // by a comma and a space.
    net.post(net.events().rewarded, AdPlacement{"DefaultRewardedVideo"},
             AdInfo{"rewarded_video", "scripted", "DefaultRewardedVideo"});
    net.post(net.events().sdkInitializationCompleted);
    net.deliverEvents();
    EXPECT_EQ(order,
              (std::vector<std::string>{
                  "rewarded {placement: DefaultRewardedVideo, reward: reward x1}, {adUnit: rewarded_video, "
                  "network: scripted, placement: DefaultRewardedVideo}",
                  "handler", "sdkInitializationCompleted "}));
}

// --- Text forms and the application key --------------------------------------------------------------

TEST(AdsText, RecordsReadAsTheirFields) {
    // The extra parentheses keep the commas inside the braces from being read by the macro as
    // separate arguments.
    EXPECT_EQ((AdInfo{"banner", "simulated", "DefaultBanner"}.text()),
              "{adUnit: banner, network: simulated, placement: DefaultBanner}");
    // The code is printed as its number and not as its name, so this pins the numeric values of
    // the enumerators: NoFill must stay 509 and NoConnection 1000.
    EXPECT_EQ((AdError{AdErrorCode::NoFill, "no fill"}.text()), "{code: 509, message: no fill}");
    EXPECT_EQ((AdError{AdErrorCode::NoConnection, "offline"}.text()), "{code: 1000, message: offline}");
    EXPECT_EQ((AdPlacement{"DefaultRewardedVideo", "life", 2}.text()),
              "{placement: DefaultRewardedVideo, reward: life x2}");
}

TEST(AdsText, AppKeyIsMaskedButItsLastTwoCharacters) {
    struct Case {
        const char* key;
        const char* masked;
    };
    // Masking keeps the length of the key. With nine characters seven become stars and d5 stays,
    // and with three only the first is hidden. A key of two characters or fewer is masked
    // completely, since showing its last two would reveal all of it.
    const Case cases[] = {{"1a2b3c4d5", "*******d5"}, {"abc", "*bc"}, {"ab", "**"}, {"a", "*"}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(ef::maskAppKey(c.key), c.masked) << c.key;
}

TEST(AdsText, AppKeyMustBeNineLowercaseHexDigits) {
    struct Case {
        const char* key;
        bool valid;
    };
    // Each refused key breaks one part of the rule: capitals, eight digits, ten digits, a letter
    // past f, nothing at all, and a leading space that brings the length to nine without being a
    // digit. The check therefore has to look at both length and characters, and must not trim.
    const Case cases[] = {{"1a2b3c4d5", true},  {"000000000", true}, {"abcdef012", true},
                          {"1A2B3C4D5", false}, {"1a2b3c4d", false}, {"1a2b3c4d50", false},
                          {"1a2b3c4dg", false}, {"", false},         {" 1a2b3c4d", false}};
    for (const Case& c : cases) EXPECT_EQ(ef::isValidAppKey(c.key), c.valid) << "'" << c.key << "'";
}

// --- Scripted network ------------------------------------------------------------------------------

TEST(AdsScripted, RecordsEveryCallWithItsArguments) {
    ef::ScriptedAdNetwork net;
    net.validateIntegration();
    net.init("1a2b3c4d5");
    net.setManualLoadRewardedVideo(true);
    net.onApplicationPause(true);
    net.onApplicationPause(false);
    net.loadBanner(ef::BannerSize::Standard, ef::BannerPosition::Bottom, "DefaultBanner");
    net.destroyBanner();
    EXPECT_FALSE(net.isInterstitialReady());
    net.loadInterstitial();
    net.showInterstitial("DefaultInterstitial");
    EXPECT_FALSE(net.isRewardedVideoAvailable());
    net.loadRewardedVideo();
    net.showRewardedVideo("DefaultRewardedVideo");
    EXPECT_EQ(net.calls(),
              (Names{"validateIntegration", "init(1a2b3c4d5)", "setManualLoadRewardedVideo(true)",
                     "onApplicationPause(true)", "onApplicationPause(false)",
                     "loadBanner(Standard, Bottom, DefaultBanner)", "destroyBanner", "isInterstitialReady",
                     "loadInterstitial", "showInterstitial(DefaultInterstitial)", "isRewardedVideoAvailable",
                     "loadRewardedVideo", "showRewardedVideo(DefaultRewardedVideo)"}));
    // callCount compares the part before the parenthesis, so the calls with true and with false
    // both count. It must match the whole name, or "load" would also count loadBanner,
    // loadInterstitial and loadRewardedVideo.
    EXPECT_EQ(net.callCount("onApplicationPause"), 2);
    EXPECT_EQ(net.callCount("loadBanner"), 1);
    EXPECT_EQ(net.callCount("load"), 0) << "names match whole";
    EXPECT_TRUE(net.manualRewardedLoading());
    // The last pause call passed false, so the network follows the latest value and does not
    // remember that it was paused once.
    EXPECT_FALSE(net.paused());
    net.clearCalls();
    EXPECT_TRUE(net.calls().empty());
}

TEST(AdsScripted, NothingHappensOnItsOwn) {
    ef::ScriptedAdNetwork net;
    net.init("1a2b3c4d5");
    net.loadInterstitial();
    net.loadRewardedVideo();
    net.loadBanner(ef::BannerSize::Standard, ef::BannerPosition::Bottom, "DefaultBanner");
    // Six hundred steps of a sixtieth of a second make ten seconds of game time. Neither init nor
    // the three load requests may turn into an event in that time; a test has to script each
    // outcome itself with completeInit or completeLoad.
    for (int i = 0; i < 600; ++i) net.update(1.0f / 60);
    EXPECT_EQ(net.pendingEventCount(), 0u);
    EXPECT_FALSE(net.isInterstitialReady());
    EXPECT_FALSE(net.isRewardedVideoAvailable());
    EXPECT_FALSE(net.bannerShown());
    // The request is not lost either. It stays pending until completeLoad or a similar call
    // settles it.
    EXPECT_EQ(net.pendingLoads(AdKind::Interstitial), 1);
}

// Follows one rewarded video through load, show and finish, delivering after each step so that the
// events of each step are seen apart. A finished load gives ready and then available, the show
// gives opened and then unavailable, and the end gives the reward before the close.
TEST(AdsScripted, RewardedVideoWatchedToTheEndRewardsThenCloses) {
    ef::ScriptedAdNetwork net;
    Recorder rec(net);
    net.setManualLoadRewardedVideo(true);
    net.loadRewardedVideo();
    ASSERT_TRUE(net.completeLoad(AdKind::Rewarded, true));
    net.deliverEvents();
    EXPECT_EQ(rec.take(), (Names{"rewardedReady", "rewardedAvailable"}));
    EXPECT_TRUE(net.isRewardedVideoAvailable());

    net.showRewardedVideo("DefaultRewardedVideo");
    net.deliverEvents();
    EXPECT_EQ(rec.take(), (Names{"rewardedOpened", "rewardedUnavailable"}));
    EXPECT_EQ(net.showing(), AdKind::Rewarded);
    // Availability drops when the show starts and not when the video ends, which matches the
    // rewardedUnavailable event delivered together with rewardedOpened.
    EXPECT_FALSE(net.isRewardedVideoAvailable()) << "a shown video is used up";

    ASSERT_TRUE(net.finishVideo(true));
    net.deliverEvents();
    EXPECT_EQ(rec.take(), (Names{"rewarded", "rewardedClosed"}));
    EXPECT_EQ(rec.rewardPlacements, (Names{"DefaultRewardedVideo"}));
    // showing() gives the kind of the ad that is up, or no value when none is. Finishing clears
    // it, and a second finishVideo then returns false and does not pay the reward twice.
    EXPECT_FALSE(net.showing());
    EXPECT_FALSE(net.finishVideo(true)) << "nothing left to finish";
}

TEST(AdsScripted, RewardedVideoClosedEarlyGivesNoReward) {
    ef::ScriptedAdNetwork net;
    Recorder rec(net);
    // Makes a video available without a load, so rewardedAvailable is queued but not
    // rewardedReady. All steps run before the single delivery, which shows the queue keeps the
    // order of the whole sequence.
    net.setRewardedAvailable(true);
    net.showRewardedVideo("DefaultRewardedVideo");
    ASSERT_TRUE(net.finishVideo(false));
    net.deliverEvents();
    EXPECT_EQ(rec.take(),
              (Names{"rewardedAvailable", "rewardedOpened", "rewardedUnavailable", "rewardedClosed"}));
    EXPECT_TRUE(rec.rewardPlacements.empty());
}

TEST(AdsScripted, InterstitialShowsOnceAndCloses) {
    ef::ScriptedAdNetwork net;
    Recorder rec(net);
    net.loadInterstitial();
    ASSERT_TRUE(net.completeLoad(AdKind::Interstitial, true));
    EXPECT_TRUE(net.isInterstitialReady());
    net.showInterstitial("DefaultInterstitial");
    ASSERT_TRUE(net.closeInterstitial());
    // The state changes at the moment of the call and not at delivery. The first show has already
    // used the ad up although none of its events has been delivered yet, so this one fails.
    net.showInterstitial("DefaultInterstitial");  // used up: fails
    net.deliverEvents();
    EXPECT_EQ(rec.take(), (Names{"interstitialReady", "interstitialOpened", "interstitialShowSucceeded",
                                 "interstitialClosed", "interstitialShowFailed"}));
    // No interstitial is up: the first was closed and the second never opened. closeInterstitial
    // reports that with false.
    EXPECT_FALSE(net.closeInterstitial());
}

// Runs success and failure for each kind against a fresh network. Only the rewarded kind answers a
// good load with two events, because it announces both the loaded video and the change in
// availability.
TEST(AdsScripted, LoadOutcomesPerKind) {
    struct Case {
        AdKind kind;
        bool success;
        Names events;
    };
    const Case cases[] = {
        {AdKind::Banner, true, {"bannerLoaded"}},
        {AdKind::Banner, false, {"bannerLoadFailed"}},
        {AdKind::Interstitial, true, {"interstitialReady"}},
        {AdKind::Interstitial, false, {"interstitialLoadFailed"}},
        {AdKind::Rewarded, true, {"rewardedReady", "rewardedAvailable"}},
        {AdKind::Rewarded, false, {"rewardedLoadFailed"}},
    };
    for (const Case& c : cases) {
        // Gives each row its own number, twice the kind plus one for success, so a failed check
        // tells which row it came from.
        SCOPED_TRACE(static_cast<int>(c.kind) * 2 + c.success);
        ef::ScriptedAdNetwork net;
        Recorder rec(net);
        EXPECT_FALSE(net.completeLoad(c.kind, c.success)) << "nothing pending yet";
        // All three kinds are requested although only one is completed. The checks on bannerShown,
        // isInterstitialReady and isRewardedVideoAvailable below then prove that settling one kind
        // leaves the other two alone.
        net.loadBanner(ef::BannerSize::Standard, ef::BannerPosition::Bottom, "DefaultBanner");
        net.loadInterstitial();
        net.loadRewardedVideo();
        ASSERT_TRUE(net.completeLoad(c.kind, c.success));
        net.deliverEvents();
        EXPECT_EQ(rec.take(), c.events);
        EXPECT_EQ(net.pendingLoads(c.kind), 0);
        EXPECT_EQ(net.bannerShown(), c.kind == AdKind::Banner && c.success);
        EXPECT_EQ(net.isInterstitialReady(), c.kind == AdKind::Interstitial && c.success);
        EXPECT_EQ(net.isRewardedVideoAvailable(), c.kind == AdKind::Rewarded && c.success);
    }
}

TEST(AdsScripted, LoadFailureCarriesTheGivenError) {
    ef::ScriptedAdNetwork net;
    std::string seen;
    net.events().interstitialLoadFailed.subscribe([&](const AdError& e) { seen = e.text(); });
    net.loadInterstitial();
    // The third argument is the error handed to the subscriber. Its text is compared whole, so
    // both the code and the message must arrive unchanged.
    net.completeLoad(AdKind::Interstitial, false, {AdErrorCode::NoConnection, "offline"});
    net.deliverEvents();
    EXPECT_EQ(seen, "{code: 1000, message: offline}");
}

// Tries three reasons for a refused show on both full-screen kinds, six runs in all. Each run must
// give exactly one error with the expected code and no opened event.
TEST(AdsScripted, ShowFailures) {
    struct Case {
        const char* what;
        bool loaded;
        bool failNext;
        bool otherShowing;
        AdErrorCode code;
    };
    // In the last row the ad is loaded on purpose. Were it not, the refusal could come from
    // NotReady, and the row would no longer show that an ad already up is reason enough.
    const Case cases[] = {
        {"nothing loaded", false, false, false, AdErrorCode::NotReady},
        {"scripted failure", true, true, false, AdErrorCode::ShowFailed},
        {"another ad up", true, false, true, AdErrorCode::AlreadyShowing},
    };
    for (AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) +
                         (kind == AdKind::Rewarded ? " (rewarded)" : " (interstitial)"));
            ef::ScriptedAdNetwork net;
            std::vector<AdErrorCode> codes;
            int opened = 0;
            net.events().interstitialShowFailed.subscribe(
                [&](const AdError& e, const AdInfo&) { codes.push_back(e.code); });
            net.events().rewardedShowFailed.subscribe(
                [&](const AdError& e, const AdInfo&) { codes.push_back(e.code); });
            net.events().interstitialOpened.subscribe([&](const AdInfo&) { ++opened; });
            net.events().rewardedOpened.subscribe([&](const AdInfo&) { ++opened; });
            if (c.otherShowing) {
                // The other kind is up.
                AdKind other = kind == AdKind::Rewarded ? AdKind::Interstitial : AdKind::Rewarded;
                // Readies only the other kind and shows it, so one full-screen ad is up when the
                // kind under test is asked for.
                net.setInterstitialReady(other == AdKind::Interstitial);
                net.setRewardedAvailable(other == AdKind::Rewarded);
                other == AdKind::Rewarded ? net.showRewardedVideo("x") : net.showInterstitial("x");
                net.deliverEvents();
                // The other ad has just counted as opened. The count starts again so that the
                // check for zero below speaks only of the show under test.
                opened = 0;
            }
            net.setInterstitialReady(c.loaded && kind == AdKind::Interstitial);
            net.setRewardedAvailable(c.loaded && kind == AdKind::Rewarded);
            if (c.failNext) net.failNextShow(kind);
            kind == AdKind::Rewarded ? net.showRewardedVideo("p") : net.showInterstitial("p");
            net.deliverEvents();
            EXPECT_EQ(codes, std::vector<AdErrorCode>{c.code});
            EXPECT_EQ(opened, 0);
            if (c.failNext) {
                // A scripted failure still consumes the ad. That is why the next line has to make
                // one ready again before the second show, which must open normally.
                EXPECT_FALSE(net.isInterstitialReady() || net.isRewardedVideoAvailable()) << "used up";
                kind == AdKind::Rewarded ? net.setRewardedAvailable(true) : net.setInterstitialReady(true);
                kind == AdKind::Rewarded ? net.showRewardedVideo("p") : net.showInterstitial("p");
                net.deliverEvents();
                EXPECT_EQ(opened, 1) << "the failure was for one show only";
            }
        }
    }
}

TEST(AdsScripted, DestroyBannerDropsTheBannerAndItsPendingLoads) {
    ef::ScriptedAdNetwork net;
    net.loadBanner(ef::BannerSize::Standard, ef::BannerPosition::Bottom, "DefaultBanner");
    ASSERT_TRUE(net.completeLoad(AdKind::Banner, true));
    // Asks for a second banner while the first is up, so that destroyBanner has both a shown
    // banner and a pending load to drop.
    net.loadBanner(ef::BannerSize::Standard, ef::BannerPosition::Bottom, "DefaultBanner");
    net.loadInterstitial();
    EXPECT_TRUE(net.bannerShown());
    net.destroyBanner();
    EXPECT_FALSE(net.bannerShown());
    EXPECT_EQ(net.pendingLoads(AdKind::Banner), 0);
    // With the load dropped there is nothing to complete. A late answer therefore cannot bring a
    // banner back after it was destroyed.
    EXPECT_FALSE(net.completeLoad(AdKind::Banner, true));
    EXPECT_EQ(net.pendingLoads(AdKind::Interstitial), 1) << "other loads stay";
}

// A new network starts with no video, so the first false changes nothing, and neither does the
// second true. Four calls leave two events.
TEST(AdsScripted, AvailabilityEventsOnlyOnChange) {
    ef::ScriptedAdNetwork net;
    net.setRewardedAvailable(false);
    net.setRewardedAvailable(true);
    net.setRewardedAvailable(true);
    net.setRewardedAvailable(false);
    EXPECT_EQ(net.pendingEventNames(), (Names{"rewardedAvailable", "rewardedUnavailable"}));
}

TEST(AdsScripted, EventsCarryThePlacementOfTheShow) {
    ef::ScriptedAdNetwork net;
    std::vector<std::string> placements;
    net.events().interstitialOpened.subscribe([&](const AdInfo& i) { placements.push_back(i.placement); });
    net.events().rewardedClosed.subscribe([&](const AdInfo& i) { placements.push_back(i.placement); });
    net.setInterstitialReady(true);
    net.showInterstitial("DefaultInterstitial");
    // closeInterstitial and finishVideo are not told a placement, so the network has to remember
    // the one given to the show. The rewardedClosed entry below depends on that.
    net.closeInterstitial();
    net.setRewardedAvailable(true);
    net.showRewardedVideo("DefaultRewardedVideo");
    net.finishVideo(true);
    net.deliverEvents();
    EXPECT_EQ(placements, (std::vector<std::string>{"DefaultInterstitial", "DefaultRewardedVideo"}));
}

// The default network takes the same calls and ten seconds of updates without ever having an ad.
// The failed show is the only event waiting at the end, so init and the loads leave nothing in the
// queue, and a game on this network cannot count on hearing back from them.
TEST(AdsDefault, TheWorldsDefaultNetworkNeverFills) {
    auto net = ef::makeDefaultAdNetwork();
    net->init("1a2b3c4d5");
    net->setManualLoadRewardedVideo(true);
    net->loadInterstitial();
    net->loadRewardedVideo();
    for (int i = 0; i < 600; ++i) net->update(1.0f / 60);
    net->showRewardedVideo("DefaultRewardedVideo");
    EXPECT_FALSE(net->isInterstitialReady());
    EXPECT_FALSE(net->isRewardedVideoAvailable());
    EXPECT_EQ(net->pendingEventNames(), (Names{"rewardedShowFailed"}));
}

}  // namespace
