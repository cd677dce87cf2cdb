#pragma once
// An ad network for tests: it records every call and does nothing on its own. The test completes
// loads, sets availability, finishes videos, fails shows and pushes any event; the events wait in the
// queue for deliverEvents() like those of any network.
//
// What a call does by itself (the SDK's immediate answer, no time involved):
// - a load becomes a pending load of its kind, completed by completeLoad();
// - a show of a loaded ad consumes it and queues opened (interstitial: then show succeeded; rewarded:
//   then unavailable); the ad stays "showing" until closeInterstitial() / finishVideo();
// - a show of nothing loaded, during another show, or after failNextShow() queues show failed;
// - destroyBanner() drops the banner and its pending loads.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ads.h"

namespace ef {

class ScriptedAdNetwork : public AdNetwork {
  public:
    // --- AdNetwork ---------------------------------------------------------------------------
    void validateIntegration() override;
    void init(const std::string& appKey) override;
    void setManualLoadRewardedVideo(bool manual) override;
    void onApplicationPause(bool paused) override;
    void loadBanner(BannerSize size, BannerPosition position, const std::string& placement) override;
    void destroyBanner() override;
    bool isInterstitialReady() override;
    void loadInterstitial() override;
    void showInterstitial(const std::string& placement) override;
    bool isRewardedVideoAvailable() override;
    void loadRewardedVideo() override;
    void showRewardedVideo(const std::string& placement) override;
    /// Records nothing and does nothing: time moves nothing here.
    void update(float realDt) override;

    // --- Calls made ----------------------------------------------------------------------------
    /// Every call in order, as "name" or "name(arg, arg)": "init(1a2b3c4d5)",
    /// "loadBanner(Standard, Bottom, DefaultBanner)", "isRewardedVideoAvailable", ... The key is
    /// recorded in the clear: this list is test data, never log it.
    const std::vector<std::string>& calls() const { return calls_; }
    /// Number of calls of that name (the part before any parenthesis).
    int callCount(std::string_view name) const;
    /// Forgets the calls recorded so far.
    void clearCalls() { calls_.clear(); }

    // --- What the test decides -------------------------------------------------------------------
    /// Queues sdkInitializationCompleted.
    void completeInit();
    /// Completes the oldest pending load of that kind: success makes the ad ready (the banner shown)
    /// and queues its loaded / ready (rewarded: ready then available) event; failure queues its
    /// load-failed event with `error`. False (and nothing queued) when none is pending.
    bool completeLoad(AdKind kind, bool success, AdError error = {AdErrorCode::NoFill, "no fill"});
    /// Pending loads of that kind.
    int pendingLoads(AdKind kind) const;
    /// Sets whether an interstitial is ready, without any event.
    void setInterstitialReady(bool ready) { interstitialReady_ = ready; }
    /// Sets whether a rewarded video is available; a change queues rewardedAvailable / Unavailable.
    void setRewardedAvailable(bool available);
    /// Makes the next show of that kind fail with `error` even if an ad is loaded (the ad is used up).
    void failNextShow(AdKind kind, AdError error = {AdErrorCode::ShowFailed, "show failed"});
    /// Ends the rewarded video being shown: watched to the end queues rewarded then closed; closed
    /// early queues closed only. False when no rewarded video is showing.
    bool finishVideo(bool watchedToEnd);
    /// Closes the interstitial being shown (queues closed). False when none is showing.
    bool closeInterstitial();
    /// Queues any event with any arguments, e.g. post(events().bannerClicked, bannerInfo()).
    using AdNetwork::post;

    // --- State ----------------------------------------------------------------------------------
    /// The full-screen ad being shown, if any.
    std::optional<AdKind> showing() const { return showing_; }
    /// True while a loaded banner has not been destroyed.
    bool bannerShown() const { return bannerShown_; }
    /// The last paused flag forwarded by the game.
    bool paused() const { return paused_; }
    /// The last manual rewarded loading switch.
    bool manualRewardedLoading() const { return manual_; }
    /// The info events of that kind carry (placement: the last one used for that kind).
    AdInfo info(AdKind kind) const;

  private:
    void record(std::string call) { calls_.push_back(std::move(call)); }
    // Why a show of that kind fails now (another ad up, a scripted failure, nothing loaded), or none.
    std::optional<AdError> showRefusal(AdKind kind, bool loaded);

    std::vector<std::string> calls_;
    std::deque<AdKind> pending_;
    bool interstitialReady_ = false;
    bool rewardedAvailable_ = false;
    bool bannerShown_ = false;
    bool paused_ = false;
    bool manual_ = false;
    std::optional<AdKind> showing_;
    std::optional<AdError> failNext_[3];
    std::string placement_[3];
};

}  // namespace ef
