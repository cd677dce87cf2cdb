/*
 * Turns JSON object specs into live objects and components, then fills in the component fields.
 * build() sends a spec to buildPlain() or buildInstance(), and both recurse through
 * buildChildren(). Names, transforms and enabled flags are applied on the way down, while
 * component fields are queued in pending_ as pointers into the caller's JSON. setFields() must
 * therefore run after the trees are built and while that JSON is still alive and unchanged. The
 * first problem is kept in error_, and the failure travels up as false or nullptr without removing
 * the objects already made.
 */
#include "platform/scene/scene_builder.h"

#include <algorithm>
#include <initializer_list>

#include "platform/scene/asset_cache.h"
#include "platform/core/registry.h"
#include "platform/scene/scene_loader.h"
#include "platform/core/world.h"

namespace ef {

using nlohmann::json;

namespace {

bool oneOf(const std::string& key, std::initializer_list<const char*> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
}

// Ends the unknown-field error with a hint: fields speed and jump give "known: speed, jump", and a
// class without fields gives "it has none".
std::string fieldList(const ClassInfo& cls) {
    std::string out;
    for (auto& f : cls.fields) out += (out.empty() ? "" : ", ") + f.name;
    return out.empty() ? "it has none" : "known: " + out;
}

// A slash is refused because resolve() splits paths at it, so an object named "a/b" would be read
// as b under a.
bool validName(const json& name) {
    return name.is_string() && !name.get<std::string>().empty() &&
           name.get<std::string>().find('/') == std::string::npos;
}

// The n-th component (1-based) of a registered class on an object, or nullptr.
Component* componentOf(const GameObject& obj, const std::string& cls, int n) {
    // The && order matters: n drops only on a component of the wanted class. With components A, B,
    // A and n = 2, the first A leaves 1, B is passed over and the second A reaches 0. An n below 1
    // would match nothing; applyOverrides() refuses it beforehand.
    for (auto& c : obj.components())
        if (c->classInfo().name == cls && --n == 0) return c.get();
    return nullptr;
}

}  // namespace

// Resolves object paths for field readers: from the scope object (prefab or instance root) first,
// then from the scene's roots, then among the objects already running (kept across loads).
class BuilderResolver : public FieldContext {
  public:
    BuilderResolver(const SceneBuilder& b, GameObject* scope) : builder_(b), scope_(scope) {}
    GameObject* resolve(std::string_view path, std::string& error) const override {
        return builder_.resolve(std::string(path), scope_, error);
    }

