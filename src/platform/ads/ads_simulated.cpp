/*
 * Simulates an ad network by counting real time down in update() and posting the outcomes as
 * events. Each ad kind has one slot that goes from empty to loading to loaded; startLoad() draws
 * the outcome and finishLoad() reveals it once the countdown ends. Showing a full-screen ad
 * empties its slot and sets showing_, which update(), overlay(), handlePointer() and endShow() all
 * consult, so one overlay is up at a time. Loads count down only after initialisation, which
 * init() begins and a later update() completes.
 */
#include "platform/ads/ads_simulated.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "platform/core/world.h"

namespace ef {
namespace {

// Float sums of 1/60 s frames miss round times by a few ulps; this keeps "after 1 s" at frame 60.
constexpr float kEpsilon = 1e-4f;

constexpr float kReferenceWidth = 1280;
constexpr float kReferenceHeight = 720;

// The kind is used as an index, so the names must stand in the order of the AdKind enumerators,
// and a new kind needs an entry here.
const char* unitName(AdKind kind) {
    static const char* const names[] = {"banner", "interstitial", "rewarded_video"};
    return names[static_cast<size_t>(kind)];
}

}  // namespace

// Fills a local copy first, so on an unknown mode the caller's config stays as it was and only
// error is written.
bool simulatedAdConfigForMode(const std::string& mode, SimulatedAdConfig& config, std::string& error) {
    SimulatedAdConfig c;
    c.mode = mode;
    if (mode == "offline") {
        c.initLatency = 0.2f;
        c.loadLatency = 0.3f;
        c.fillRate = 0;
        c.offline = true;
    } else if (mode == "instant") {
        c.initLatency = 0;
        c.loadLatency = 0;
        c.rewardedLength = 3;
    } else if (mode == "normal") {
        // The defaults.
    } else if (mode == "flaky") {
        // With the spread below, a flaky load takes from 0.5 s up to just under 2.5 s.
        c.loadLatency = 0.5f;
        c.loadLatencySpread = 2;
        c.fillRate = 0.6f;
        c.showFailureRate = 0.2f;
    } else {
        error = "unknown ad network mode '" + mode + "' (expected offline, instant, normal or flaky)";
        return false;
    }
    config = c;
    return true;
}

std::unique_ptr<SimulatedAdNetwork> SimulatedAdNetwork::create(const std::string& mode, std::string& error) {
    SimulatedAdConfig config;
    if (!simulatedAdConfigForMode(mode, config, error)) return nullptr;
    return std::make_unique<SimulatedAdNetwork>(config);
}

// The seed is read from the member, not from the moved parameter. This relies on config_ being
// declared before rng_ in the class, since members are initialised in declaration order.
SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdConfig config)
    : config_(std::move(config)), rng_(config_.seed) {}

// The world may be gone already (headless runs destroy it first): nothing to undo there.
SimulatedAdNetwork::~SimulatedAdNetwork() = default;

void SimulatedAdNetwork::attach(World* world) {
    // setBlocked() acts on the current world_, so the old world has to be unblocked before the
    // pointer changes and the new one blocked after it.
    if (showing_ != AdOverlay::None) setBlocked(false);
    world_ = world;
    if (showing_ != AdOverlay::None) setBlocked(true);
}

// --- SDK operations --------------------------------------------------------------------------------

void SimulatedAdNetwork::validateIntegration() {
    log("ads: integration valid (simulated network, mode " + config_.mode + ")");
}

void SimulatedAdNetwork::init(const std::string& appKey) {
    if (initStarted_) return;
    if (!isValidAppKey(appKey)) {
        log("ads: init refused: the application key '" + maskAppKey(appKey) +
            "' is not 9 lowercase hexadecimal digits");
        return;
    }
    // Set only once the key has passed, so a refused key can be followed by another call with a
    // valid one. After that, further calls are ignored.
    initStarted_ = true;
    initRemaining_ = config_.initLatency;
    log("ads: initialising the simulated network (" + config_.mode + ") with application key " +
        maskAppKey(appKey));
}

void SimulatedAdNetwork::setManualLoadRewardedVideo(bool manual) {
    manual_ = manual;
}

void SimulatedAdNetwork::onApplicationPause(bool paused) {
    paused_ = paused;
}

