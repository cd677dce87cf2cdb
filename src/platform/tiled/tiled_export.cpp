/*
 * Builds a Tiled project out of the game's prefabs and registered component classes: one object
 * template per prefab, plus a project file that defines the enums and classes those templates
 * refer to. The prefabs are loaded into a temporary World and surveyed for tags and list lengths
 * before any text is made. Templates and class types are then built through the same Exporter,
 * which gathers the enums they use along the way, so the enum list can be written only after both.
 * The results are collected in memory first and put on disk in a separate step.
 */
#include "platform/tiled/tiled_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/media/sprite.h"
#include "platform/scene/asset_cache.h"
#include "platform/scene/scene_loader.h"
#include "platform/tiled/tiled_member_types.h"

namespace ef::tiled {

namespace {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

/// A list field gets this many numbered members, or as many as the longest list a prefab holds.
constexpr size_t kListMembers = 4;

// Each input character is looked at once, so the ampersand of an inserted entity is not escaped
// again. Quotes are covered because the results go inside double-quoted attributes.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Goes through float and the JSON writer, so a number in a template is spelled the way a JSON dump
// would spell it.
std::string numberText(double v) {
    ordered_json j = detail::writeFloat(static_cast<float>(v));
    return j.dump();
}

struct Exporter {
    World& world;
    /// Enum name by its values, and the values in the order the field names them.
    std::map<std::string, std::vector<std::string>> enums;
    // Filled by survey() and read by classType() under the same key. A list that no prefab sets
    // reads as 0 there and falls back to kListMembers.
    std::map<std::string, size_t> listLength;  // "Class.field" -> numbered members
    std::set<std::string> tags;
    std::vector<std::string> prefabs;  // names: "fire", "sub/thing"

    /// The enum a named-choice field uses, made on first sight; empty when the type is no choice.
    std::string enumFor(const MemberType& t) {
        // Fields with the same choices in the same order share one enum, under the name of
        // whichever was seen first. The caller must therefore use the returned name, not
        // t.enumName.
        if (t.kind != MemberType::Choice) return {};
        for (auto& [name, values] : enums)
            if (values == t.choices) return name;
        enums[t.enumName] = t.choices;
        return t.enumName;
    }

    ordered_json memberValue(const MemberType& t, const ordered_json& fieldValue) const {
        // A value of the wrong kind becomes a neutral default. List elements rely on this: they
        // are passed null and come out as false, 0 or an empty string.
        switch (t.kind) {
            case MemberType::Bool:
                return fieldValue.is_boolean() ? fieldValue : ordered_json(false);
            case MemberType::Int:
                return fieldValue.is_number_integer() ? fieldValue : ordered_json(0);
            case MemberType::Float:
                return fieldValue.is_number() ? fieldValue : ordered_json(0);
            case MemberType::Object:
                // In Tiled an object reference of 0 means that no object is set.
                return 0;
            case MemberType::Color:
                return tiledColor(fieldValue);
            case MemberType::Vec2:
            case MemberType::Vec3:
                // An empty object overrides no axis, so each one keeps the 0 that the vec2 and
                // vec3 classes declare.
                return ordered_json::object();
            default:
                return fieldValue.is_string() ? fieldValue : ordered_json("");
        }
    }

    /// A project member for one field (or one element of a list field).
    ordered_json member(const std::string& name, const MemberType& t, const ordered_json& value) {
        ordered_json m;
        m["name"] = name;
        if (t.kind == MemberType::Vec2 || t.kind == MemberType::Vec3)
            m["propertyType"] = t.kind == MemberType::Vec2 ? "vec2" : "vec3";
        else if (std::string e = enumFor(t); !e.empty())
            m["propertyType"] = e;
        m["type"] = t.tiledType();
        m["value"] = memberValue(t, value);
        return m;
    }

    // Describes a component class with the values of a newly made instance as its defaults. A
    // class without any exportable field gives null, which the caller has to filter out.
    ordered_json classType(const ClassInfo& cls, int id) {
        ordered_json members = ordered_json::array();
        std::unique_ptr<Component> fresh = cls.make();
        for (const FieldInfo& f : cls.fields) {
            MemberType t = memberType(f.typeName, cls.name + "." + f.name);
            if (t.kind == MemberType::None) continue;
            if (t.list) {
                MemberType element = t;
                element.list = false;
                // If the longest list in the prefabs has 6 elements, members [0] to [5] are made;
                // if it has 2, the minimum of 4 applies.
                size_t n = std::max(kListMembers, listLength[cls.name + "." + f.name]);
                for (size_t i = 0; i < n; ++i)
                    members.push_back(member(f.name + "[" + std::to_string(i) + "]", element, nullptr));
            } else {
                members.push_back(member(f.name, t, f.write(*fresh)));
            }
        }
        if (members.empty()) return nullptr;
        ordered_json c;
        c["id"] = id;
        c["members"] = std::move(members);
        c["name"] = cls.name;
        c["type"] = "class";
        return c;
    }

