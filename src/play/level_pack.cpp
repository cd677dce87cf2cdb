/*
 * Turns a folder of maps into a checked Pack and remembers which pack level is being played.
 * readPack() walks the folder, then parses pack.json, then on request loads each map in a scratch
 * world; problems come back as texts, and an empty text means success. play() goes through
 * begin(), which records pack and level in one session shared by the whole process, then points
 * the world at the pack's folder. playing(), storeWin() and stop() match that session against the
 * world's packRoot, so both must spell the folder alike.
 */
#include "play/level_pack.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/ads/ads_simulated.h"
#include "platform/core/start_hooks.h"
#include "platform/core/text_file.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"

namespace packs {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Walks the pack folder: no links anywhere, files and sizes within the caps.
std::string checkFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(folder, ec))) return "the pack folder is a symbolic link";
    size_t files = 0, bytes = 0;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    if (ec) return "cannot read the folder (" + ec.message() + ")";
    for (; it != end; it.increment(ec)) {
        if (ec) return "cannot read the folder (" + ec.message() + ")";
        std::string rel = it->path().lexically_relative(folder).generic_string();
        // symlink_status() looks at the entry itself; a plain status() would follow the link and
        // report its target, so no link would be noticed.
        auto st = it->symlink_status(ec);
        if (fs::is_symlink(st)) return rel + ": symbolic links are refused (a pack holds its own files)";
        if (fs::is_directory(st)) continue;
        if (!fs::is_regular_file(st)) return rel + ": not a plain file";
        // When the size cannot be read, file_size() gives the largest possible value, so the cap
        // below refuses the file.
        size_t size = static_cast<size_t>(it->file_size(ec));
        size_t cap = it->path().extension() == ".tmj" ? kMaxMapBytes : kMaxFileBytes;
        if (size > cap)
            return rel + ": " + std::to_string(size) + " bytes, over the cap of " + std::to_string(cap);
        bytes += size;
        if (++files > kMaxPackFiles) return "more than " + std::to_string(kMaxPackFiles) + " files";
        if (bytes > kMaxPackBytes) return "more than " + std::to_string(kMaxPackBytes) + " bytes in all";
    }
    return {};
}

// A file named in pack.json: relative, inside the folder, no "..", the given extension.
std::string checkInside(const std::string& path, const char* extension) {
    if (path.empty()) return "an empty path";
    // Backslashes and colons are refused on every platform, so a pack cannot name a Windows drive
    // or separator and behaves alike everywhere.
    if (path[0] == '/' || path.find('\\') != std::string::npos || path.find(':') != std::string::npos)
        return "'" + path + "' is not a path inside the pack";
    for (const auto& part : fs::path(path))
        if (part == ".." || part == ".") return "'" + path + "' leaves the pack folder";
    // The match is exact: "first.TMJ" is refused, and so is a bare ".tmj", which counts as a name
    // without an extension.
    if (fs::path(path).extension() != extension) return "'" + path + "' is no " + extension + " file";
    return {};
}

// Copies one text value into `out` and returns the error. An absent optional key is no error and
// leaves `out` as it was, which is how a missing solution stays empty.
std::string text(const json& j, const char* key, const std::string& where, bool required, std::string& out) {
    auto it = j.find(key);
    if (it == j.end()) return required ? where + ": missing \"" + key + "\"" : "";
    if (!it->is_string()) return where + ": \"" + key + "\" must be a text";
    out = it->get<std::string>();
    if (out.size() > 200) return where + ": \"" + key + "\" is longer than 200 characters";
    return {};
}

