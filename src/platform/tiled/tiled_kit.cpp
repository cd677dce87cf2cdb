// The level kit: prefabs shared by every level of a kind, friendly map properties and links, read
// from a JSON file (docs/levels.md), and the map properties that set fields across the level.
#include <functional>

#include "platform/scene/asset_cache.h"
#include "platform/core/registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/tiled/tiled_level.h"
#include "platform/core/world.h"

namespace ef::tiled {

namespace {

using nlohmann::json;

std::string inQuotes(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// Hands the field reader an object found by the kit rather than by a path.
class DirectObject : public FieldContext {
  public:
    // Answers any path with the same object, so the text handed to the reader alongside it does
    // not decide the target.
    explicit DirectObject(GameObject* obj) : obj_(obj) {}
    GameObject* resolve(std::string_view, std::string&) const override { return obj_; }

  private:
    GameObject* obj_;
};

// Throws BuildFault itself, since a free function cannot call LevelBuilder::fail. An empty array
// is accepted.
std::vector<std::string> textList(const json& j, const std::string& where) {
    std::vector<std::string> out;
    if (!j.is_array()) throw BuildFault{where + ": expected an array of texts"};
    for (const json& s : j) {
        if (!s.is_string()) throw BuildFault{where + ": expected a text, got " + s.dump()};
        out.push_back(s.get<std::string>());
    }
    return out;
}

}  // namespace

// Reads and checks the shape of the whole kit before buildKit creates anything. Keys left out
// leave their part empty, so "{}" is a valid kit. Class and field names are not looked up here but
// when links and map properties are applied.
void LevelBuilder::readKit(const std::string& file) {
    json doc;
    // The map is named as the place, because it is what chose this kit file.
    if (std::string err = readJsonFile(world_.assetPath(file), file, doc); !err.empty())
        fail(map_.file + ": the level kit", err);
    kit_ = Kit{};
    kit_.file = file;
    hasKit_ = true;
    if (!doc.is_object()) fail(file, "expected {\"prefabs\", \"properties\", \"links\"}");
    for (auto& [key, value] : doc.items()) {
        if (key == "prefabs") {
            kit_.prefabs = textList(value, file + ": prefabs");
            for (const std::string& p : kit_.prefabs)
                if (std::string err = checkAssetPath(p); !err.empty()) fail(file + ": prefabs", err);
        } else if (key == "properties") {
            if (!value.is_object())
                fail(file + ": properties", "expected {\"<map property>\": [\"Class.field\"]}");
            for (auto& [name, fields] : value.items())
                kit_.properties[name] = textList(fields, file + ": properties: " + name);
        } else if (key == "links") {
            if (!value.is_array()) fail(file + ": links", "expected an array of {\"field\", \"to\"}");
            for (size_t i = 0; i < value.size(); ++i) {
                const json& l = value[i];
                std::string at = file + ": links[" + std::to_string(i) + "]";
                // Two entries that include both "field" and "to" leave no room for a third key, so
                // a misspelt extra one is caught.
                if (!l.is_object() || l.size() != 2 || !l.contains("field") || !l.contains("to") ||
                    !l["field"].is_string() || !l["to"].is_string())
                    fail(at, "expected {\"field\": \"Class.field\", \"to\": \"<path>\"}");
                kit_.links.push_back({l["field"].get<std::string>(), l["to"].get<std::string>()});
            }
        } else {
            // An unknown key is a fault, so that a typing mistake does not silently drop a whole
            // section.
            fail(file, "unknown key " + inQuotes(key) + " (known: prefabs, properties, links)");
        }
    }
}

// Runs before the terrain and the map's objects, so the kit's objects come earlier in
// `out_.roots`, and byPath meets them first when names coincide.
void LevelBuilder::buildKit() {
    for (const std::string& p : kit_.prefabs) {
        std::string err;
        GameObject* tmpl = world_.assets().prefab(p, err);
        if (!tmpl) fail(kit_.file + " (the level kit of " + map_.file + ")", err);
        GameObject& obj = world_.spawnHidden(*tmpl);
        out_.roots.push_back(&obj);
        // The copy is spawned hidden, so whether it should appear is read from the template.
        if (tmpl->shownSelf()) out_.shownRoots.push_back(&obj);
    }
}

// Walks each root and its children depth first and compares class names exactly. It sees what is
// built at the time of the call, so links and map properties must wait until the kit, terrain and
// objects exist.
std::vector<Component*> LevelBuilder::componentsOfClass(const std::string& cls) const {
    std::vector<Component*> out;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
        for (auto& c : o.components())
            if (c->classInfo().name == cls) out.push_back(c.get());
        for (GameObject* child : o.children()) visit(*child);
    };
    for (GameObject* r : out_.roots) visit(*r);
    return out;
}

// Takes a scene path or "type:<type>[/child/path]". For "type:player/head" the rest is
// "player/head": the map's one object of type "player" is found, then its child "head".
GameObject* LevelBuilder::linkTarget(const std::string& to, std::string& error) const {
    if (to.rfind("type:", 0) != 0) return byPath(to, nullptr, error);
    std::string rest = to.substr(5);
    size_t slash = rest.find('/');
    std::string type = rest.substr(0, slash);
    GameObject* found = nullptr;
    for (auto& [o, obj] : placed_) {
        if (o->type != type) continue;
        // A link needs a single target, so a second object of the type is an error instead of the
        // first one winning.
        if (found) {
            error = "the map holds more than one object of type " + inQuotes(type);
            return nullptr;
        }
        found = obj;
    }
    if (!found) {
        error = "the map holds no object of type " + inQuotes(type);
        return nullptr;
    }
    if (slash == std::string::npos) return found;
    GameObject* child = found->find(rest.substr(slash + 1));
    if (!child) error = "the " + type + " object has no child " + inQuotes(rest.substr(slash + 1));
    return child;
}

// Sets one reference field on all components of a class in the level, all to the same target. It
// runs before the map's and the objects' own properties, which may therefore overwrite it.
void LevelBuilder::applyLinks() {
    for (size_t i = 0; i < kit_.links.size(); ++i) {
        const Kit::Link& l = kit_.links[i];
        std::string where =
            kit_.file + ": links[" + std::to_string(i) + "] (" + l.field + ", level " + map_.file + ")";
        FieldName fn;
        // A child path is refused, since a link picks its components by class across the level.
        if (!splitFieldName(l.field, fn) || !fn.child.empty()) fail(where, "field must read \"Class.field\"");
        const ClassInfo* cls = Registry::instance().find(fn.cls);
        if (!cls) fail(where, "unknown component class " + inQuotes(fn.cls));
        const FieldInfo* f = cls->field(fn.field);
        if (!f) fail(where, fn.cls + " has no field " + inQuotes(fn.field));
        if (f->typeName != "object path" && f->typeName != "component path")
            fail(where, "links set references, and " + l.field + " is a " + f->typeName);
        std::vector<Component*> comps = componentsOfClass(fn.cls);
        // A link that would set nothing is a fault, so a kit that no longer fits its level is
        // noticed.
        if (comps.empty()) fail(where, "no object of the level has a " + fn.cls + " component");
        std::string err;
        GameObject* target = linkTarget(l.to, err);
        if (!target) fail(where, err);
        // The target is already known, so the reader gets it directly; looking its path up again
        // could meet another object of the same name.
        DirectObject ctx(target);
        for (Component* c : comps)
            if (err = f->read(*c, json(target->path()), ctx); !err.empty()) fail(where, err);
    }
}

// The map-wide form of setField, used for kit aliases and for properties named "Class.field". A
// class that no object carries is a fault here too.
void LevelBuilder::setEverywhere(const std::string& fieldName, const Property& p, const std::string& where) {
    FieldName fn;
    if (!splitFieldName(fieldName, fn) || !fn.child.empty()) fail(where, "field must read \"Class.field\"");
    if (!Registry::instance().find(fn.cls)) fail(where, "unknown component class " + inQuotes(fn.cls));
    std::vector<Component*> comps = componentsOfClass(fn.cls);
    if (comps.empty()) fail(where, "no object of the level has a " + fn.cls + " component");
    for (Component* c : comps) {
        const FieldInfo* f = c->classInfo().field(fn.field);
        if (!f) fail(where, fn.cls + " has no field " + inQuotes(fn.field));
        // The scope is the component's own object, so one path can lead to a different child for
        // each object it is set on.
        if (std::string err = setField(*c, *f, p, *this, &c->object()); !err.empty()) fail(where, err);
    }
}

void LevelBuilder::applyMapProperties() {
    for (const Property& p : map_.properties) {
        if (p.name == "pixelsPerUnit" || p.name == "rig") continue;  // read before anything was built
        std::string where = map_.file + ": map property " + inQuotes(p.name);
        auto alias = kit_.properties.find(p.name);
        FieldName fn;
        // Kit names are tried first, so an alias wins even if its name reads like "Class.field".
        if (alias != kit_.properties.end()) {
            // One value goes to all fields of the alias in the kit's order; each field checks the
            // Tiled type for itself, so they must all accept it.
            for (const std::string& field : alias->second)
                setEverywhere(field, p, where + " (" + field + ")");
        } else if (splitFieldName(p.name, fn) && fn.child.empty()) {
            setEverywhere(p.name, p, where);
        } else {
            std::string known = "pixelsPerUnit, rig";
            for (auto& [name, _] : kit_.properties) known += ", " + name;
            fail(where, "unknown map property (known: " + known + ", or \"Class.field\")");
        }
    }
}

}  // namespace ef::tiled
