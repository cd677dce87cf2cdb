// Placeholder until the scene loader lands.
#include "platform/asset_cache.h"

namespace ef {
GameObject* AssetCache::prefab(const std::string& path, std::string& error) {
    error = path + ": prefabs are not loaded yet";
    return nullptr;
}
}  // namespace ef
