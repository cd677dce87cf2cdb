/*
 * Turns scene and prefab files into game objects. A loader is picked by file extension from a
 * shared table, and the built-in JSON one reads the text, checks the top-level keys and hands each
 * object to a SceneBuilder. Building takes two passes, all objects first and their fields second,
 * and a scene then gets a check for required fields still unset. Errors travel as strings in which
 * empty means success, and each layer puts the file, object or key in front of the message from
 * below.
 */
#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "platform/core/field_traits.h"
#include "platform/core/registry.h"
#include "platform/core/text_file.h"
#include "platform/scene/json_text.h"
#include "platform/scene/scene_builder.h"
#include "platform/core/world.h"

namespace ef {

using nlohmann::json;

namespace {

// A function-local static is constructed on first use, so a registration made during another
// file's static initialisation still finds a ready table with ".json" in it.
std::map<std::string, SceneFormatLoader>& formats() {
    static std::map<std::string, SceneFormatLoader> f = {{".json", buildJsonScene}};
    return f;
}

std::string lower(std::string s) {
    // Taking unsigned char matters: tolower is undefined for negative values, which plain char can
    // give for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string extensionOf(const std::string& file) {
    size_t slash = file.find_last_of('/');
    size_t dot = file.find_last_of('.');
    // A dot before the last slash belongs to a folder: "maps.v2/level" has no extension, while
    // "a/Level.JSON" gives ".json".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return lower(file.substr(dot));
}

std::string stemOf(const std::string& file) {
    size_t slash = file.find_last_of('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    // Only the last extension goes, so "scenes/level.1.json" gives "level.1"; without a dot, npos
    // keeps the whole name.
    return base.substr(0, base.find_last_of('.'));
}

// Keys that are absent leave their value in `out` as it was, so the caller passes in the defaults.
// Values are written as they are read, so after an error `out` may be partly changed.
std::string readPhysics(const json& j, PhysicsSettings& out) {
    if (!j.is_object()) return "expected {\"gravity\": [x, y], \"queriesHitTriggers\": bool}";
    for (auto& [key, value] : j.items()) {
        if (key == "gravity") {
            if (!value.is_array() || value.size() != 2 || !detail::readFloat(value[0], out.gravity.x) ||
                !detail::readFloat(value[1], out.gravity.y))
                return "gravity: expected [x, y], got " + detail::describeJson(value);
        } else if (key == "queriesHitTriggers") {
            if (!value.is_boolean())
                return "queriesHitTriggers: expected a bool, got " + detail::describeJson(value);
            out.queriesHitTriggers = value.get<bool>();
        } else {
            return "unknown key '" + key + "'";
        }
    }
    return {};
}

}  // namespace

void registerSceneFormat(const std::string& extension, SceneFormatLoader loader) {
    // Lower-casing here matches extensionOf, which lower-cases the file's extension before the
    // lookup.
    formats()[lower(extension)] = std::move(loader);
}

// The pointer leads into the map, whose nodes stay put, so it outlives later registrations;
// registering the same extension again changes the function it points to.
const SceneFormatLoader* sceneFormatFor(const std::string& file) {
    auto it = formats().find(extensionOf(file));
    return it == formats().end() ? nullptr : &it->second;
}

std::string checkAssetPath(const std::string& path) {
    if (path.empty()) return "empty path";
    if (path[0] == '/' || path.find('\\') != std::string::npos || (path.size() > 1 && path[1] == ':'))
        return "'" + path + "' must be a relative path inside the asset root";
    std::stringstream parts(path);
    // Whole parts are compared, so "a..b/c" passes, and "a/../b" is refused although it would end
    // up inside the root.
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..") return "'" + path + "' must not leave the asset root ('..')";
    return {};
}

std::string readJsonFile(const std::string& fullPath, const std::string& file, json& out) {
    std::string text, problem;
    if (readTextFile(fullPath, text, problem) != ReadFault::None) return file + ": " + problem;
    return parseJsonText(text, file, out);
}

namespace {

// "object 'Root/Eye': Sprite.size" for a place in a scene (or, with `prefab`, a prefab) given as the
// keys and indices leading to it; empty when it lies outside every object.
std::string sceneSpot(const json& doc, const std::vector<std::string>& path, bool prefab) {
    const json* at = &doc;
    std::string object, field;
    size_t i = 0;
    // An object without a text name shows as "?", so the printed path keeps one part for each
    // level entered.
    auto enter = [&](const json& o) {
        std::string name = o.is_object() && o.contains("name") && o["name"].is_string()
                               ? o["name"].get<std::string>()
                               : "?";
        object += (object.empty() ? "" : "/") + name;
        at = &o;
    };
    if (prefab) {
        enter(doc);
    } else {
        if (path.size() < 2 || path[0] != "objects" || !doc.contains("objects")) return {};
        const json& list = doc["objects"];
        size_t n = std::stoul(path[1]);
        if (!list.is_array() || n >= list.size()) return {};
        enter(list[n]);
        i = 2;
    }
    while (i < path.size()) {
        const std::string& key = path[i];
        if (key == "children" && i + 1 < path.size() && at->contains("children") && (*at)["children"].is_array()) {
            size_t n = std::stoul(path[i + 1]);
            // Stopping here leaves `field` empty, and the message names the last object reached.
            if (n >= (*at)["children"].size()) break;
            enter((*at)["children"][n]);
            i += 2;
        } else if (key == "components" && i + 2 < path.size() && at->contains("components")) {
            const json& list = (*at)["components"];
            size_t n = std::stoul(path[i + 1]);
            // A component without a readable type is named by its index, such as "components[2]".
            const json* c = list.is_array() && n < list.size() ? &list[n] : nullptr;
            std::string type = c && c->is_object() && c->contains("type") && (*c)["type"].is_string()
                                   ? (*c)["type"].get<std::string>()
                                   : "components[" + path[i + 1] + "]";
            field = type + "." + path[i + 2];
            break;
        } else {
            // Any other key ends the walk and is the field reported; keys below it are dropped.
            field = key;
            break;
        }
    }
    return "object '" + object + "'" + (field.empty() ? "" : ": " + field);
}

// Reads a scene or prefab file; a document nested too deep is refused naming the object and the
// field where it happens, as other refusals do.
std::string readSceneFile(const std::string& fullPath, const std::string& file, json& out, bool prefab) {
    std::string text, problem;
    if (readTextFile(fullPath, text, problem) != ReadFault::None) return file + ": " + problem;
    std::vector<std::string> deep;
    std::string err = parseJsonText(text, file, out, &deep);
    // `deep` is filled only for a nesting refusal; other parse errors go back unchanged.
    if (err.empty() || deep.empty()) return err;
    std::string spot = sceneSpot(out, deep, prefab);
    if (spot.empty()) return err;
    // Built only to measure the prefix parseJsonText puts before its reason. Cutting it turns
    // "a.json: bad JSON: X" into "a.json: object 'Root': field: X", so the two wordings must stay
    // in step.
    const std::string bad = file + ": bad JSON: ";
    return file + ": " + spot + ": " + err.substr(bad.size());
}

}  // namespace

std::string buildJsonScene(World& world, const std::string& file, const std::string& fullPath,
                           BuiltScene& out) {
    json doc;
    if (std::string err = readSceneFile(fullPath, file, doc, false); !err.empty()) return err;
    return buildJsonSceneFrom(world, doc, file, out);
}

std::string buildJsonSceneFrom(World& world, const json& doc, const std::string& file, BuiltScene& out) {
    if (!doc.is_object()) return file + ": expected a scene object {\"name\", \"physics\", \"objects\"}";
    // The file's stem is the default; a "name" key replaces it below.
    out.name = stemOf(file);
    out.physics = PhysicsSettings{};
    for (auto& [key, value] : doc.items()) {
        if (key == "name") {
            if (!value.is_string())
                return file + ": name: expected a text, got " + detail::describeJson(value);
            out.name = value;
        } else if (key == "physics") {
            if (std::string err = readPhysics(value, out.physics); !err.empty())
                return file + ": physics: " + err;
        } else if (key != "objects") {
            return file + ": unknown key '" + key + "' (known: name, physics, objects)";
        }
    }
    if (!doc.contains("objects") || !doc["objects"].is_array()) return file + ": objects: expected an array";
    SceneBuilder builder(world, file, false);
    const json& objects = doc["objects"];
    // Runs parallel to the builder's roots: shown[i] belongs to objects[i], which the last loop
    // relies on.
    std::vector<bool> shown;
    bool ok = true;
    for (size_t i = 0; i < objects.size() && ok; ++i) {
        bool s = true;
        ok = builder.build(objects[i], nullptr, "objects[" + std::to_string(i) + "]", s) != nullptr;
        shown.push_back(s);
    }
    // Copied before the error check, because the caller removes a refused scene's objects through
    // this list.
    out.roots = builder.roots();
    // Fields are set only once every object has been built; a failed build skips this pass.
    if (!ok || !builder.setFields()) return builder.error();
    for (GameObject* r : out.roots) {
        const GameObject* obj = nullptr;
        std::string field;
        if (findUnsetRequired(*r, obj, field))
            return file + ": object '" + obj->path() + "': " + field + ": required, but not set";
    }
    // Filled last, so a refused scene has no roots to show.
    for (size_t i = 0; i < out.roots.size(); ++i)
        if (shown[i]) out.shownRoots.push_back(out.roots[i]);
    return {};
}

GameObject* buildPrefab(World& world, const std::string& file, const std::string& fullPath,
                        std::string& error) {
    json doc;
    // The assignment also clears an old message in `error` when the file reads well.
    if (error = readSceneFile(fullPath, file, doc, true); !error.empty()) return nullptr;
    SceneBuilder builder(world, file, true);
    bool shown = true;
    GameObject* root = builder.build(doc, nullptr, "(root)", shown);
    if (!root || !builder.setFields()) {
        error = builder.error();
        return nullptr;
    }
    return root;
}

}  // namespace ef
