/*
 * Simulates an ad network by bookkeeping alone: calls from the game are recorded and change a few
 * flags, and the test's own calls decide how loads and shows end. Loads wait in pending_ until
 * completeLoad() takes them out, while showing_ holds the one full-screen ad that is up and blocks
 * further shows until it is closed. Outcomes are posted to the inherited queue, so subscribers
 * hear of them only at the next deliverEvents(), although the state queries change at once.
 */
#include "platform/ads/ads_scripted.h"

#include <algorithm>

namespace ef {
namespace {

// Index into placement_, failNext_ and the unit names in info(): Banner 0, Interstitial 1,
// Rewarded 2. A new or reordered kind must be matched in all three.
size_t slot(AdKind kind) {
    return static_cast<size_t>(kind);
}

const char* sizeName(BannerSize s) {
    return s == BannerSize::Standard ? "Standard" : "Large";
}

const char* positionName(BannerPosition p) {
    return p == BannerPosition::Top ? "Top" : "Bottom";
}

const char* flag(bool b) {
    return b ? "true" : "false";
}

}  // namespace

void ScriptedAdNetwork::validateIntegration() {
    record("validateIntegration");
}

void ScriptedAdNetwork::init(const std::string& appKey) {
    record("init(" + appKey + ")");
}

void ScriptedAdNetwork::setManualLoadRewardedVideo(bool manual) {
    record(std::string("setManualLoadRewardedVideo(") + flag(manual) + ")");
    manual_ = manual;
}

void ScriptedAdNetwork::onApplicationPause(bool paused) {
    record(std::string("onApplicationPause(") + flag(paused) + ")");
    paused_ = paused;
}

void ScriptedAdNetwork::loadBanner(BannerSize size, BannerPosition position, const std::string& placement) {
    record(std::string("loadBanner(") + sizeName(size) + ", " + positionName(position) + ", " + placement +
           ")");
    // Kept per kind, not per load: with two banner loads pending, completing the older one reports
    // the newer placement.
    placement_[slot(AdKind::Banner)] = placement;
    pending_.push_back(AdKind::Banner);
}

void ScriptedAdNetwork::destroyBanner() {
    record("destroyBanner");
    bannerShown_ = false;
    // Drops every pending banner load, so completeLoad() for a banner returns false until
    // loadBanner() is called again.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), AdKind::Banner), pending_.end());
}

bool ScriptedAdNetwork::isInterstitialReady() {
    record("isInterstitialReady");
    return interstitialReady_;
}

void ScriptedAdNetwork::loadInterstitial() {
    record("loadInterstitial");
    pending_.push_back(AdKind::Interstitial);
}

void ScriptedAdNetwork::showInterstitial(const std::string& placement) {
    record("showInterstitial(" + placement + ")");
    placement_[slot(AdKind::Interstitial)] = placement;
    if (std::optional<AdError> e = showRefusal(AdKind::Interstitial, interstitialReady_)) {
        // A refusal because another ad is up leaves the loaded interstitial usable later; after
        // any other refusal none is ready.
        if (e->code != AdErrorCode::AlreadyShowing) interstitialReady_ = false;
        post(events().interstitialShowFailed, *e, info(AdKind::Interstitial));
        return;
    }
    interstitialReady_ = false;
    showing_ = AdKind::Interstitial;
    post(events().interstitialOpened, info(AdKind::Interstitial));
    post(events().interstitialShowSucceeded, info(AdKind::Interstitial));
}

bool ScriptedAdNetwork::isRewardedVideoAvailable() {
    record("isRewardedVideoAvailable");
    return rewardedAvailable_;
}

void ScriptedAdNetwork::loadRewardedVideo() {
    record("loadRewardedVideo");
    pending_.push_back(AdKind::Rewarded);
}

void ScriptedAdNetwork::showRewardedVideo(const std::string& placement) {
    record("showRewardedVideo(" + placement + ")");
    placement_[slot(AdKind::Rewarded)] = placement;
    if (std::optional<AdError> e = showRefusal(AdKind::Rewarded, rewardedAvailable_)) {
        // Queued ahead of the availability change, so subscribers hear show failed before
        // unavailable. If no video was available, the setter queues nothing.
        post(events().rewardedShowFailed, *e, info(AdKind::Rewarded));
        if (e->code != AdErrorCode::AlreadyShowing) setRewardedAvailable(false);
        return;
    }
    showing_ = AdKind::Rewarded;
    post(events().rewardedOpened, info(AdKind::Rewarded));
    // Reaching this point means a video was available, so the setter sees a change and queues
    // rewardedUnavailable behind rewardedOpened.
    setRewardedAvailable(false);
}

void ScriptedAdNetwork::update(float) {}

// The order of the checks matters. While an ad is showing, a scripted failure is not used up and
// waits for the next attempt; otherwise it comes before the loaded check, so its own error is
// reported even when nothing is loaded.
std::optional<AdError> ScriptedAdNetwork::showRefusal(AdKind kind, bool loaded) {
    if (showing_) return AdError{AdErrorCode::AlreadyShowing, "another ad is showing"};
    auto& fail = failNext_[slot(kind)];
    if (fail) {
        AdError e = *fail;
        // Used once: the following show of this kind is judged normally again.
        fail.reset();
        return e;
    }
    if (!loaded) return AdError{AdErrorCode::NotReady, "nothing loaded to show"};
    return std::nullopt;
}

int ScriptedAdNetwork::callCount(std::string_view name) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const std::string& c) {
        // Without a parenthesis find() returns npos and substr() keeps the whole text.
        // "loadBanner(Large, Top, x)" therefore counts for "loadBanner" but not for "load".
        return std::string_view(c).substr(0, c.find('(')) == name;
    }));
}