    /// Walks a prefab: its tags, the longest lists it sets.
    void survey(const GameObject& root) {
        // A std::function is used because the lambda has to call itself for the children, whose
        // tags and lists count as much as the root's.
        std::function<void(const GameObject&)> visit = [&](const GameObject& o) {
            if (!o.tag().empty() && o.tag() != "Untagged") tags.insert(o.tag());
            for (auto& c : o.components())
                for (const FieldInfo& f : c->classInfo().fields) {
                    ordered_json v = f.write(*c);
                    // Vectors are written as arrays as well, so the declared type must also say
                    // that the field is a list.
                    if (v.is_array() && memberType(f.typeName, "").list) {
                        size_t& n = listLength[c->classInfo().name + "." + f.name];
                        // Prefabs with 2 and 6 elements in the same field leave 6, whichever comes
                        // first.
                        n = std::max(n, v.size());
                    }
                }
            for (const GameObject* child : o.children()) visit(*child);
        };
        visit(root);
    }

    /// The prefab's look: the box around every sprite, relative to its origin, world units.
    static bool lookBounds(const GameObject& root, Vec2& low, Vec2& high) {
        // Stays false when no sprite is found; low and high then keep the values the caller put in
        // them.
        bool any = false;
        Vec3 origin = root.position();
        std::function<void(const GameObject&)> visit = [&](const GameObject& o) {
            // A hidden object takes its whole subtree out of the box, because the return also
            // skips its children.
            if (!o.shownSelf()) return;
            if (const Sprite* s = o.get<Sprite>()) {
                for (float sx : {-0.5f, 0.5f})
                    for (float sy : {-0.5f, 0.5f}) {
                        // All four corners are transformed, since under rotation any of them can
                        // be the outermost.
                        Vec2 p = o.transformPoint({s->size.x * sx, s->size.y * sy});
                        p = {p.x - origin.x, p.y - origin.y};
                        // The first corner replaces the caller's starting box, which would
                        // otherwise be merged into the result.
                        if (!any) low = high = p;
                        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
                        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
                        any = true;
                    }
            }
            for (const GameObject* child : o.children()) visit(*child);
        };
        visit(root);
        return any;
    }

    // Appends one property element to out. Vectors become a class property with nested floats, and
    // everything else a single value attribute.
    void propertyXml(std::string& out, const std::string& indent, const std::string& name,
                     const MemberType& t, const ordered_json& value) {
        std::string type = t.tiledType();
        out += indent + "<property name=\"" + xmlEscape(name) + "\"";
        // Tiled takes a property without a type attribute as a string, so that one is left out.
        if (type != "string") out += " type=\"" + type + "\"";
        if (std::string e = enumFor(t); !e.empty()) out += " propertytype=\"" + xmlEscape(e) + "\"";
        // enumFor() returns nothing for vectors, so the propertytype attribute is not written
        // twice.
        if (t.kind == MemberType::Vec2 || t.kind == MemberType::Vec3) {
            out += " propertytype=\"" + std::string(t.kind == MemberType::Vec2 ? "vec2" : "vec3") + "\">\n";
            out += indent + " <properties>\n";
            const char* axes[] = {"x", "y", "z"};
            // The axis names run out after three, hence the second bound. The array [1, 2] writes
            // x and y only.
            for (size_t i = 0; i < value.size() && i < 3; ++i)
                out += indent + "  <property name=\"" + axes[i] + "\" type=\"float\" value=\"" +
                       numberText(value[i].get<double>()) + "\"/>\n";
            out += indent + " </properties>\n" + indent + "</property>\n";
            return;
        }
        // Strings are taken out with get(), because dump() would wrap them in quotes. Values
        // handled by none of the earlier branches are dumped: a bool becomes true or false.
        std::string text;
        if (t.kind == MemberType::Color)
            text = tiledColor(value).get<std::string>();
        else if (value.is_string())
            text = value.get<std::string>();
        else if (value.is_number())
            text = numberText(value.get<double>());
        else
            text = value.dump();
        out += " value=\"" + xmlEscape(text) + "\"/>\n";
    }

