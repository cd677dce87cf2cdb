#pragma once
// The Tiled project and object templates a level designer works with, written from the component
// registry and the shipped prefabs (`emberfrost --export-tiled`):
//
// - emberfrost.tiled-project: a class per component class with fields a map may set (members typed
//   as the loader reads them: references as object members, list fields as numbered members
//   "field[0]".."field[N]"), the vector classes `vec2`, `vec3`, an enum per named choice, and the
//   enums `tag` (every tag the shipped prefabs and tilesets use) and `prefab` (every prefab name);
// - templates/<prefab>.tx: one per prefab, a rectangle the size of its look centred on the prefab's
//   origin, typed by the prefab's name, with one class property per component it holds
//   ("[child/path/]Class"), preset to the prefab's own values.
//
// The loader reads class properties named "[child/path/]Class" and template instances back.

#include <string>
#include <vector>

namespace ef::tiled {

struct ExportedFile {
    /// Relative to the asset root.
    std::string path;
    std::string text;
};

/// The project and the templates for the assets in `assetRoot`, in a fixed order. Returns the fault
/// (a prefab that does not load), empty on success.
std::string exportTiledKit(const std::string& assetRoot, std::vector<ExportedFile>& out);

/// Writes what exportTiledKit makes into `assetRoot` (each file through a temporary and a rename).
/// Returns the fault, empty on success.
std::string writeTiledKit(const std::string& assetRoot);

/// Pixels per world unit of the templates' shapes: the shipped levels' scale.
constexpr float kTemplatePixelsPerUnit = 64;

}  // namespace ef::tiled