void SimulatedAdNetwork::loadBanner(BannerSize size, BannerPosition position, const std::string& placement) {
    // A repeated request is ignored only while its banner is loading or shown. Before
    // initialisation the slot is still empty, so each call gets through and the last arguments
    // win.
    bool same = size == bannerSize_ && position == bannerPosition_ && placement == bannerPlacement_;
    if (same && load(AdKind::Banner).state != Slot::Empty) return;
    bannerSize_ = size;
    bannerPosition_ = position;
    bannerPlacement_ = placement;
    // startLoad() ignores a slot that isn't empty, so the old banner or its running load has to be
    // dropped first. The new banner gets its own fill and latency draws.
    load(AdKind::Banner).state = Slot::Empty;
    startLoad(AdKind::Banner);
}

void SimulatedAdNetwork::destroyBanner() {
    // This also cancels a load in progress, because update() counts down only slots in the Loading
    // state; no event follows.
    load(AdKind::Banner).state = Slot::Empty;
    // Otherwise a request made before initialisation would still bring up the banner once the
    // network is ready.
    bannerWaitsForInit_ = false;
}

bool SimulatedAdNetwork::isInterstitialReady() {
    return load(AdKind::Interstitial).state == Slot::Loaded;
}

void SimulatedAdNetwork::loadInterstitial() {
    startLoad(AdKind::Interstitial);
}

void SimulatedAdNetwork::showInterstitial(const std::string& placement) {
    show(AdKind::Interstitial, placement);
}

bool SimulatedAdNetwork::isRewardedVideoAvailable() {
    return load(AdKind::Rewarded).state == Slot::Loaded;
}

void SimulatedAdNetwork::loadRewardedVideo() {
    startLoad(AdKind::Rewarded);
}

void SimulatedAdNetwork::showRewardedVideo(const std::string& placement) {
    show(AdKind::Rewarded, placement);
}

// --- Time --------------------------------------------------------------------------------------------

void SimulatedAdNetwork::update(float realDt) {
    // Loads first: one started by this update's own events (init below) waits for the next update.
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded}) {
        Load& l = load(kind);
        if (l.state != Slot::Loading) continue;
        l.remaining -= realDt;
        if (l.remaining <= kEpsilon) finishLoad(kind);
    }
    // Runs after the loads, so a load started here isn't charged with this update's time. A
    // latency of 0 still needs one update after init() to complete.
    if (initStarted_ && !initialised_) {
        initRemaining_ -= realDt;
        if (initRemaining_ <= kEpsilon) {
            initialised_ = true;
            post(events().sdkInitializationCompleted);
            if (!manual_) startLoad(AdKind::Rewarded, true);
            if (bannerWaitsForInit_) {
                bannerWaitsForInit_ = false;
                startLoad(AdKind::Banner);
            }
        }
    }
    // The pause check comes after loads and initialisation, so a pause holds back only the
    // overlay's clock and its keys.
    if (showing_ == AdOverlay::None || paused_) return;
    // Without a pointer the overlay's one button is worked by Enter, Space or Escape, or the
    // gamepad's A, B or Start; it is the focused button whenever it is shown.
    if (interactive_ && world_ && closeKeyWentDown(world_->input()) && closeOverlay()) return;
    elapsed_ += realDt;
    if (showing_ == AdOverlay::Rewarded) {
        // An interactive video stays up after its end while elapsed_ keeps growing; the flag makes
        // sure the reward is posted once per show.
        if (!rewardEarned_ && elapsed_ >= config_.rewardedLength - kEpsilon) {
            rewardEarned_ = true;
            post(events().rewarded, AdPlacement{showPlacement_}, info(AdKind::Rewarded, showPlacement_));
            if (!interactive_) endShow();
        }
    } else if (!interactive_ && elapsed_ >= config_.interstitialLength - kEpsilon) {
        endShow();
    }
}