    /// One class property per component with members: the prefab's own values where they differ from
    /// a fresh component's (references and lists stay the prefab's and are left out).
    void componentsXml(std::string& out, const GameObject& root) {
        std::function<void(const GameObject&, const std::string&)> visit = [&](const GameObject& o,
                                                                               const std::string& path) {
            // Made anew for each object, so a class used on the root can be exported again on a
            // child.
            std::set<std::string> named;
            for (auto& c : o.components()) {
                const ClassInfo& cls = c->classInfo();
                // A property names a component by its class: only the first of a class is reachable.
                if (!named.insert(cls.name).second) continue;
                // The baseline for the comparison below; classType() takes its defaults from such
                // an instance too, so an omitted field still shows the right value.
                std::unique_ptr<Component> fresh = cls.make();
                std::string body;
                bool hasMembers = false;
                for (const FieldInfo& f : cls.fields) {
                    MemberType t = memberType(f.typeName, cls.name + "." + f.name);
                    if (t.kind == MemberType::None) continue;
                    // Set before lists and references are skipped. A component that has only such
                    // fields still gets its property, with an empty body, so its members can be
                    // filled in within Tiled.
                    hasMembers = true;
                    if (t.list || t.kind == MemberType::Object) continue;
                    ordered_json mine = f.write(*c);
                    if (mine == f.write(*fresh) || mine.is_null()) continue;
                    propertyXml(body, "     ", f.name, t, mine);
                }
                if (!hasMembers) continue;
                // The path holds the names of the children on the way down and is empty for the
                // root. A component on "hand" under "arm" gets "arm/hand/" in front of its class
                // name.
                out += "   <property name=\"" + xmlEscape(path + cls.name) +
                       "\" type=\"class\" propertytype=\"" + xmlEscape(cls.name) + "\"";
                if (body.empty()) {
                    out += "/>\n";
                } else {
                    out += ">\n    <properties>\n" + body + "    </properties>\n   </property>\n";
                }
            }
            for (const GameObject* child : o.children()) visit(*child, path + child->name() + "/");
        };
        visit(root, "");
    }

    std::string templateXml(const std::string& name, const GameObject& root) {
        // A prefab without visible sprites keeps this box of one unit around its origin, so its
        // template still has a size.
        Vec2 low{-0.5f, -0.5f}, high{0.5f, 0.5f};
        lookBounds(root, low, high);
        // The rectangle's centre is where the loader puts the prefab's origin.
        float halfW = std::max(std::fabs(low.x), std::fabs(high.x));
        // Taking the larger side makes the rectangle symmetric about the origin. A look from -0.5
        // to 1.5 gives a half width of 1.5 and so a width of 3 units, not 2.
        float halfH = std::max(std::fabs(low.y), std::fabs(high.y));
        // A very thin look could round to 0 pixels, so each side is kept at 1 or more.
        double w = std::max(1.0, std::round(2.0 * halfW * kTemplatePixelsPerUnit));
        double h = std::max(1.0, std::round(2.0 * halfH * kTemplatePixelsPerUnit));
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template>\n";
        // The object's name is the last part of the path, its type the whole: "sub/thing" is named
        // "thing". Without a slash rfind() gives npos, and adding 1 wraps to 0, which keeps the
        // full name.
        out += " <object name=\"" + xmlEscape(name.substr(name.rfind('/') + 1)) + "\" type=\"" +
               xmlEscape(name) + "\" width=\"" + numberText(w) + "\" height=\"" + numberText(h) + "\">\n";
        out += "  <properties>\n";
        if (!root.tag().empty() && root.tag() != "Untagged")
            out +=
                "   <property name=\"tag\" propertytype=\"tag\" value=\"" + xmlEscape(root.tag()) + "\"/>\n";
        componentsXml(out, root);
        out += "  </properties>\n </object>\n</template>\n";
        return out;
    }
};

// Collects prefab names relative to the top folder, without their extension. The prefix grows with
// each folder, so sub/thing.json is listed as "sub/thing".
void findPrefabs(const fs::path& dir, const std::string& prefix, std::vector<std::string>& out) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    // If the folder cannot be opened, the error goes to ec and the loop has nothing to visit,
    // which leaves the list as it was.
    for (const auto& e : fs::directory_iterator(dir, ec)) entries.push_back(e);
    // Directory order is unspecified. Sorting keeps the templates and the prefab enum in the same
    // order from run to run.
    std::sort(entries.begin(), entries.end());
    for (const auto& e : entries) {
        std::string file = e.path().filename().string();
        if (e.is_directory(ec))
            findPrefabs(e.path(), prefix + file + "/", out);
        else if (file.size() > 5 && file.ends_with(".json"))
            out.push_back(prefix + file.substr(0, file.size() - 5));
    }
}

void tilesetTags(const std::string& assetRoot, std::set<std::string>& tags) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(assetRoot) / "tilesets", ec)) {
        if (e.path().extension() != ".tsj") continue;
        nlohmann::json doc;
        // A non-empty result is an error text. Such a tileset is skipped and the export goes on,
        // unlike a prefab that fails to load, which ends it.
        if (!readJsonFile(e.path().string(), e.path().filename().string(), doc).empty()) continue;
        if (!doc.contains("tiles") || !doc["tiles"].is_array()) continue;
        // Only string properties named "tag" on single tiles count; the set drops repeats.
        for (const auto& tile : doc["tiles"])
            if (tile.is_object() && tile.contains("properties") && tile["properties"].is_array())
                for (const auto& p : tile["properties"])
                    if (p.is_object() && p.value("name", "") == "tag" && p.contains("value") &&
                        p["value"].is_string())
                        tags.insert(p["value"].get<std::string>());
    }
}

}  // namespace

