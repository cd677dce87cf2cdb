/*
 * Delivers queued advertisement events, turns their arguments into log text, and checks and masks
 * application keys. A network queues events through post(); deliverEvents() later hands each one
 * to the monitor and then to its subscribers. The factories at the end decide which network gets
 * built.
 */
#include "platform/ads/ads.h"

#include "platform/ads/ads_scripted.h"
#include "platform/ads/ads_simulated.h"

namespace ef {

std::string AdInfo::text() const {
    return "{adUnit: " + adUnit + ", network: " + network + ", placement: " + placement + "}";
}

std::string AdError::text() const {
    return "{code: " + std::to_string(static_cast<int>(code)) + ", message: " + message + "}";
}

std::string AdPlacement::text() const {
    return "{placement: " + name + ", reward: " + rewardName + " x" + std::to_string(rewardAmount) + "}";
}

void AdNetwork::deliverEvents() {
    if (delivering_) return;
    delivering_ = true;
    // Take the batch first: what the handlers cause is queued behind it, for the next call.
    std::vector<Queued> batch;
    batch.swap(queue_);
    // The swap left queue_ empty, so a handler's post() grows that vector and cannot invalidate
    // this loop over batch.
    for (Queued& q : batch) {
        if (monitor_) monitor_(q.name, q.args);
        q.deliver();
    }
    delivering_ = false;
}

std::vector<std::string> AdNetwork::pendingEventNames() const {
    std::vector<std::string> names;
    names.reserve(queue_.size());
    for (const Queued& q : queue_) names.emplace_back(q.name);
    return names;
}

std::string maskAppKey(std::string_view key) {
    // A key of one or two characters is hidden entirely, since no tail is shown; "abcde" becomes
    // "***de".
    size_t shown = key.size() > 2 ? 2 : 0;
    return std::string(key.size() - shown, '*') + std::string(key.substr(key.size() - shown));
}

bool isValidAppKey(std::string_view key) {
    if (key.size() != 9) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::unique_ptr<AdNetwork> makeDefaultAdNetwork() {
    return std::make_unique<ScriptedAdNetwork>();
}

std::unique_ptr<AdNetwork> makeSimulatedAdNetwork(const std::string& mode, std::string& error) {
    return SimulatedAdNetwork::create(mode, error);
}

}  // namespace ef
