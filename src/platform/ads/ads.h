#pragma once
// The ad-mediation interface the game talks to: SDK operations, and the events the SDK reports.
//
// Events are queued by the network and reach their subscribers only when the game calls
// deliverEvents() from a frame tick, so a handler never runs inside another handler. The network
// itself runs on real time (update(realDt), called by the world every frame, frozen clock or not).
//
// Implementations: ScriptedAdNetwork (ads_scripted.h) for tests, SimulatedAdNetwork (ads_simulated.h)
// for the desktop game and headless runs.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ef {

/// The three kinds of advertisement.
enum class AdKind { Banner, Interstitial, Rewarded };

/// Banner formats: Standard is 320 x 50 device points, Large 320 x 90.
enum class BannerSize { Standard, Large };

/// Where the banner sits on the screen.
enum class BannerPosition { Top, Bottom };

/// Error codes the networks report.
enum class AdErrorCode {
    /// A load or show before initialisation completed.
    NotInitialised = 501,
    /// The load found no advertisement to serve.
    NoFill = 509,
    /// A show of something not loaded.
    NotReady = 510,
    /// A show while another full-screen advertisement is up.
    AlreadyShowing = 511,
    /// The advertisement could not be played.
    ShowFailed = 520,
    /// No network connection.
    NoConnection = 1000,
};

/// Information about one advertisement, as events report it.
struct AdInfo {
    /// "banner", "interstitial" or "rewarded_video".
    std::string adUnit;
    /// The network that served it.
    std::string network;
    /// Placement name; empty for loads that have none.
    std::string placement;
    /// Text form for log lines: "{adUnit: ..., network: ..., placement: ...}".
    std::string text() const;
};

/// A failed load or show.
struct AdError {
    /// What went wrong.
    AdErrorCode code = AdErrorCode::NoFill;
    /// Human-readable detail.
    std::string message;
    /// Text form for log lines: "{code: 509, message: ...}".
    std::string text() const;
};

/// The placement of a rewarded video and the reward it grants.
struct AdPlacement {
    /// Placement name the video was shown with.
    std::string name;
    /// Name of the reward.
    std::string rewardName = "reward";
    /// Amount of the reward.
    int rewardAmount = 1;
    /// Text form for log lines: "{placement: ..., reward: ... x1}".
    std::string text() const;
};

/// One event of the SDK with its subscribers. Subscriptions last as long as the network.
template <class... Args>
class AdEvent {
  public:
    /// A subscriber; called with the event's arguments on the game thread.
    using Handler = std::function<void(const Args&...)>;

    /// An event called `name` (a string literal: the event keeps the pointer).
    explicit AdEvent(const char* name) : name_(name) {}
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    /// Adds a subscriber; each delivery calls the subscribers in the order they subscribed.
    void subscribe(Handler handler) { handlers_.push_back(std::move(handler)); }
    /// Number of subscribers so far.
    size_t subscriberCount() const { return handlers_.size(); }
    /// The event's name, as pendingEventNames() and the event monitor report it.
    const char* name() const { return name_; }

    /// Calls every subscriber (the network's delivery does this; nothing else should).
    void emit(const Args&... args) const {
        // By index: a subscriber may subscribe more; newcomers wait for the next event.
        for (size_t i = 0, n = handlers_.size(); i < n; ++i) handlers_[i](args...);
    }

  private:
    const char* name_;
    std::vector<Handler> handlers_;
};

/// Every event of the SDK, in the order the game subscribes to them.
struct AdEvents {
    /// Initialisation completed; loads may start.
    AdEvent<> sdkInitializationCompleted{"sdkInitializationCompleted"};
    /// A banner loaded and is on screen.
    AdEvent<AdInfo> bannerLoaded{"bannerLoaded"};
    /// A banner load failed.
    AdEvent<AdError> bannerLoadFailed{"bannerLoadFailed"};
    /// The player clicked the banner.
    AdEvent<AdInfo> bannerClicked{"bannerClicked"};
    /// The banner opened a full-screen view over the game.
    AdEvent<AdInfo> bannerScreenPresented{"bannerScreenPresented"};
    /// The banner's full-screen view closed.
    AdEvent<AdInfo> bannerScreenDismissed{"bannerScreenDismissed"};
    /// A banner click left the application (store, browser).
    AdEvent<AdInfo> bannerLeftApplication{"bannerLeftApplication"};
    /// An interstitial loaded and is ready to show.
    AdEvent<AdInfo> interstitialReady{"interstitialReady"};
    /// An interstitial load failed.
    AdEvent<AdError> interstitialLoadFailed{"interstitialLoadFailed"};
    /// An interstitial opened full screen.
    AdEvent<AdInfo> interstitialOpened{"interstitialOpened"};
    /// The player clicked the interstitial.
    AdEvent<AdInfo> interstitialClicked{"interstitialClicked"};
    /// An interstitial show succeeded (follows opened).
    AdEvent<AdInfo> interstitialShowSucceeded{"interstitialShowSucceeded"};
    /// An interstitial could not be shown.
    AdEvent<AdError, AdInfo> interstitialShowFailed{"interstitialShowFailed"};
    /// An interstitial closed; the game is back.
    AdEvent<AdInfo> interstitialClosed{"interstitialClosed"};
    /// A rewarded video opened full screen.
    AdEvent<AdInfo> rewardedOpened{"rewardedOpened"};
    /// A rewarded video closed, watched or not.
    AdEvent<AdInfo> rewardedClosed{"rewardedClosed"};
    /// A rewarded video became available to show.
    AdEvent<AdInfo> rewardedAvailable{"rewardedAvailable"};
    /// No rewarded video is available any more (after a show, for one).
    AdEvent<> rewardedUnavailable{"rewardedUnavailable"};
    /// A rewarded video could not be shown.
    AdEvent<AdError, AdInfo> rewardedShowFailed{"rewardedShowFailed"};
    /// The video was watched to its end: grant the reward. Comes before that video's closed event.
    AdEvent<AdPlacement, AdInfo> rewarded{"rewarded"};
    /// The player clicked the rewarded video.
    AdEvent<AdPlacement, AdInfo> rewardedClicked{"rewardedClicked"};
    /// With manual loading: a requested rewarded video loaded (available follows).
    AdEvent<AdInfo> rewardedReady{"rewardedReady"};
    /// With manual loading: a requested rewarded video failed to load.
    AdEvent<AdError> rewardedLoadFailed{"rewardedLoadFailed"};
};

