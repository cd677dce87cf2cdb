// Placeholder until the ad network lands.
#include "platform/ads.h"

namespace ef {
namespace {
struct NoAds : AdNetwork {
    void update(float) override {}
};
}  // namespace
std::unique_ptr<AdNetwork> makeDefaultAdNetwork() {
    return std::make_unique<NoAds>();
}
}  // namespace ef
