/*
 * Keeps the build's scene list and carries out scene changes. The load calls only store a request,
 * and performRequest later unloads the current scene and loads the requested one; loadNow skips
 * the request and loads at once. Both routes end in start, which runs the format's loader, drops
 * everything on an error, and otherwise applies physics, records the current scene and shows its
 * roots.
 */
#include "platform/scene/scenes.h"

#include <unordered_set>

#include "platform/physics/physics.h"
#include "platform/scene/scene_loader.h"
#include "platform/core/world.h"

namespace ef {

using nlohmann::json;

// Entries gather in a local list that replaces list_ only after every one has passed, so a refused
// file leaves the earlier list in use. The file name is opened as given, without going through
// World::assetPath.
std::string Scenes::loadList(const std::string& file) {
    json doc;
    if (std::string err = readJsonFile(file, file, doc); !err.empty()) return err;
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        return file + ": expected {\"scenes\": [{\"build\": 0, \"name\": \"...\", \"path\": \"...\"}]}";
    for (auto& [key, _] : doc.items())
        if (key != "scenes") return file + ": unknown key '" + key + "'";
    std::vector<SceneEntry> list;
    const json& scenes = doc["scenes"];
    // Numbers and names seen so far, so a long list is checked for repeats in linear time.
    std::unordered_set<int> builds;
    std::unordered_set<std::string> names;
    list.reserve(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i) {
        const json& e = scenes[i];
        std::string at = file + ": scenes[" + std::to_string(i) + "]: ";
        if (!e.is_object()) return at + "expected {\"build\", \"name\", \"path\"}";
        for (auto& [key, _] : e.items())
            if (key != "build" && key != "name" && key != "path" && key != "title" && key != "par")
                return at + "unknown key '" + key + "'";
        SceneEntry entry;
        // The range is tested as long long before narrowing to int; otherwise 4294967296 could
        // wrap to 0 and pass as a valid number.
        if (!e.contains("build") || !e["build"].is_number_integer() || e["build"].get<long long>() < 0 ||
            e["build"].get<long long>() > 1000000)
            return at + "build: expected a build number >= 0";
        entry.build = e["build"].get<int>();
        if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
            return at + "name: expected a non-empty text";
        entry.name = e["name"];
        if (!e.contains("path") || !e["path"].is_string()) return at + "path: expected a scene file path";
        entry.path = e["path"];
        if (e.contains("title")) {
            if (!e["title"].is_string()) return at + "title: expected a text";
            entry.title = e["title"];
        }
        if (e.contains("par")) {
            if (!e["par"].is_number_integer() || e["par"].get<long long>() < 1 || e["par"].get<long long>() > 86400)
                return at + "par: expected whole seconds from 1 to 86400";
            entry.par = e["par"].get<int>();
        }
        if (std::string bad = checkAssetPath(entry.path); !bad.empty()) return at + "path: " + bad;
        // insert reports false in `second` when the number is already there, so one call both
        // checks and records it.
        if (!builds.insert(entry.build).second)
            return at + "build: number " + std::to_string(entry.build) + " used twice";
        if (!names.insert(entry.name).second) return at + "name: '" + entry.name + "' used twice";
        list.push_back(std::move(entry));
    }
    list_ = std::move(list);
    listFile_ = file;
    return {};
}

// The result points into list_ and is good only until loadList next succeeds.
const SceneEntry* Scenes::byBuild(int build) const {
    for (auto& e : list_)
        if (e.build == build) return &e;
    return nullptr;
}

const SceneEntry* Scenes::byName(const std::string& name) const {
    for (auto& e : list_)
        if (e.name == name) return &e;
    return nullptr;
}

// Several entries may share a file; the first in list order wins.
const SceneEntry* Scenes::byPath(const std::string& path) const {
    for (auto& e : list_)
        if (e.path == path) return &e;
    return nullptr;
}

bool Scenes::load(int build) {
    const SceneEntry* e = byBuild(build);
    if (!e) {
        world_.log().warn("Scenes: build number " + std::to_string(build) +
                           " is not in the build's scene list");
        return false;
    }
    // There is a single slot, so a later request replaces an earlier one, while a refused number
    // or name leaves a waiting request alone.
    request_ = Request{e->path, *e, false};
    return true;
}

bool Scenes::load(const std::string& name) {
    const SceneEntry* e = byName(name);
    if (!e) {
        world_.log().warn("Scenes: no scene named '" + name + "' in the build's scene list");
        return false;
    }
    request_ = Request{e->path, *e, false};
    return true;
}

void Scenes::loadPath(const std::string& path) {
    // Nothing is checked yet: a bad path shows up only when the request is performed.
    request_ = Request{path, {}, true};
}

std::string Scenes::loadNow(const std::string& path) {
    // A listed file still gets its build number, name and title; an unlisted one passes nullptr.
    return start(path, byPath(path));
}

std::string Scenes::replaceNow(const std::string& path) {
    // The old scene goes before the new file is read, so a refusal does not bring it back.
    world_.unloadScene();
    return loadNow(path);
}

std::string Scenes::loadNow(int build) {
    const SceneEntry* e = byBuild(build);
    if (!e)
        return (listFile_.empty() ? std::string("scene list") : listFile_) + ": no scene with build number " +
               std::to_string(build);
    return start(e->path, e);
}

// `entry` may be null, for a file outside the list. The current-scene fields change only after the
// loader succeeds.
std::string Scenes::start(const std::string& path, const SceneEntry* entry) {
    const SceneFormatLoader* loader = sceneFormatFor(path);
    if (!loader) return path + ": no scene loader for this kind of file";
    BuiltScene built;
    std::string err = (*loader)(world_, path, world_.assetPath(path), built);
    // Taken before the error check so that the files read up to a fault are reported too.
    lastFiles_ = std::move(built.files);
    if (!err.empty()) {
        // Refused whole: the hidden objects made so far go at once, before anything ran.
        for (GameObject* r : built.roots) world_.remove(*r);
        world_.destroyMarked();
        return err;
    }
    // Physics settings and the current-scene fields are in place before the roots are shown, so
    // whatever runs on showing sees the new scene's values.
    world_.physics().applySettings(built.physics);
    currentPath_ = path;
    currentBuild_ = entry ? entry->build : -1;
    // The list's name wins over the one in the scene file.
    currentName_ = entry ? entry->name : built.name;
    currentTitle_ = entry ? entry->title : "";
    world_.showTogether(built.shownRoots);
    return {};
}

// Call only when hasRequest() is true, since the optional is read without a check.
void Scenes::performRequest() {
    Request r = std::move(*request_);
    // Moving from the optional leaves it engaged, so it is emptied by hand. Doing so before the
    // load keeps a request made while the new scene starts, instead of wiping it afterwards.
    request_.reset();
    world_.unloadScene();
    // With builds 3 and 7 on one file, in that order, load(7) ends as build 7 through its copied
    // entry, while loadPath looks the file up and ends as 3.
    std::string err = r.byFile ? loadNow(r.path) : start(r.path, &r.entry);
    if (!err.empty()) {
        world_.log().warn(err);
        // By now the old scene is unloaded, so a failure here is reported as fatal, whereas
        // loadNow just returns the text to its caller.
        world_.setFatalError(err);
    }
}

}  // namespace ef