std::string readManifest(const fs::path& folder, Pack& pack) {
    std::string body, problem;
    if (ef::readTextFile((folder / "pack.json").string(), body, problem, 1u << 20) != ef::ReadFault::None)
        return "pack.json: " + problem;
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // line tests.
    json doc = json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return "pack.json: not a JSON object";
    // Unknown keys are errors, so a misspelt "solutoin" is reported instead of silently dropped.
    for (auto& [key, _] : doc.items())
        if (key != "name" && key != "author" && key != "version" && key != "levels")
            return "pack.json: unknown key '" + key + "' (known: name, author, version, levels)";
    for (auto [key, field] :
         {std::pair{"name", &pack.name}, {"author", &pack.author}, {"version", &pack.version}})
        if (std::string err = text(doc, key, "pack.json", true, *field); !err.empty()) return err;
    auto levels = doc.find("levels");
    if (levels == doc.end() || !levels->is_array() || levels->empty())
        return "pack.json: \"levels\" must be a list of {title, map[, solution]}";
    if (levels->size() > kMaxLevels) return "pack.json: more than " + std::to_string(kMaxLevels) + " levels";
    for (size_t i = 0; i < levels->size(); ++i) {
        const json& l = (*levels)[i];
        std::string where = "pack.json: levels[" + std::to_string(i) + "]";
        if (!l.is_object()) return where + ": expected {title, map[, solution]}";
        for (auto& [key, _] : l.items())
            if (key != "title" && key != "map" && key != "solution")
                return where + ": unknown key '" + key + "' (known: title, map, solution)";
        PackLevel level;
        for (auto [key, field, required] : {std::tuple{"title", &level.title, true},
                                            {"map", &level.map, true},
                                            {"solution", &level.solution, false}})
            if (std::string err = text(l, key, where, required, *field); !err.empty()) return err;
        if (std::string err = checkInside(level.map, ".tmj"); !err.empty()) return where + ": map " + err;
        if (!level.solution.empty())
            if (std::string err = checkInside(level.solution, ".txt"); !err.empty())
                return where + ": solution " + err;
        pack.levels.push_back(std::move(level));
    }
    return {};
}

// Loads a map once in a scratch world; its error, empty when it loads.
std::string tryMap(const Pack& pack, const PackLevel& level, const std::string& assetRoot) {
    // The map goes through the same "levels/" path and packRoot that play() uses, so references to
    // shipped tilesets resolve here as they do in the game.
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(pack.folder) / level.map, ec))
        return level.map + ": no such map in the pack";
    ef::WorldOptions wo;
    wo.assetRoot = assetRoot;
    wo.packRoot = pack.folder;
    ef::World scratch(wo);
    std::string error;
    std::unique_ptr<ef::SimulatedAdNetwork> ads = ef::SimulatedAdNetwork::create("offline", error);
    scratch.setAds(ads.get());
    ads->attach(&scratch);
    scratch.audio().setMuted(true);
    ef::runStartHooks(scratch);
    error = scratch.scenes().loadNow("levels/" + level.map);
    // `ads` is declared after `scratch` and so is destroyed first; both links are cut here so that
    // neither object keeps a pointer to the other while they go.
    ads->attach(nullptr);
    scratch.setAds(nullptr);
    return error;
}

// The pack is held by value, so the session outlives the list of packs the caller picked it from.
// An empty folder means nothing is being played.
struct Session {
    Pack pack;
    int level = 0;
};
Session& session() {
    static Session s;
    return s;
}

}  // namespace

// The order matters: the folder check runs before pack.json is opened, and maps are tried only
// once the manifest is accepted. Without `tryMaps` the levels' errors stay empty, which then says
// nothing about whether the maps load.
Pack readPack(const std::string& folder, const std::string& assetRoot, bool tryMaps) {
    Pack pack;
    std::error_code ec;
    fs::path dir = fs::absolute(folder, ec).lexically_normal();
    // A trailing slash leaves an empty file name: "levels/caves/" becomes "levels/caves", giving
    // the id "caves". It also matters to checkFolder(), since a path ending in a slash can resolve
    // a link instead of showing it.
    if (dir.has_filename() == false) dir = dir.parent_path();
    pack.folder = dir.string();
    pack.id = dir.filename().string();
    pack.name = pack.id;
    if (!fs::is_directory(dir, ec)) {
        pack.error = folder + ": no such folder";
        return pack;
    }
    if (pack.error = checkFolder(dir); !pack.error.empty()) return pack;
    // The manifest is read into a copy, so a failure halfway leaves no partial level list: the
    // pack returned has its folder name as name, no levels, and the error.
    Pack read = pack;
    if (pack.error = readManifest(dir, read); !pack.error.empty()) return pack;
    pack = std::move(read);
    if (tryMaps)
        for (PackLevel& l : pack.levels) l.error = tryMap(pack, l, assetRoot);
    return pack;
}

std::vector<Pack> findPacks(const std::string& levelsFolder, const std::string& assetRoot, bool tryMaps) {
    std::vector<Pack> out;
    std::error_code ec;
    if (levelsFolder.empty() || !fs::is_directory(levelsFolder, ec)) return out;
    std::vector<fs::path> dirs;
    // Links are collected too, so that a linked pack is listed with its refusal rather than
    // missing without a word.
    for (const auto& e : fs::directory_iterator(levelsFolder, ec))
        if (e.is_directory(ec) || e.is_symlink(ec)) dirs.push_back(e.path());
    // Directory iteration has no defined order; sorting keeps the list the same from run to run.
    std::sort(dirs.begin(), dirs.end());
    for (const fs::path& d : dirs) out.push_back(readPack(d.string(), assetRoot, tryMaps));
    return out;
}