  private:
    const SceneBuilder& builder_;
    GameObject* scope_;
};

SceneBuilder::SceneBuilder(World& world, std::string file, bool templates)
    : world_(world), file_(std::move(file)), templates_(templates) {}

// Keeps the first problem and ignores later ones, so a caller further up cannot hide the original
// cause. The constant false lets bool methods write `return fail(...)`.
bool SceneBuilder::fail(const std::string& where, const std::string& problem) {
    if (error_.empty()) error_ = file_ + ": object '" + where + "': " + problem;
    return false;
}

GameObject* SceneBuilder::resolve(const std::string& path, GameObject* scope, std::string& error) const {
    if (path.empty()) {
        error = "empty object path";
        return nullptr;
    }
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    // "door/handle" splits into "door" and "handle". With no slash, rest is empty and the path
    // means the root itself.
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    auto under = [&](GameObject* root) -> GameObject* {
        if (root->name() != first) return nullptr;
        return rest.empty() ? root : root->find(rest);
    };
    if (scope) {
        // A path relative to the scope wins over one that starts with the scope's own name. For
        // scope "Enemy", "Gun" is looked up here, and "Enemy/Gun" falls through to under(scope) if
        // nothing below matches it in full.
        if (GameObject* o = scope->find(path)) return o;
        if (GameObject* o = under(scope)) return o;
    }
    // A template looks no further than its scope, so what its paths mean does not depend on the
    // scene that happens to be running when the prefab is loaded.
    if (!templates_) {
        // Roots may share a name: when the first one has no such descendant, the search goes on to
        // the next. New roots come before the running world, so a scene being loaded finds its own
        // objects first.
        for (GameObject* r : roots_)
            if (GameObject* o = under(r)) return o;
        if (GameObject* o = world_.find(path)) return o;
    }
    error = "no object at path '" + path + "'";
    return nullptr;
}

GameObject* SceneBuilder::build(const json& spec, GameObject* parent, const std::string& label, bool& shown) {
    if (!spec.is_object()) {
        fail(label, "expected an object {\"name\": ...}, got " + detail::describeJson(spec));
        return nullptr;
    }
    // Errors found before the object exists name it by the path it will have, once it has a name.
    std::string where = label;
    // For the third child of "Level", the label "Level/children[2]" becomes "Level/Door" once the
    // name is known to be usable. An instance without a name keeps the label here, as its name
    // comes from the prefab.
    if (spec.contains("name") && validName(spec["name"]))
        where = (parent ? parent->path() + "/" : std::string()) + spec["name"].get<std::string>();
    return spec.contains("prefab") ? buildInstance(spec, parent, where, shown)
                                   : buildPlain(spec, parent, where, shown);
}

GameObject* SceneBuilder::buildPlain(const json& spec, GameObject* parent, const std::string& label,
                                     bool& shown) {
    // Unknown keys are refused before the object is created, so a misspelled key is reported
    // instead of being silently ignored.
    for (auto& [key, _] : spec.items())
        if (!oneOf(key, {"name", "tag", "layer", "shown", "position", "rotation", "scale", "components",
                         "children"})) {
            fail(label, "unknown key '" + key + "'");
            return nullptr;
        }
    const json* name = spec.contains("name") ? &spec["name"] : nullptr;
    if (!name || !validName(*name)) {
        fail(label, "name: expected a non-empty text without '/', got " +
                        (name ? detail::describeJson(*name) : "nothing"));
        return nullptr;
    }
    GameObject& obj = templates_ ? world_.createTemplate(*name, parent) : world_.createObject(*name, parent);
    if (!parent) {
        // Hidden before any component is added: nothing is created until the whole scene checked out.
        obj.setShown(false);
        // Recorded before the steps that can fail, so roots() also lists a root whose build
        // stopped halfway.
        roots_.push_back(&obj);
    }
    shown = true;
    if (!readTransform(obj, spec, shown)) return nullptr;
    // A scene root stays hidden, and its declared flag leaves through `shown` for the caller to
    // apply. A template root takes the flag at once, because buildInstance() reads it back with
    // shownSelf().
    if (parent || templates_) obj.setShown(shown);
    // The null scope makes paths in a scene resolve from the scene's roots; in a template
    // setFields() puts the template's root in its place.
    if (spec.contains("components") && !addComponents(obj, spec["components"], nullptr)) return nullptr;
    if (spec.contains("children") && !buildChildren(obj, spec["children"])) return nullptr;
    return &obj;
}

GameObject* SceneBuilder::buildInstance(const json& spec, GameObject* parent, const std::string& label,
                                        bool& shown) {
    for (auto& [key, _] : spec.items())
        if (!oneOf(key, {"prefab", "name", "tag", "layer", "shown", "position", "rotation", "scale",
                         "override", "components", "children"})) {
            fail(label, "unknown key '" + key + "'");
            return nullptr;
        }
    // This stands before the asset lookup, so a builder in template mode does not ask for a
    // further prefab and prefabs cannot nest through it.
    if (templates_) {
        fail(label, "prefab: a prefab cannot hold prefab instances");
        return nullptr;
    }
    const json& ref = spec["prefab"];
    if (!ref.is_string()) {
        fail(label, "prefab: expected a prefab file path, got " + detail::describeJson(ref));
        return nullptr;
    }
    std::string prefabError;
    GameObject* tmpl = world_.assets().prefab(ref.get<std::string>(), prefabError);
    if (!tmpl) {
        fail(label, "prefab: " + prefabError);
        return nullptr;
    }
    // The copy stays hidden (a root) or under a hidden parent: overrides land before its creation.
    GameObject& obj = world_.spawnHidden(*tmpl, parent);
    if (!parent) roots_.push_back(&obj);
    if (spec.contains("name")) {
        const json& name = spec["name"];
        if (!validName(name)) {
            fail(label, "name: expected a non-empty text without '/', got " + detail::describeJson(name));
            return nullptr;
        }
        obj.setName(name);
    }
    // The prefab's own flag is the default; readTransform() replaces it only when the spec has
    // "shown".
    shown = tmpl->shownSelf();
    if (!readTransform(obj, spec, shown)) return nullptr;
    if (parent) obj.setShown(shown);
    // Overrides come before the added components so that "Class#2" counts the prefab's own
    // components. After them, an added component could be picked by mistake.
    if (spec.contains("override") && !applyOverrides(obj, spec["override"])) return nullptr;
    if (spec.contains("components") && !addComponents(obj, spec["components"], &obj)) return nullptr;
    // Plain children added here get no instance scope: their component paths start from the
    // scene's roots, unlike those of the components added just above.
    if (spec.contains("children") && !buildChildren(obj, spec["children"])) return nullptr;
    return &obj;
}

// Absent keys leave the object and `shown` untouched, which is how an instance keeps the prefab's
// values for whatever its spec does not mention.
bool SceneBuilder::readTransform(GameObject& obj, const json& spec, bool& shown) {
    const std::string where = obj.path();
    if (spec.contains("tag")) {
        if (!spec["tag"].is_string())
            return fail(where, "tag: expected a text, got " + detail::describeJson(spec["tag"]));
        obj.setTag(spec["tag"]);
    }
    if (spec.contains("layer")) {
        const json& l = spec["layer"];
        // The range is checked as long long before narrowing to int, so a value such as 4294967296
        // is refused rather than cut down to 0. A number written 3.0 is a float in JSON and is
        // refused too.
        if (!l.is_number_integer() || l.get<long long>() < 0 || l.get<long long>() > 31)
            return fail(where, "layer: expected an integer 0 to 31, got " + detail::describeJson(l));
        obj.setLayer(l.get<int>());
    }
    if (spec.contains("shown")) {
        if (!spec["shown"].is_boolean())
            return fail(where, "shown: expected a bool, got " + detail::describeJson(spec["shown"]));
        shown = spec["shown"].get<bool>();
    }
    // The Vec3 reader takes a path resolver, but a transform holds no paths, so this one refuses
    // whatever it is asked.
    struct NoPaths : FieldContext {
        GameObject* resolve(std::string_view, std::string& e) const override {
            e = "not a path";
            return nullptr;
        }
    } noPaths;
    if (spec.contains("position")) {
        Vec3 p;
        std::string err = FieldTraits<Vec3>::read(spec["position"], p, noPaths);
        if (!err.empty()) return fail(where, "position: " + err);
        obj.setLocalPosition(p);
    }
    if (spec.contains("rotation")) {
        float r = 0;
        if (!detail::readFloat(spec["rotation"], r))
            return fail(where, "rotation: expected degrees, got " + detail::describeJson(spec["rotation"]));
        obj.setLocalRotation(r);
    }
    if (spec.contains("scale")) {
        const json& s = spec["scale"];
        Vec3 v{1, 1, 1};
        bool ok = detail::readFloat(s, v.x);
        if (ok) {
            v.y = v.z = v.x;
        } else {
            ok = FieldTraits<Vec3>::read(s, v, noPaths).empty();
            // A two-part scale keeps z at 1, whatever the reader stores for the missing part: 2
            // gives (2, 2, 2), while [2, 3] gives (2, 3, 1).
            if (ok && s.size() == 2) v.z = 1;
        }
        if (!ok)
            return fail(where,
                        "scale: expected a number, [x, y] or [x, y, z], got " + detail::describeJson(s));
        obj.setLocalScale(v);
    }
    return true;
}

bool SceneBuilder::addComponents(GameObject& obj, const json& list, GameObject* scope) {
    const std::string where = obj.path();
    if (!list.is_array())
        return fail(where, "components: expected an array, got " + detail::describeJson(list));
    for (size_t i = 0; i < list.size(); ++i) {
        const json& spec = list[i];
        std::string at = "components[" + std::to_string(i) + "]";
        if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string())
            return fail(where,
                        at + ": expected {\"type\": \"ClassName\", ...}, got " + detail::describeJson(spec));
        std::string type = spec["type"];
        const ClassInfo* cls = Registry::instance().find(type);
        if (!cls) return fail(where, at + ": unknown component class '" + type + "'");
        Component& c = obj.add(*cls);
        if (!readComponentFields(c, spec, scope, false)) return false;
    }
    return true;
}

