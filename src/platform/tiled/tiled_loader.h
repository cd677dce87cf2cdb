#pragma once
// Tiled maps as scenes: the scene format loader for ".tmj" files (registered with the scene loader at
// start-up, so Scenes loads a map like any scene). docs/levels.md describes the map format.
//
// A map becomes, in this order: the level kit's prefabs (the rig every level shares), one object per
// tile layer holding the merged terrain pieces, and one object per map object (a prefab named by its
// type, or a built-in kind). Then the kit's links, the map's properties and the objects' properties
// set component fields. Any fault names the map, the object and the property, and the scene is refused.

#include <string>

namespace ef {

class World;
struct BuiltScene;

/// Builds the map in `file` (relative to the asset root; read from `fullPath`) into `world`, roots
/// hidden. Returns the fault, empty on success; objects made before a fault are listed in out.roots.
std::string buildTiledScene(World& world, const std::string& file, const std::string& fullPath,
                            BuiltScene& out);

/// Map pixels per world unit unless the map's "pixelsPerUnit" property says otherwise.
constexpr float kDefaultPixelsPerUnit = 32;
/// The level kit used for maps under levels/ and for maps whose "rig" property is true.
constexpr const char* kDefaultLevelKit = "levels/rig.json";

}  // namespace ef