/// The ad-mediation SDK as the game sees it. Every call returns at once; outcomes arrive as events.
class AdNetwork {
  public:
    /// Sees each event as it is delivered: its name and its arguments' text forms joined by ", ".
    using Monitor = std::function<void(std::string_view name, const std::string& args)>;

    AdNetwork() = default;
    virtual ~AdNetwork() = default;
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    /// Checks the integration; problems go to the debug log.
    virtual void validateIntegration() = 0;
    /// Starts the SDK with the application key; sdkInitializationCompleted follows.
    virtual void init(const std::string& appKey) = 0;
    /// On: rewarded videos load only when loadRewardedVideo() asks. Off (default): the SDK loads them.
    virtual void setManualLoadRewardedVideo(bool manual) = 0;
    /// The application went to the background (true) or came back (false).
    virtual void onApplicationPause(bool paused) = 0;
    /// Loads a banner and shows it when loaded (bannerLoaded or bannerLoadFailed follows).
    virtual void loadBanner(BannerSize size, BannerPosition position, const std::string& placement) = 0;
    /// Removes the banner, shown or still loading.
    virtual void destroyBanner() = 0;
    /// True when an interstitial is loaded and may be shown.
    virtual bool isInterstitialReady() = 0;
    /// Loads an interstitial (interstitialReady or interstitialLoadFailed follows).
    virtual void loadInterstitial() = 0;
    /// Shows the loaded interstitial (opened, show succeeded, later closed; or show failed).
    virtual void showInterstitial(const std::string& placement) = 0;
    /// True when a rewarded video is loaded and may be shown.
    virtual bool isRewardedVideoAvailable() = 0;
    /// Loads a rewarded video (with manual loading; rewardedReady or rewardedLoadFailed follows).
    virtual void loadRewardedVideo() = 0;
    /// Shows the available rewarded video (opened, rewarded if watched to the end, closed; or show failed).
    virtual void showRewardedVideo(const std::string& placement) = 0;
    /// Advances the network by `realDt` real seconds. The world calls it every frame in the input
    /// phase, even while the game clock is frozen: never pass game time here.
    virtual void update(float realDt) = 0;

    /// The events to subscribe to.
    AdEvents& events() { return events_; }
    /// Delivers the queued events in the order they were queued. Call it from a frame tick; events
    /// queued meanwhile (by the handlers' own calls) wait for the next call. Does nothing when called
    /// from inside a handler.
    void deliverEvents();
    /// Number of events waiting for deliverEvents().
    size_t pendingEventCount() const { return queue_.size(); }
    /// Names of the events waiting for deliverEvents(), oldest first.
    std::vector<std::string> pendingEventNames() const;
    /// Sets a monitor that sees every delivered event before its subscribers (empty: none).
    void setEventMonitor(Monitor monitor) { monitor_ = std::move(monitor); }

  protected:
    /// Queues an event with its arguments for the next deliverEvents().
    template <class... Args>
    void post(AdEvent<Args...>& event, std::type_identity_t<Args>... args) {
        std::string text;
        ((text += (text.empty() ? "" : ", ") + args.text()), ...);
        queue_.push_back({event.name(), std::move(text), [&event, args...] { event.emit(args...); }});
    }

  private:
    struct Queued {
        const char* name;
        std::string args;
        std::function<void()> deliver;
    };
    AdEvents events_;
    std::vector<Queued> queue_;
    Monitor monitor_;
    bool delivering_ = false;
};

/// The application key with all but its last two characters hidden, for log lines.
std::string maskAppKey(std::string_view key);

/// True for a well-formed application key: 9 lowercase hexadecimal digits.
bool isValidAppKey(std::string_view key);

/// The network a world starts with: a scripted one with nothing scripted (never fills).
std::unique_ptr<AdNetwork> makeDefaultAdNetwork();

/// The simulated network of the desktop game in a mode "offline", "instant", "normal" or "flaky";
/// nullptr and an error text naming the allowed modes for another mode.
std::unique_ptr<AdNetwork> makeSimulatedAdNetwork(const std::string& mode, std::string& error);

}  // namespace ef