bool SceneBuilder::readComponentFields(Component& c, const json& spec, GameObject* scope, bool isOverride) {
    const ClassInfo& cls = c.classInfo();
    const std::string where = c.object().path();
    for (auto& [key, value] : spec.items()) {
        // In a component list "type" has already chosen the class. In an override it has no such
        // role and is looked up like a field name.
        if (key == "type" && !isOverride) continue;
        // Applied at once instead of being queued, since it needs no other object. It is tested
        // before the class's fields, so a registered field of this name could not be reached from
        // JSON.
        if (key == "enabled") {
            if (!value.is_boolean())
                return fail(where,
                            cls.name + ".enabled: expected a bool, got " + detail::describeJson(value));
            c.setEnabled(value.get<bool>());
            continue;
        }
        const FieldInfo* field = cls.field(key);
        if (!field) return fail(where, cls.name + "." + key + ": unknown field (" + fieldList(cls) + ")");
        // Only addresses are stored: the component, the field description and the JSON value must
        // all stay in place until setFields() has read them.
        pending_.push_back({&c, field, &value, scope});
    }
    return true;
}

bool SceneBuilder::applyOverrides(GameObject& instance, const json& overrides) {
    const std::string where = instance.path();
    if (!overrides.is_object())
        return fail(where, "override: expected {\"<path>\": {\"<Class>\": {...}}}, got " +
                               detail::describeJson(overrides));
    for (auto& [path, classes] : overrides.items()) {
        GameObject* target = instance.find(path);
        if (!target) return fail(where, "override: no object '" + path + "' in the prefab");
        if (!classes.is_object())
            return fail(target->path(),
                        "override: expected {\"<Class>\": {...}}, got " + detail::describeJson(classes));
        for (auto& [key, fields] : classes.items()) {
            // "Class" names the first component of that class, "Class#2" the second, and so on.
            std::string cls = key;
            int n = 1;
            if (size_t hash = key.find('#'); hash != std::string::npos) {
                cls = key.substr(0, hash);
                std::string num = key.substr(hash + 1);
                // Zero marks a bad number: "Gun#", "Gun#x" and "Gun#0" all end up refused below.
                // The digit test and the limit of six digits come before std::stoi, which would
                // otherwise throw on text or on a value beyond int.
                n = num.empty() || num.size() > 6 || num.find_first_not_of("0123456789") != std::string::npos ? 0
                                                                                            : std::stoi(num);
                if (n < 1) return fail(target->path(), "override: bad component key '" + key + "'");
            }
            Component* c = componentOf(*target, cls, n);
            if (!c)
                return fail(target->path(),
                            "override: the prefab gives this object no component '" + key + "'");
            if (!fields.is_object())
                return fail(target->path(),
                            cls + ": expected {\"<field>\": value}, got " + detail::describeJson(fields));
            // The scope is the instance root, not the target, so a path written in an override for
            // a deep child still starts from the top of the prefab copy.
            if (!readComponentFields(*c, fields, &instance, true)) return false;
        }
    }
    return true;
}

