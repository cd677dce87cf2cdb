#include "platform/tiled/tiled_fields.h"

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace ef::tiled {

namespace {

using nlohmann::json;

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Resolves the reference a property makes: an object property by id, a string property by path.
class PropertyContext : public FieldContext {
  public:
    PropertyContext(const Property& p, const ObjectLookup& lookup, GameObject* scope)
        : p_(p), lookup_(lookup), scope_(scope) {}
    GameObject* resolve(std::string_view path, std::string& error) const override {
        if (p_.type == "object") return lookup_.byId(p_.value.get<int>(), error);
        return lookup_.byPath(path, scope_, error);
    }

  private:
    const Property& p_;
    const ObjectLookup& lookup_;
    GameObject* scope_;
};

std::string mismatch(const Property& p, const std::string& typeName) {
    return "a " + p.type + " property cannot set a field of type " + typeName;
}

}  // namespace

bool splitFieldName(std::string_view name, FieldName& out) {
    size_t slash = name.rfind('/');
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    size_t dot = last.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == last.size()) return false;
    out.child = slash == std::string_view::npos ? "" : std::string(name.substr(0, slash));
    out.cls = std::string(last.substr(0, dot));
    out.field = std::string(last.substr(dot + 1));
    return true;
}

Component* componentFor(GameObject& obj, const std::string& cls, std::string& error) {
    if (!Registry::instance().find(cls)) {
        error = "unknown component class '" + cls + "'";
        return nullptr;
    }
    if (Component* c = obj.getByClass(cls)) return c;
    error = "the object '" + obj.name() + "' has no " + cls + " component";
    return nullptr;
}

std::string toFieldJson(const Property& p, const std::string& typeName, json& out) {
    const std::string& t = p.type;
    if (typeName == "bool") {
        if (t != "bool") return mismatch(p, typeName);
        out = p.value;
    } else if (typeName == "int") {
        if (t != "int") return mismatch(p, typeName);
        out = p.value;
    } else if (typeName == "float") {
        if (t != "float" && t != "int") return mismatch(p, typeName);
        out = p.value;
    } else if (typeName == "text") {
        if (t != "string" && t != "file") return mismatch(p, typeName);
        out = p.value;
    } else if (typeName == "object path" || typeName == "component path") {
        if (t == "object")
            out = p.value.get<int>() == 0 ? json(nullptr) : json("#" + std::to_string(p.value.get<int>()));
        else if (t == "string")
            out = p.value;
        else
            return mismatch(p, typeName);
    } else if (startsWith(typeName, "colour")) {
        if (t != "color") return mismatch(p, typeName);
        // Tiled writes #AARRGGBB; the engine reads #RRGGBBAA.
        std::string s = p.value.get<std::string>();
        out = s.size() == 9 ? "#" + s.substr(3) + s.substr(1, 2) : s;
    } else if (typeName == "vector [x, y]" || typeName == "vector [x, y, z]") {
        if (t != "class") return mismatch(p, typeName + " (use a class property with members x, y)");
        const json& v = p.value;
        bool three = typeName == "vector [x, y, z]";
        for (auto& [k, _] : v.items())
            if (k != "x" && k != "y" && (!three || k != "z")) return "unknown member '" + k + "'";
        out = json::array({v.value("x", 0.0), v.value("y", 0.0)});
        if (three) out.push_back(v.value("z", 0.0));
        for (auto& x : out)
            if (!x.is_number()) return "members x, y, z must be numbers";
    } else if (startsWith(typeName, "array of") || startsWith(typeName, "binding")) {
        return "a field of type " + typeName + " cannot be set from a Tiled property";
    } else {
        // A named choice (sorting layer, body type, ...): the field reads its own text.
        if (t != "string") return mismatch(p, typeName);
        out = p.value;
    }
    return {};
}

std::string setField(Component& c, const FieldInfo& field, const Property& p, const ObjectLookup& lookup,
                     GameObject* scope) {
    json value;
    if (std::string err = toFieldJson(p, field.typeName, value); !err.empty()) return err;
    PropertyContext ctx(p, lookup, scope);
    return field.read(c, value, ctx);
}

}  // namespace ef::tiled
