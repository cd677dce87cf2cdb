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
    /// The prefab's template object, loaded on first use; nullptr and an error text (naming the file,
    /// object and field) when it cannot be loaded. The path must stay inside the asset root.
    GameObject* prefab(const std::string& path, std::string& error);
    /// Prefabs loaded so far.
    size_t size() const { return prefabs_.size(); }

  private:
    World& world_;
    std::map<std::string, GameObject*, std::less<>> prefabs_;
};

}  // namespace ef