// Starts a load only in an empty slot. byNetwork marks a load nobody asked for, which finishLoad()
// uses to decide whether a rewarded video's failure is reported or retried.
void SimulatedAdNetwork::startLoad(AdKind kind, bool byNetwork) {
    Load& l = load(kind);
    if (l.state == Slot::Loading && !byNetwork) l.byNetwork = false;  // now asked for: it reports
    if (l.state != Slot::Empty) return;
    if (!initialised_ && kind == AdKind::Banner && !config_.offline) {
        // A level asks for its banner as it starts, often before the game has started the network:
        // the request is kept and served once initialisation completes.
        bannerWaitsForInit_ = true;
        return;
    }
    if (!initialised_) {
        AdError e{AdErrorCode::NotInitialised, "the network is not initialised"};
        if (kind == AdKind::Banner) post(events().bannerLoadFailed, e);
        if (kind == AdKind::Interstitial) post(events().interstitialLoadFailed, e);
        if (kind == AdKind::Rewarded) post(events().rewardedLoadFailed, e);
        return;
    }
    l.state = Slot::Loading;
    l.byNetwork = byNetwork;
    // Both numbers are drawn for every load, fill first and latency second, even when the spread
    // is 0. Skipping or swapping a draw would change all later outcomes for the same seed.
    l.fills = random01() < config_.fillRate;
    l.remaining = config_.loadLatency + static_cast<float>(random01()) * config_.loadLatencySpread;
}

void SimulatedAdNetwork::finishLoad(AdKind kind) {
    Load& l = load(kind);
    AdInfo i = info(kind, kind == AdKind::Banner ? bannerPlacement_ : "");
    AdError e = config_.offline ? AdError{AdErrorCode::NoConnection, "no internet connection"}
                                : AdError{AdErrorCode::NoFill, "no fill"};
    // The slot is settled before any event is posted, so a handler that asks for readiness or
    // loads again finds the new state.
    l.state = l.fills ? Slot::Loaded : Slot::Empty;
    switch (kind) {
        case AdKind::Banner:
            if (l.fills)
                post(events().bannerLoaded, i);
            else
                post(events().bannerLoadFailed, e);
            break;
        case AdKind::Interstitial:
            if (l.fills)
                post(events().interstitialReady, i);
            else
                post(events().interstitialLoadFailed, e);
            break;
        case AdKind::Rewarded: {
            // A manual load reports its outcome; one the network started itself only announces a
            // video that became available.
            bool asked = manual_ && !l.byNetwork;
            if (l.fills) {
                if (asked) post(events().rewardedReady, i);
                post(events().rewardedAvailable, i);
            } else if (asked) {
                post(events().rewardedLoadFailed, e);
            } else {
                // The slot is empty again here, so this begins a new countdown with new draws. In
                // offline mode, where nothing fills, that repeats about every 0.3 s.
                startLoad(kind, true);  // the network keeps trying by itself, silently
            }
            break;
        }
    }
}

// --- Showing ------------------------------------------------------------------------------------------

void SimulatedAdNetwork::show(AdKind kind, const std::string& placement) {
    bool rewarded = kind == AdKind::Rewarded;
    AdInfo i = info(kind, placement);
    auto fail = [&](AdError e) {
        if (rewarded)
            post(events().rewardedShowFailed, e, i);
        else
            post(events().interstitialShowFailed, e, i);
    };
    Load& l = load(kind);
    if (!initialised_) return fail({AdErrorCode::NotInitialised, "the network is not initialised"});
    if (showing_ != AdOverlay::None) return fail({AdErrorCode::AlreadyShowing, "another ad is showing"});
    if (l.state != Slot::Loaded) return fail({AdErrorCode::NotReady, "nothing loaded to show"});

    l.state = Slot::Empty;  // a shown or failed ad is used up
    // The draw is below 1 and at least 0, so a rate of 0 never fails and a rate of 1 always does.
    if (random01() < config_.showFailureRate) {
        fail({AdErrorCode::ShowFailed, "the ad could not be played"});
        if (rewarded) {
            post(events().rewardedUnavailable);
            if (!manual_) startLoad(kind);
        }
        return;
    }
    // The whole show state is in place before the opened events go out, so handlers that query the
    // network see the ad as up.
    showing_ = rewarded ? AdOverlay::Rewarded : AdOverlay::Interstitial;
    showPlacement_ = placement;
    elapsed_ = 0;
    rewardEarned_ = false;
    setBlocked(true);
    if (rewarded) {
        post(events().rewardedOpened, i);
        post(events().rewardedUnavailable);
    } else {
        post(events().interstitialOpened, i);
        post(events().interstitialShowSucceeded, i);
    }
}

void SimulatedAdNetwork::endShow() {
    // Has to be read before showing_ is cleared, since it selects which closed event is posted and
    // whether another video is loaded.
    bool rewarded = showing_ == AdOverlay::Rewarded;
    showing_ = AdOverlay::None;
    setBlocked(false);
    if (rewarded) {
        post(events().rewardedClosed, info(AdKind::Rewarded, showPlacement_));
        // Like real networks, a new video becomes available a load's time after one was shown, with
        // manual loading too.
        startLoad(AdKind::Rewarded, true);
    } else {
        post(events().interstitialClosed, info(AdKind::Interstitial, showPlacement_));
    }
}

