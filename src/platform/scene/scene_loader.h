#pragma once
// Scene and prefab files. The engine's own format is JSON (docs/scene-format.md); other formats (Tiled
// maps) plug in by file extension through registerSceneFormat.
//
// Scenes are normally loaded through World::scenes() (Scenes::loadNow / load), which removes a refused
// scene's objects, applies its physics settings and starts it. The functions here build the objects.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/physics/physics.h"

namespace ef {

class World;
class GameObject;

/// A scene built into the world but not started: its roots are hidden and every field is set.
struct BuiltScene {
    /// The scene's name (the file name without extension when the file gives none).
    std::string name;
    PhysicsSettings physics;
    /// Every root object the loader made, in order; on failure the caller removes them.
    std::vector<GameObject*> roots;
    /// The roots to show when the scene starts (those not declared hidden).
    std::vector<GameObject*> shownRoots;
    /// Every other file the scene read (a map's tilesets, templates, pictures), where it lies on disk;
    /// also after a failure, up to the file that broke it.
    std::vector<std::string> files;
};

/// Builds the scene in `file` (relative to the asset root; `fullPath` is where to read it) into
/// `world`: objects made hidden, components added, fields set. Returns the error, empty on success.
/// Objects made before a failure are listed in out.roots.
using SceneFormatLoader = std::function<std::string(World& world, const std::string& file,
                                                    const std::string& fullPath, BuiltScene& out)>;

/// Loads files ending in `extension` (".tmj", lower case, with the dot) through `loader`; replaces an
/// earlier registration. ".json" is the engine's own format.
void registerSceneFormat(const std::string& extension, SceneFormatLoader loader);
/// The loader for a file, chosen by its extension (case-insensitive); nullptr when none is registered.
const SceneFormatLoader* sceneFormatFor(const std::string& file);

/// The engine's JSON scene format, from a file.
std::string buildJsonScene(World& world, const std::string& file, const std::string& fullPath,
                           BuiltScene& out);
/// The same from a parsed document: other formats may translate into it. `file` names it in errors.
std::string buildJsonSceneFrom(World& world, const nlohmann::json& doc, const std::string& file,
                               BuiltScene& out);

/// Loads a prefab file into template objects (never part of the scene). Returns the root template, or
/// nullptr and the error. Use AssetCache (World::prefab) to load each prefab once.
GameObject* buildPrefab(World& world, const std::string& file, const std::string& fullPath,
                        std::string& error);

/// Empty when `path` is a relative path that stays inside the asset root (no leading '/', drive or
/// '\', no ".." part); otherwise what is wrong with it.
std::string checkAssetPath(const std::string& path);

/// Reads and parses a JSON file. Bad JSON gives "<file>: bad JSON: parse error at line L, column C: ...".
std::string readJsonFile(const std::string& fullPath, const std::string& file, nlohmann::json& out);

}  // namespace ef