void ScriptedAdNetwork::completeInit() {
    post(events().sdkInitializationCompleted);
}

bool ScriptedAdNetwork::completeLoad(AdKind kind, bool success, AdError error) {
    // Kinds share one queue in request order. With Interstitial, Banner, Interstitial pending,
    // completing an interstitial leaves Banner, Interstitial.
    auto it = std::find(pending_.begin(), pending_.end(), kind);
    if (it == pending_.end()) return false;
    pending_.erase(it);
    AdInfo loaded = info(kind);
    if (kind != AdKind::Banner) loaded.placement.clear();  // loads of full-screen ads have no placement
    // Failure only queues an event: an ad that was already ready, or a banner already shown, stays
    // so.
    switch (kind) {
        case AdKind::Banner:
            if (success) {
                bannerShown_ = true;
                post(events().bannerLoaded, loaded);
            } else {
                post(events().bannerLoadFailed, error);
            }
            break;
        case AdKind::Interstitial:
            if (success) {
                interstitialReady_ = true;
                post(events().interstitialReady, loaded);
            } else {
                post(events().interstitialLoadFailed, error);
            }
            break;
        case AdKind::Rewarded:
            if (success) {
                post(events().rewardedReady, loaded);
                // If a video was already available, this queues nothing and rewardedReady goes out
                // alone.
                setRewardedAvailable(true);
            } else {
                post(events().rewardedLoadFailed, error);
            }
            break;
    }
    return true;
}

int ScriptedAdNetwork::pendingLoads(AdKind kind) const {
    return static_cast<int>(std::count(pending_.begin(), pending_.end(), kind));
}

void ScriptedAdNetwork::setRewardedAvailable(bool available) {
    if (available == rewardedAvailable_) return;
    rewardedAvailable_ = available;
    if (available) {
        AdInfo i = info(AdKind::Rewarded);
        i.placement.clear();
        post(events().rewardedAvailable, i);
    } else {
        post(events().rewardedUnavailable);
    }
}

void ScriptedAdNetwork::failNextShow(AdKind kind, AdError error) {
    // Holds one failure per kind, so a second call before the next show replaces the first.
    failNext_[slot(kind)] = std::move(error);
}

bool ScriptedAdNetwork::finishVideo(bool watchedToEnd) {
    if (showing_ != AdKind::Rewarded) return false;
    // Cleared at once while the events below still wait in the queue, so their handlers can
    // already start another show.
    showing_.reset();
    if (watchedToEnd)
        post(events().rewarded, AdPlacement{placement_[slot(AdKind::Rewarded)]}, info(AdKind::Rewarded));
    post(events().rewardedClosed, info(AdKind::Rewarded));
    return true;
}

bool ScriptedAdNetwork::closeInterstitial() {
    if (showing_ != AdKind::Interstitial) return false;
    showing_.reset();
    post(events().interstitialClosed, info(AdKind::Interstitial));
    return true;
}

AdInfo ScriptedAdNetwork::info(AdKind kind) const {
    static const char* const units[] = {"banner", "interstitial", "rewarded_video"};
    return {units[slot(kind)], "scripted", placement_[slot(kind)]};
}

}  // namespace ef
