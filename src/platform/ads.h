#pragma once
// The ad-mediation interface the game talks to, with a scripted implementation for tests and the
// simulated network of the desktop game (ads_simulated.h).

#include <memory>
#include <string>

namespace ef {

class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    /// Advances the network by `realDt` real seconds (called by the world every frame, even frozen).
    virtual void update(float realDt) = 0;
};

/// The network a world starts with: a scripted one with nothing scripted (never fills).
std::unique_ptr<AdNetwork> makeDefaultAdNetwork();

/// The simulated network of the desktop game in a mode "offline", "instant", "normal" or "flaky";
/// nullptr and an error text for another mode.
std::unique_ptr<AdNetwork> makeSimulatedAdNetwork(const std::string& mode, std::string& error);

}  // namespace ef
