#include "platform/scene/asset_cache.h"

#include "platform/scene/scene_loader.h"
#include "platform/core/world.h"

namespace ef {

GameObject* AssetCache::prefab(const std::string& path, std::string& error) {
    if (auto it = prefabs_.find(path); it != prefabs_.end()) return it->second;
    if (std::string bad = checkAssetPath(path); !bad.empty()) {
        error = "prefab '" + path + "': " + bad;
        return nullptr;
    }
    // A prefab that fails is not cached: its error is reported again on every use.
    GameObject* root = buildPrefab(world_, path, world_.assetPath(path), error);
    if (root) prefabs_.emplace(path, root);
    return root;
}

}  // namespace ef
