#pragma once
// Level packs: levels anyone can make and share, played from a folder of their own.
//
// A pack is a folder (in the user's data folder under levels/<pack>/, beside the settings file, or
// anywhere with --pack PATH) holding pack.json and its Tiled maps:
//
//   {"name": "Caves", "author": "Ann", "version": "1.0",
//    "levels": [{"title": "First steps", "map": "first.tmj", "solution": "first.txt"}, ...]}
//
// While a pack level runs the world sees the pack's folder as levels/ (ef::WorldOptions::packRoot):
// a map names the shipped tilesets and prefabs as a shipped level does ("../tilesets/terrain.tsj"),
// or files of the pack's own. Nothing outside the pack folder and the game's own assets is read:
// paths in pack.json that leave the folder, symbolic links anywhere in it and files above the size
// caps are refused, and a pack never writes (its progress lives in the settings store, under
// "pack:<folder>:won", the number of its levels won in order).
//
// A broken pack or map carries its error and is listed with it; it stops nothing else.

#include <string>
#include <vector>

namespace ef {
class Settings;
class World;
}  // namespace ef

namespace packs {

/// Size caps: one map, one other file (tileset, picture, script), the whole pack, its files.
inline constexpr size_t kMaxMapBytes = 2u << 20;
inline constexpr size_t kMaxFileBytes = 4u << 20;
inline constexpr size_t kMaxPackBytes = 32u << 20;
inline constexpr size_t kMaxPackFiles = 500;
inline constexpr size_t kMaxLevels = 100;

struct PackLevel {
    std::string title;
    /// The map and the solution script, relative to the pack folder (solution optional).
    std::string map;
    std::string solution;
    /// Why the level cannot be played (its map does not load), empty when it can.
    std::string error;
};

struct Pack {
    /// The pack's folder, absolute.
    std::string folder;
    /// The folder's name: the pack's key in the settings store.
    std::string id;
    std::string name;
    std::string author;
    std::string version;
    std::vector<PackLevel> levels;
    /// Why the pack cannot be played at all (pack.json missing or malformed, a link, a cap), empty
    /// when it can.
    std::string error;
};

/// Reads the pack in `folder`. With `tryMaps` each map is loaded once in a scratch world (on the
/// shipped assets in `assetRoot`) and a map that does not load keeps its error.
Pack readPack(const std::string& folder, const std::string& assetRoot, bool tryMaps);
/// Every pack in `levelsFolder` (each sub-folder), sorted by folder name; none when it is missing.
std::vector<Pack> findPacks(const std::string& levelsFolder, const std::string& assetRoot, bool tryMaps);
/// The user's pack folder: levels/ beside the settings file; empty when progress is kept in memory.
std::string packsFolderFor(const std::string& settingsPath);

/// The settings key of a pack's progress.
std::string progressKey(const Pack& pack);
/// Levels of the pack won in order; level i (from 0) is unlocked while i <= wonCount.
int wonCount(const ef::Settings& settings, const Pack& pack);
bool unlocked(const ef::Settings& settings, const Pack& pack, int level);

// --- Playing a pack ------------------------------------------------------------------------------

/// Starts level `level` of `pack` in `world` (its folder seen as levels/): the scene loads at the end
/// of the frame, or now with `now` (before the first frame). Returns the error, empty on success.
std::string play(ef::World& world, const Pack& pack, int level, bool now = false);
/// Makes `level` of `pack` the one played, for a world made with the pack's folder as its packRoot
/// (--pack). Returns the error (the pack or the level cannot be played), empty on success.
std::string begin(const Pack& pack, int level);
/// The level --pack starts with: the first one not yet won (the last when all are).
int firstToPlay(const ef::Settings& settings, const Pack& pack);
/// firstToPlay() by the settings file at `settingsPath`, read without touching it (a missing or
/// unreadable file: the first level).
int firstToPlay(const std::string& settingsPath, const Pack& pack);
/// Whether `world` is playing a pack level.
bool playing(const ef::World& world);
/// The pack and level `world` plays (only while playing()).
const Pack& currentPack();
int currentLevel();
/// Stores a win on the current level: raises the pack's count to the level after it, and flushes.
void storeWin(ef::World& world);
/// Leaves the pack: the world sees the shipped levels again (then load the menu).
void stop(ef::World& world);

}  // namespace packs
