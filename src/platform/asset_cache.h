#pragma once
// Prefab templates loaded once per world, by path relative to the asset root.

#include <map>
#include <string>

namespace ef {

class World;
class GameObject;

class AssetCache {
  public:
    explicit AssetCache(World& world) : world_(world) {}
    /// The prefab's template object; nullptr and an error text when it cannot be loaded.
    GameObject* prefab(const std::string& path, std::string& error);

  private:
    World& world_;
    std::map<std::string, GameObject*> prefabs_;
};

}  // namespace ef