// Returns an empty string on success, else the error. Files are added to out only at the very end,
// so a failure leaves it unchanged.
std::string exportTiledKit(const std::string& assetRoot, std::vector<ExportedFile>& out) {
    WorldOptions options;
    options.assetRoot = assetRoot;
    World world(options);
    Exporter ex{world, {}, {}, {}, {}};
    findPrefabs(fs::path(assetRoot) / "prefabs", "", ex.prefabs);
    std::vector<std::pair<std::string, GameObject*>> loaded;
    for (const std::string& name : ex.prefabs) {
        std::string err;
        GameObject* p = world.assets().prefab("prefabs/" + name + ".json", err);
        if (!p) return "prefabs/" + name + ".json: " + err;
        // Every prefab has to be surveyed before the first classType() call, which needs the final
        // list lengths.
        ex.survey(*p);
        loaded.emplace_back(name, p);
    }
    tilesetTags(assetRoot, ex.tags);

    // Templates first: they name the enums their members use.
    std::vector<ExportedFile> templates;
    for (auto& [name, p] : loaded)
        templates.push_back({"templates/" + name + ".tx", ex.templateXml(name, *p)});

    ordered_json types = ordered_json::array();
    int id = 1;
    std::vector<ordered_json> classes;
    // The id 0 is overwritten further down, once the number of enums is known.
    for (auto& [name, cls] : Registry::instance().classes())
        if (ordered_json c = ex.classType(cls, 0); !c.is_null()) classes.push_back(std::move(c));
    // Declares the classes that vector members and properties refer to by name, with x, y and, for
    // three axes, z.
    auto vec = [&](const char* name, int n) {
        ordered_json members = ordered_json::array();
        const char* axes[] = {"x", "y", "z"};
        for (int i = 0; i < n; ++i) members.push_back({{"name", axes[i]}, {"type", "float"}, {"value", 0}});
        return ordered_json{{"id", 0}, {"members", members}, {"name", name}, {"type", "class"}};
    };
    classes.push_back(vec("vec2", 2));
    classes.push_back(vec("vec3", 3));
    auto enumType = [&](const std::string& name, const std::vector<std::string>& values) {
        return ordered_json{{"id", id++},     {"name", name},     {"storageType", "string"},
                            {"type", "enum"}, {"values", values}, {"valuesAsFlags", false}};
    };
    // Ids run on through all the types: prefab is 1, tag is 2, and with two field enums at 3 and 4
    // the first class gets 5.
    types.push_back(enumType("prefab", ex.prefabs));
    types.push_back(enumType("tag", std::vector<std::string>(ex.tags.begin(), ex.tags.end())));
    for (auto& [name, values] : ex.enums) types.push_back(enumType(name, values));
    for (ordered_json& c : classes) {
        c["id"] = id++;
        types.push_back(std::move(c));
    }
    ordered_json project;
    project["automappingRulesFile"] = "";
    project["commands"] = ordered_json::array();
    project["extensionsPath"] = "extensions";
    project["folders"] = {"."};
    project["objectTypesFile"] = "";
    project["propertyTypes"] = std::move(types);
    out.push_back({"emberfrost.tiled-project", project.dump(4) + "\n"});
    for (auto& t : templates) out.push_back(std::move(t));
    return {};
}

std::string writeTiledKit(const std::string& assetRoot) {
    std::vector<ExportedFile> files;
    // The whole kit is built in memory first, so a prefab error leaves the files on disk
    // untouched.
    if (std::string err = exportTiledKit(assetRoot, files); !err.empty()) return err;
    for (const ExportedFile& f : files) {
        fs::path path = fs::path(assetRoot) / f.path;
        std::error_code ec;
        // The error is not checked here because opening the temporary file in a folder that does
        // not exist fails and is reported below.
        fs::create_directories(path.parent_path(), ec);
        // The temporary file lies beside its target, so the rename stays within one file system.
        fs::path tmp = path;
        tmp += ".tmp";
        {
            // The inner block closes the stream before the rename, which Windows may refuse for an
            // open file.
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << f.text;
            // Flushing pushes buffered bytes out now, so a failed write shows in the stream state
            // tested next.
            out.flush();
            if (!out) return path.string() + ": cannot write the file";
        }
        // Replaces an existing file only after its new text is completely written. Files are
        // handled one at a time, so an error midway leaves the earlier ones already updated.
        fs::rename(tmp, path, ec);
        if (ec) return path.string() + ": " + ec.message();
    }
    return {};
}

}  // namespace ef::tiled
