#pragma once
// The store link: the app store's details page for the game's own package identifier (a build
// setting), opened through the platform's open-address service.

#include <string>

namespace ef {
class World;
}

namespace frontend {

/// The store's details page with the query key "id" set to `packageId`.
std::string storeLink(const std::string& packageId);

/// Opens the store link for this build's package. The address is written to the debug log; headless
/// runs only record it.
void openStoreLink(ef::World& world);

}  // namespace frontend
