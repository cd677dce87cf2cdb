#pragma once
// The one way the game shows advertisements: a banner while a level runs, an interstitial on leaving
// a level, and a rewarded video whose reward runs the caller's action. One instance lives for the whole
// run, kept across scene loads; a copy that a later scene brings along removes itself.

#include <functional>

#include "platform/ads/ads.h"
#include "platform/core/registry.h"

namespace ef {
class World;
}

class ADManager : public ef::Component {
  public:
    /// The live ad manager; empty until one is created or found, and once it is gone.
    static ef::Ref<ADManager> _instance;

    /// The live ad manager: the recorded one, else the first in the loaded scenes (then recorded and
    /// kept alive). nullptr when there is none.
    static ADManager* Instance(ef::World& world);

    static void describe(ef::ClassBuilder<ADManager>& c);

    void onCreate() override;
    void onEnable() override;
    void onFirstTick() override;
    /// Delivers the network's queued events (frame ticks go on while the game clock is stopped).
    void onFrame() override;
    void onAppPause(bool paused) override;

    /// Asks for a standard banner at the bottom of the screen. Returns at once.
    void ShowBanner();
    /// Asks for the banner to be destroyed. Returns at once.
    void HideBanner();
    /// Shows an interstitial if one is ready, else asks for one to be loaded. Returns at once.
    void ShowInterstitial();
    /// A rewarded video can be shown now.
    bool isRewardedVideoLoaded();
    /// Shows a rewarded video if one is available and keeps `callback` to run, on the game thread, when
    /// the reward is earned; else asks for a load and drops `callback`. Returns at once. The callback
    /// may run long after this call (or in a later scene): capture handles, not raw pointers.
    void ShowRewardedVideo(std::function<void()> callback);

  private:
    // Event handlers, one per event of the network, in the order they are subscribed. Each writes one
    // debug log line; three do more.
    void SdkInitializationCompletedEvent();
    void BannerOnAdLoadedEvent(const ef::AdInfo& adInfo);
    void BannerOnAdLoadFailedEvent(const ef::AdError& error);
    void BannerOnAdClickedEvent(const ef::AdInfo& adInfo);
    void BannerOnAdScreenPresentedEvent(const ef::AdInfo& adInfo);
    void BannerOnAdScreenDismissedEvent(const ef::AdInfo& adInfo);
    void BannerOnAdLeftApplicationEvent(const ef::AdInfo& adInfo);
    void InterstitialOnAdReadyEvent(const ef::AdInfo& adInfo);
    void InterstitialOnAdLoadFailed(const ef::AdError& error);
    void InterstitialOnAdOpenedEvent(const ef::AdInfo& adInfo);
    void InterstitialOnAdClickedEvent(const ef::AdInfo& adInfo);
    void InterstitialOnAdShowSucceededEvent(const ef::AdInfo& adInfo);
    void InterstitialOnAdShowFailedEvent(const ef::AdError& error, const ef::AdInfo& adInfo);
    void InterstitialOnAdClosedEvent(const ef::AdInfo& adInfo);
    void ReardedVideoOnAdOpenedEvent(const ef::AdInfo& adInfo);
    void ReardedVideoOnAdClosedEvent(const ef::AdInfo& adInfo);
    void ReardedVideoOnAdAvailable(const ef::AdInfo& adInfo);
    void ReardedVideoOnAdUnavailable();
    void ReardedVideoOnAdShowFailedEvent(const ef::AdError& error, const ef::AdInfo& adInfo);
    void ReardedVideoOnAdRewardedEvent(const ef::AdPlacement& placement, const ef::AdInfo& adInfo);
    void ReardedVideoOnAdClickedEvent(const ef::AdPlacement& placement, const ef::AdInfo& adInfo);

    void subscribe(ef::AdNetwork& ads);
    void logEvent(const std::string& line) const;

    /// The reward action of the last ShowRewardedVideo that found a video; replaced, never cleared.
    std::function<void()> localcallback;
    /// A later copy that removes itself: it does nothing else.
    bool duplicate_ = false;
    /// The network this manager subscribed to (subscriptions are made once).
    ef::AdNetwork* subscribedTo_ = nullptr;
};
