/*
 * Builds the details page address from the package identifier the platform services report, logs
 * it and hands it to them to open.
 */
#include "frontend/store_link.h"

#include "platform/core/services.h"
#include "platform/core/world.h"

namespace frontend {

namespace {
constexpr const char* kStoreDetailsPage = "https://play.google.com/store/apps/details";
}

// The identifier is appended as it is: "abc" ends the address in "?id=abc".
std::string storeLink(const std::string& packageId) {
    return std::string(kStoreDetailsPage) + "?id=" + packageId;
}

void openStoreLink(ef::World& world) {
    std::string url = storeLink(world.services().packageId());
    world.log().write("store link: " + url);
    world.services().openUrl(url);
}

}  // namespace frontend