bool SimulatedAdNetwork::closeKeyWentDown(const Input& in) {
    return in.wentDown(Key::Enter) || in.wentDown(Key::Space) || in.wentDown(Key::Escape) ||
           in.wentDown(GamepadButton::A) || in.wentDown(GamepadButton::B) || in.wentDown(GamepadButton::Start);
}

bool SimulatedAdNetwork::closeOverlay() {
    if (!overlay().closeButtonShown) return false;
    endShow();
    return true;
}

// Presses go to the full-screen ad first and to the banner second, so a banner beneath an overlay
// can't be clicked.
bool SimulatedAdNetwork::handlePointer(Vec2 screen, bool down) {
    if (!down) {
        // The release of a press taken here never reaches the UI.
        bool swallowed = swallowingPress_ || showing_ != AdOverlay::None;
        swallowingPress_ = false;
        return swallowed;
    }
    if (showing_ != AdOverlay::None) {
        // Remembered because this press may close the ad: by the time of the release showing_ is
        // None, and without the flag the UI would get a release with no press.
        swallowingPress_ = true;
        AdOverlay o = overlay();
        if (o.closeButtonShown && o.closeButton.contains(screen)) {
            endShow();
        } else if (showing_ == AdOverlay::Rewarded) {
            post(events().rewardedClicked, AdPlacement{showPlacement_},
                 info(AdKind::Rewarded, showPlacement_));
        } else {
            post(events().interstitialClicked, info(AdKind::Interstitial, showPlacement_));
        }
        return true;
    }
    if (bannerShown() && bannerRect().contains(screen)) {
        swallowingPress_ = true;
        post(events().bannerClicked, info(AdKind::Banner, bannerPlacement_));
        post(events().bannerLeftApplication, info(AdKind::Banner, bannerPlacement_));
        return true;
    }
    return false;
}

// --- State for drawing -----------------------------------------------------------------------------

AdOverlay SimulatedAdNetwork::overlay() const {
    AdOverlay o;
    o.kind = showing_;
    o.closeButton = kCloseButton;
    if (showing_ == AdOverlay::Interstitial) {
        o.remaining = std::max(0.0f, config_.interstitialCloseAfter - elapsed_);
        o.closeButtonShown = elapsed_ >= config_.interstitialCloseAfter - kEpsilon;
        o.label = "ads.interstitial";
    } else if (showing_ == AdOverlay::Rewarded) {
        o.remaining = rewardEarned_ ? 0 : std::max(0.0f, config_.rewardedLength - elapsed_);
        o.closeButtonShown = rewardEarned_ || elapsed_ >= config_.rewardedCloseAfter - kEpsilon;
        o.label = rewardEarned_ ? "ads.rewardEarned" : "ads.rewarded";
    }
    if (o.remaining <= kEpsilon) o.remaining = 0;  // what the frame sums leave over
    return o;
}

float SimulatedAdNetwork::bannerHeight() const {
    return bannerSize_ == BannerSize::Standard ? 100 : 180;
}

Rect SimulatedAdNetwork::bannerRect() const {
    // 320 points wide, drawn at two reference pixels per point.
    const float w = 640, h = bannerHeight();
    // A standard banner at the bottom gets x = (1280 - 640) / 2 = 320 and y = 720 - 100 = 620.
    float y = bannerPosition_ == BannerPosition::Top ? 0 : kReferenceHeight - h;
    return {(kReferenceWidth - w) / 2, y, w, h};
}

// --- Helpers -------------------------------------------------------------------------------------------

void SimulatedAdNetwork::setBlocked(bool blocked) {
    // With no world attached, ads still run their full course; only the blocking is left out.
    if (world_) world_->ui().setBlocked(blocked);
}

void SimulatedAdNetwork::log(const std::string& line) {
    if (world_) world_->log().write(line);
}

double SimulatedAdNetwork::random01() {
    // splitmix64: the same numbers with any standard library.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fill a double's precision exactly, which gives values from 0 up to but not
    // including 1. A fill rate of 1 therefore always fills and a rate of 0 never does.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

AdInfo SimulatedAdNetwork::info(AdKind kind, const std::string& placement) const {
    return {unitName(kind), "simulated", placement};
}

}  // namespace ef
