#pragma once
// The simulated ad network of the desktop game and of headless runs. It runs on real time only
// (update(realDt)), so a frozen game still sees videos play; with the fixed 1/60 s headless frame a
// run replays exactly.
//
// Behaviour:
// - init completes after the mode's init latency, but only for a well-formed key (9 lowercase hex
//   digits); a bad key is reported in the debug log and the network never initialises.
// - Every load ends after the load latency: filled (ready / loaded) or failed, by the fill rate. A load
//   of something already loading or loaded is ignored (so a game that asks for a banner again on each
//   banner-loaded event gets one banner, not an endless cycle); a banner load with other arguments
//   replaces the banner.
// - Without manual loading, rewarded videos load by themselves after init and after each show.
// - A shown interstitial counts down to its close button; a shown rewarded video counts down to its
//   end, when the reward is granted. The close button of a rewarded video appears early: closing
//   before the end gives closed without reward.
// - Headless (not interactive, the default) nobody clicks: a rewarded video plays to its end and
//   closes, an interstitial closes at the end of its time. Interactive (a window gives pointer events
//   through handlePointer), both stay up at their end until the close button is clicked.
// - While a full-screen ad is up the attached world's UI is blocked. While the application is paused
//   the countdowns stop; loads go on.
// - Clicking an overlay (not its close button) reports clicked; clicking the banner reports clicked
//   and left application.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/ads.h"
#include "platform/core/math.h"
#include "platform/ui/ui_rect.h"

namespace ef {

class World;
class Input;

/// Tuning of the simulated network. All times in real seconds.
struct SimulatedAdConfig {
    /// Name of the mode, for the log.
    std::string mode = "normal";
    /// From init() to sdkInitializationCompleted.
    float initLatency = 0.5f;
    /// From a load to its outcome (0: the next update).
    float loadLatency = 1;
    /// Extra latency, uniformly random in [0, spread).
    float loadLatencySpread = 0;
    /// Chance that a load fills (0..1).
    float fillRate = 1;
    /// Failed loads report no connection instead of no fill.
    bool offline = false;
    /// Chance that showing a loaded ad fails (0..1).
    float showFailureRate = 0;
    /// Length of an interstitial.
    float interstitialLength = 3;
    /// When the interstitial's close button appears.
    float interstitialCloseAfter = 1;
    /// Length of a rewarded video; the reward comes at its end.
    float rewardedLength = 5;
    /// When the rewarded video's close button (early close, no reward) appears.
    float rewardedCloseAfter = 1;
    /// Seed of the network's own generator (fills, latencies, show failures).
    uint64_t seed = 1;
};

/// The tuning of a mode: "offline", "instant", "normal" or "flaky". False and an error naming the
/// allowed modes for another.
bool simulatedAdConfigForMode(const std::string& mode, SimulatedAdConfig& config, std::string& error);

/// What the drawing backend shows over the game for a full-screen ad.
struct AdOverlay {
    /// Which full-screen ad is up.
    enum Kind { None, Interstitial, Rewarded };
    /// The ad up, or None.
    Kind kind = None;
    /// The countdown to show, in real seconds: a rewarded video's time left; an interstitial's time
    /// until its close button appears. 0 once it has run out.
    float remaining = 0;
    /// True once the close button is shown (and clickable).
    bool closeButtonShown = false;
    /// The close button, in the 1280 x 720 reference screen (origin top left).
    Rect closeButton;
    /// Catalogue key of the text to show: "ads.interstitial", "ads.rewarded", "ads.rewardEarned"; "" for None.
    const char* label = "";
};

class SimulatedAdNetwork : public AdNetwork {
  public:
    /// The close button of full-screen ads, in the reference screen.
    static constexpr Rect kCloseButton{1192, 24, 64, 64};

    /// The network in a mode; nullptr and an error naming the allowed modes for an unknown one.
    static std::unique_ptr<SimulatedAdNetwork> create(const std::string& mode, std::string& error);
    /// The network with that tuning.
    explicit SimulatedAdNetwork(SimulatedAdConfig config = {});
    ~SimulatedAdNetwork() override;

    /// Connects a world: its UI is blocked while a full-screen ad is up, and the network writes to its
    /// log. nullptr detaches (unblocking the UI). The world must outlive the attachment.
    void attach(World* world);
    /// Interactive: a window delivers pointers, and ads at their end wait for the close button.
    /// Not interactive (default, headless): they end by themselves.
    void setInteractive(bool interactive) { interactive_ = interactive; }
    /// A pointer event in reference-screen coordinates, given before the UI sees it. True when the
    /// network swallowed it (a full-screen ad is up, the banner was hit, or the release of a press it
    /// swallowed); a press on the shown close button closes the ad.
    bool handlePointer(Vec2 screen, bool down);
    /// Closes the full-screen ad as its close button does; false when none is up or its button is not
    /// shown yet.
    bool closeOverlay();

    /// The full-screen ad to draw.
    AdOverlay overlay() const;
    /// True while a loaded banner has not been destroyed.
    bool bannerShown() const { return loads_[0].state == Slot::Loaded; }
    /// The banner's rectangle in the reference screen (centred; at the top or bottom edge).
    Rect bannerRect() const;
    /// The banner's height in reference pixels (Standard 100, Large 180).
    float bannerHeight() const;
    /// The tuning in use.
    const SimulatedAdConfig& config() const { return config_; }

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
    void update(float realDt) override;

  private:
    enum class Slot { Empty, Loading, Loaded };
    struct Load {
        Slot state = Slot::Empty;  // Loaded: ready to show (the banner: on screen)
        float remaining = 0;       // real seconds until the outcome
        bool fills = false;        // drawn when the load starts, so outcomes follow the call order
        bool byNetwork = false;    // started by the network itself, not asked for by a manual load
    };

    void startLoad(AdKind kind, bool byNetwork = false);
    void finishLoad(AdKind kind);
    void show(AdKind kind, const std::string& placement);
    void endShow();
    void setBlocked(bool blocked);
    static bool closeKeyWentDown(const Input& input);
    void log(const std::string& line);
    double random01();
    AdInfo info(AdKind kind, const std::string& placement = "") const;
    Load& load(AdKind kind) { return loads_[static_cast<size_t>(kind)]; }

    SimulatedAdConfig config_;
    World* world_ = nullptr;
    uint64_t rng_;
    bool interactive_ = false;
    bool initStarted_ = false;
    bool initialised_ = false;
    bool bannerWaitsForInit_ = false;
    float initRemaining_ = 0;
    bool manual_ = false;
    bool paused_ = false;
    Load loads_[3];  // by AdKind
    BannerSize bannerSize_ = BannerSize::Standard;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;
    std::string bannerPlacement_;
    bool swallowingPress_ = false;

    // The full-screen ad up, if any.
    AdOverlay::Kind showing_ = AdOverlay::None;
    std::string showPlacement_;
    float elapsed_ = 0;
    bool rewardEarned_ = false;
};

}  // namespace ef