bool SceneBuilder::buildChildren(GameObject& obj, const json& list) {
    if (!list.is_array())
        return fail(obj.path(), "children: expected an array, got " + detail::describeJson(list));
    for (size_t i = 0; i < list.size(); ++i) {
        // Needed only to satisfy build(): a child has its flag applied while it is built, so the
        // value returned here is dropped.
        bool shown = true;
        if (!build(list[i], &obj, obj.path() + "/children[" + std::to_string(i) + "]", shown)) return false;
    }
    return true;
}

bool SceneBuilder::setFields() {
    // A template's components were queued without a scope, so the template's root serves as
    // theirs. In a scene this stays null and resolve() goes straight to the roots.
    GameObject* prefabRoot = templates_ && !roots_.empty() ? roots_.front() : nullptr;
    // Runs in queue order and stops at the first fault, leaving the fields before it set. If "Gun"
    // and "Gun#1" override the same field, both are read, one after the other.
    for (const Pending& p : pending_) {
        BuilderResolver ctx(*this, p.scope ? p.scope : prefabRoot);
        std::string err = p.field->read(*p.component, *p.value, ctx);
        if (!err.empty())
            return fail(p.component->object().path(),
                        p.component->classInfo().name + "." + p.field->name + ": " + err);
    }
    return true;
}

}  // namespace ef