std::string packsFolderFor(const std::string& settingsPath) {
    if (settingsPath.empty()) return {};
    return (fs::path(settingsPath).parent_path() / "levels").string();
}

// Built from the folder's name, not the manifest's: editing "name" keeps the progress, renaming
// the folder starts it afresh.
std::string progressKey(const Pack& pack) {
    return "pack:" + pack.id + ":won";
}

// The stored count may not fit the pack any more: 9 stored for a pack now holding 5 levels counts
// as 5, and a negative value as 0.
int wonCount(const ef::Settings& settings, const Pack& pack) {
    return std::clamp(settings.getInt(progressKey(pack), 0), 0, static_cast<int>(pack.levels.size()));
}

// With 2 of 5 levels won, levels 0, 1 and 2 are open. With all 5 won, the range check is what
// keeps level 5 out.
bool unlocked(const ef::Settings& settings, const Pack& pack, int level) {
    return level >= 0 && level < static_cast<int>(pack.levels.size()) && level <= wonCount(settings, pack);
}

// Every check comes before the session is touched, so a refusal leaves the current one in place.
// Whether the level is unlocked is not asked here.
std::string begin(const Pack& pack, int level) {
    if (!pack.error.empty()) return pack.folder + ": " + pack.error;
    if (level < 0 || level >= static_cast<int>(pack.levels.size()))
        return pack.name + ": no level " + std::to_string(level + 1);
    const PackLevel& l = pack.levels[static_cast<size_t>(level)];
    if (!l.error.empty()) return l.error;
    // The temporary copies the pack before the old session is replaced, so passing currentPack()
    // back in to move to another level works.
    session() = Session{pack, level};
    return {};
}

int firstToPlay(const ef::Settings& settings, const Pack& pack) {
    return std::min(wonCount(settings, pack), static_cast<int>(pack.levels.size()) - 1);
}

// Looks the key up at the top level of the JSON file, without a Settings object. Malformed JSON, a
// missing key or a value that is not an integer all give level 0.
int firstToPlay(const std::string& settingsPath, const Pack& pack) {
    std::string body, problem;
    if (settingsPath.empty() || pack.levels.empty() ||
        ef::readTextFile(settingsPath, body, problem) != ef::ReadFault::None)
        return 0;
    json doc = json::parse(body, nullptr, false);
    auto it = doc.is_object() ? doc.find(progressKey(pack)) : doc.end();
    if (it == doc.end() || !it->is_number_integer()) return 0;
    int won = std::clamp(it->get<int>(), 0, static_cast<int>(pack.levels.size()));
    return std::min(won, static_cast<int>(pack.levels.size()) - 1);
}

std::string play(ef::World& world, const Pack& pack, int level, bool now) {
    if (std::string err = begin(pack, level); !err.empty()) return err;
    // Looked up only after begin(): if `pack` is the session's own, begin() has just replaced its
    // level list.
    const PackLevel& l = pack.levels[static_cast<size_t>(level)];
    // Must come before the load, because "levels/" resolves to the pack only once the root is set.
    world.setPackRoot(pack.folder);
    if (now) return world.scenes().loadNow("levels/" + l.map);
    // The load is only queued here, so the empty result below does not yet mean that the map
    // loaded.
    world.scenes().loadPath("levels/" + l.map);
    return {};
}

// The empty test comes first because an idle session has an empty folder too, and would otherwise
// match a world without a pack.
bool playing(const ef::World& world) {
    return !world.options().packRoot.empty() && session().pack.folder == world.options().packRoot;
}

// Refers to the live session: the next begin() or stop() changes what the reference shows.
const Pack& currentPack() {
    return session().pack;
}

int currentLevel() {
    return session().level;
}

void storeWin(ef::World& world) {
    Session& s = session();
    if (!playing(world)) return;
    ef::Settings& settings = world.settings();
    // The count only goes up: winning level 2 stores 3, and replaying level 0 afterwards leaves it
    // at 3.
    if (wonCount(settings, s.pack) < s.level + 1) settings.setInt(progressKey(s.pack), s.level + 1);
    settings.flush();
}

void stop(ef::World& world) {
    // The session is cleared before the root, since playing() needs the root to recognise this
    // world; a world not playing the session leaves it alone.
    if (playing(world)) session() = Session{};
    world.setPackRoot("");
}

}  // namespace packs
