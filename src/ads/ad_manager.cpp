/*
 * Joins the game to the world's ad network through one surviving component: it starts the network,
 * passes frames and app pauses to it, requests banners, interstitials and rewarded videos, and
 * logs what the network reports. A manager created while no live one exists claims the shared
 * _instance; a later one marks itself duplicate_, which turns its remaining lifecycle hooks into
 * no-ops. Requests go out through the Show and Hide methods, and results come back through
 * handlers that subscribe() attaches to the network's events. Most handlers only log, but finished
 * initialization also loads the first ads, and a reward runs the callback stored by
 * ShowRewardedVideo.
 */
#include "ads/ad_manager.h"

#include <string_view>

#include "platform/core/world.h"

namespace {

// The network's application key is a build setting (EF_AD_APP_KEY); it is never written to the log.
constexpr std::string_view kAppKey = EF_AD_APP_KEY;

// Being constexpr, it lets the static_assert below stop the build on a malformed key. The length
// is tested first, so "abc" fails at once with 3 characters, while "00000000F" has the right 9 but
// fails on the uppercase F.
constexpr bool wellFormedKey(std::string_view key) {
    if (key.size() != 9) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
static_assert(wellFormedKey(kAppKey), "EF_AD_APP_KEY must be 9 lowercase hexadecimal digits");

constexpr const char* kBannerPlacement = "DefaultBanner";
constexpr const char* kInterstitialPlacement = "DefaultInterstitial";
constexpr const char* kRewardedPlacement = "DefaultRewardedVideo";

const std::string kPrefix = "ludio-script: I got ";

// A handle to an object already marked for removal counts as dead, so a successor can take over
// before the old object is actually gone.
bool live(const ef::Ref<ADManager>& m) {
    return m && !m->object().removing();
}

}  // namespace

ef::Ref<ADManager> ADManager::_instance;

// The strings are the names these members are registered under, separate from the C++ identifiers,
// so renaming a method leaves its registered name as it was. The rewarded video methods are not
// registered here.
void ADManager::describe(ef::ClassBuilder<ADManager>& c) {
    c.staticField("_instance", &ADManager::_instance);
    c.operation("ShowBanner", &ADManager::ShowBanner);
    c.operation("HideBanner", &ADManager::HideBanner);
    c.operation("ShowInterstitial", &ADManager::ShowInterstitial);
}
EF_COMPONENT(ADManager);

// Returns the live manager, or searches the world for one when there is none, which lets a caller
// get a manager whose onCreate has not claimed the handle yet. The result is null when no object
// qualifies, so callers must check it.
ADManager* ADManager::Instance(ef::World& world) {
    if (!live(_instance)) {
        _instance.reset();
        for (ef::GameObject* obj : world.objects()) {
            // Hidden objects and those on their way out are passed over, and a duplicate is
            // refused below, so a rejected newcomer cannot be adopted.
            if (!obj->shown() || obj->removing()) continue;
            if (auto* m = obj->get<ADManager>(); m && !m->duplicate_) {
                _instance = m;
                world.keepAlive(*obj);
                break;
            }
        }
    }
    return _instance.get();
}

// Three cases: no live manager, so this one claims the role; another live manager, so this one
// withdraws; or Instance() has already adopted this one, so neither branch runs and it is not
// taken for its own duplicate.
void ADManager::onCreate() {
    if (!live(_instance)) {
        _instance = this;
        world().keepAlive(object());
    } else if (_instance.get() != this) {
        // The first ad manager stays; the newcomer goes before it starts or subscribes to anything.
        duplicate_ = true;
        // The whole object goes, with any other components on it. The flag is set beforehand
        // because the hooks below test it.
        world().remove(object());
    }
}

void ADManager::onEnable() {
    if (duplicate_) return;
    ef::AdNetwork& ads = world().ads();
    // Enabling again with the same network must not subscribe twice, or each event would run its
    // handler twice. A network at a different address gets its own subscriptions.
    if (subscribedTo_ == &ads) return;
    subscribedTo_ = &ads;
    subscribe(ads);
}

void ADManager::onFirstTick() {
    if (duplicate_) return;
    ef::AdNetwork& ads = world().ads();
    ads.validateIntegration();
    ads.init(std::string(kAppKey));
    // With manual loading on, this class asks for rewarded videos itself: once when initialization
    // completes, and again when ShowRewardedVideo finds none available.
    ads.setManualLoadRewardedVideo(true);
}

void ADManager::onFrame() {
    if (duplicate_) return;
    world().ads().deliverEvents();
}

void ADManager::onAppPause(bool paused) {
    if (duplicate_) return;
    world().ads().onApplicationPause(paused);
}

// --- Operations ------------------------------------------------------------------------------------

void ADManager::ShowBanner() {
    world().ads().loadBanner(ef::BannerSize::Standard, ef::BannerPosition::Bottom, kBannerPlacement);
}

void ADManager::HideBanner() {
    world().ads().destroyBanner();
}

// Shows an interstitial only if one is ready. Otherwise this call just starts a load, and since
// the ready handler only logs, the caller has to call again to show it.
void ADManager::ShowInterstitial() {
    ef::AdNetwork& ads = world().ads();
    if (ads.isInterstitialReady())
        ads.showInterstitial(kInterstitialPlacement);
    else
        ads.loadInterstitial();
}

bool ADManager::isRewardedVideoLoaded() {
    return world().ads().isRewardedVideoAvailable();
}

// The callback is kept only when a video is about to be shown, replacing any earlier one. It runs
// from the rewarded event, not from this call.
void ADManager::ShowRewardedVideo(std::function<void()> callback) {
    ef::AdNetwork& ads = world().ads();
    if (ads.isRewardedVideoAvailable()) {
        // Stored before the show call, so the reward handler finds the callback however soon the
        // event arrives.
        localcallback = std::move(callback);
        ads.showRewardedVideo(kRewardedPlacement);
    } else {
        // The caller is not told: its offer stays up and a later call may find the loaded video.
        ads.loadRewardedVideo();
    }
}

// --- Events ----------------------------------------------------------------------------------------

void ADManager::subscribe(ef::AdNetwork& ads) {
    // Subscriptions last as long as the network, which may outlive this manager: each handler goes
    // through a handle and does nothing once the manager is gone.
    ef::Ref<ADManager> self = this;
    // Wraps a member function pointer in a callable taking any number of arguments, so one helper
    // serves handlers with none, such as ReardedVideoOnAdUnavailable, and those with one or two.
    // Each callable holds its own copy of the handle, not a reference to the local self.
    auto on = [self](auto handler) {
        return [self, handler](const auto&... args) {
            if (ADManager* m = self.get()) (m->*handler)(args...);
        };
    };
    ef::AdEvents& e = ads.events();
    e.sdkInitializationCompleted.subscribe(on(&ADManager::SdkInitializationCompletedEvent));
    e.bannerLoaded.subscribe(on(&ADManager::BannerOnAdLoadedEvent));
    e.bannerLoadFailed.subscribe(on(&ADManager::BannerOnAdLoadFailedEvent));
    e.bannerClicked.subscribe(on(&ADManager::BannerOnAdClickedEvent));
    e.bannerScreenPresented.subscribe(on(&ADManager::BannerOnAdScreenPresentedEvent));
    e.bannerScreenDismissed.subscribe(on(&ADManager::BannerOnAdScreenDismissedEvent));
    e.bannerLeftApplication.subscribe(on(&ADManager::BannerOnAdLeftApplicationEvent));
    e.interstitialReady.subscribe(on(&ADManager::InterstitialOnAdReadyEvent));
    e.interstitialLoadFailed.subscribe(on(&ADManager::InterstitialOnAdLoadFailed));
    e.interstitialOpened.subscribe(on(&ADManager::InterstitialOnAdOpenedEvent));
    e.interstitialClicked.subscribe(on(&ADManager::InterstitialOnAdClickedEvent));
    e.interstitialShowSucceeded.subscribe(on(&ADManager::InterstitialOnAdShowSucceededEvent));
    e.interstitialShowFailed.subscribe(on(&ADManager::InterstitialOnAdShowFailedEvent));
    e.interstitialClosed.subscribe(on(&ADManager::InterstitialOnAdClosedEvent));
    e.rewardedOpened.subscribe(on(&ADManager::ReardedVideoOnAdOpenedEvent));
    e.rewardedClosed.subscribe(on(&ADManager::ReardedVideoOnAdClosedEvent));
    e.rewardedAvailable.subscribe(on(&ADManager::ReardedVideoOnAdAvailable));
    e.rewardedUnavailable.subscribe(on(&ADManager::ReardedVideoOnAdUnavailable));
    e.rewardedShowFailed.subscribe(on(&ADManager::ReardedVideoOnAdShowFailedEvent));
    e.rewarded.subscribe(on(&ADManager::ReardedVideoOnAdRewardedEvent));
    e.rewardedClicked.subscribe(on(&ADManager::ReardedVideoOnAdClickedEvent));
}

void ADManager::logEvent(const std::string& line) const {
    log(kPrefix + line);
}

// Loads the first interstitial and rewarded video ahead of any request to show them. No banner is
// loaded here; that waits for ShowBanner.
void ADManager::SdkInitializationCompletedEvent() {
    ef::AdNetwork& ads = world().ads();
    ads.loadInterstitial();
    ads.loadRewardedVideo();
    logEvent("SdkInitializationCompletedEvent");
}

void ADManager::BannerOnAdLoadedEvent(const ef::AdInfo& adInfo) {
    logEvent("BannerOnAdLoadedEvent With AdInfo " + adInfo.text());
    ShowBanner();
}

void ADManager::BannerOnAdLoadFailedEvent(const ef::AdError& error) {
    logEvent("BannerOnAdLoadFailedEvent With Error " + error.text());
}

void ADManager::BannerOnAdClickedEvent(const ef::AdInfo& adInfo) {
    logEvent("BannerOnAdClickedEvent With AdInfo " + adInfo.text());
}

void ADManager::BannerOnAdScreenPresentedEvent(const ef::AdInfo& adInfo) {
    logEvent("BannerOnAdScreenPresentedEvent With AdInfo " + adInfo.text());
}

void ADManager::BannerOnAdScreenDismissedEvent(const ef::AdInfo& adInfo) {
    logEvent("BannerOnAdScreenDismissedEvent With AdInfo " + adInfo.text());
}

void ADManager::BannerOnAdLeftApplicationEvent(const ef::AdInfo& adInfo) {
    logEvent("BannerOnAdLeftApplicationEvent With AdInfo " + adInfo.text());
}

void ADManager::InterstitialOnAdReadyEvent(const ef::AdInfo& adInfo) {
    logEvent("InterstitialOnAdReadyEvent With AdInfo " + adInfo.text());
}

void ADManager::InterstitialOnAdLoadFailed(const ef::AdError& error) {
    logEvent("InterstitialOnAdLoadFailed With Error " + error.text());
}

void ADManager::InterstitialOnAdOpenedEvent(const ef::AdInfo& adInfo) {
    logEvent("InterstitialOnAdOpenedEvent With AdInfo " + adInfo.text());
}

void ADManager::InterstitialOnAdClickedEvent(const ef::AdInfo& adInfo) {
    logEvent("InterstitialOnAdClickedEvent With AdInfo " + adInfo.text());
}

void ADManager::InterstitialOnAdShowSucceededEvent(const ef::AdInfo& adInfo) {
    logEvent("InterstitialOnAdShowSucceededEvent With AdInfo " + adInfo.text());
}

void ADManager::InterstitialOnAdShowFailedEvent(const ef::AdError& error, const ef::AdInfo& adInfo) {
    logEvent("InterstitialOnAdShowFailedEvent With Error " + error.text() + " And AdInfo " + adInfo.text());
}

// No replacement is requested on closing; the next ShowInterstitial call starts a load if none is
// ready by then.
void ADManager::InterstitialOnAdClosedEvent(const ef::AdInfo& adInfo) {
    logEvent("InterstitialOnAdClosedEvent With AdInfo " + adInfo.text());
}

void ADManager::ReardedVideoOnAdOpenedEvent(const ef::AdInfo& adInfo) {
    logEvent("ReardedVideoOnAdOpenedEvent With AdInfo " + adInfo.text());
}

void ADManager::ReardedVideoOnAdClosedEvent(const ef::AdInfo& adInfo) {
    // Closing without the reward runs nothing.
    logEvent("ReardedVideoOnAdClosedEvent With AdInfo " + adInfo.text());
}

// Only logs: callers learn of availability by asking isRewardedVideoLoaded, not by being notified.
void ADManager::ReardedVideoOnAdAvailable(const ef::AdInfo& adInfo) {
    logEvent("ReardedVideoOnAdAvailable With AdInfo " + adInfo.text());
}

void ADManager::ReardedVideoOnAdUnavailable() {
    logEvent("ReardedVideoOnAdUnavailable");
}

void ADManager::ReardedVideoOnAdShowFailedEvent(const ef::AdError& error, const ef::AdInfo& adInfo) {
    logEvent("RewardedVideoAdOpenedEvent With Error" + error.text() + "And AdInfo " + adInfo.text());
}

// The only handler that grants the reward. An empty callback is skipped, since calling an empty
// std::function throws, and the event is still logged.
void ADManager::ReardedVideoOnAdRewardedEvent(const ef::AdPlacement& placement, const ef::AdInfo& adInfo) {
    if (localcallback) {
        // A copy: the action may ask for another video and so replace the stored one while it runs.
        auto action = localcallback;
        action();
    }
    logEvent("ReardedVideoOnAdRewardedEvent With Placement" + placement.text() + "And AdInfo " +
             adInfo.text());
}

void ADManager::ReardedVideoOnAdClickedEvent(const ef::AdPlacement& placement, const ef::AdInfo& adInfo) {
    logEvent("ReardedVideoOnAdClickedEvent With Placement" + placement.text() + "And AdInfo " +
             adInfo.text());
}
