/*
 * Carries a Tiled property's value into a component field. A name is first split into child path,
 * class and field; toFieldJson then turns the value into the JSON the field's type expects, and
 * the field's own reader stores it, asking a FieldContext for the object behind a reference. A
 * list field takes a longer way: its numbered properties go through splitIndex, then
 * checkNumbering, then setListField, which relies on that check for its element positions. Errors
 * come back as text that leaves out the map and the object.
 */
#include "platform/tiled/tiled_fields.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace ef::tiled {

namespace {

using nlohmann::json;

// compare() clamps the length to what `s` holds, so a text shorter than the prefix simply compares
// unequal.
bool startsWith(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Resolves the reference a property makes: an object property by id, a string property by path.
class PropertyContext : public FieldContext {
  public:
    PropertyContext(const Property& p, const ObjectLookup& lookup, GameObject* scope)
        : p_(p), lookup_(lookup), scope_(scope) {}
    // An object property resolves by its own id and ignores `path`, so the "#id" text made by
    // toFieldJson need not be parsed back here.
    GameObject* resolve(std::string_view path, std::string& error) const override {
        if (p_.type == "object") return lookup_.byId(p_.value.get<int>(), error);
        return lookup_.byPath(path, scope_, error);
    }

  private:
    const Property& p_;
    const ObjectLookup& lookup_;
    GameObject* scope_;
};

// Resolves the references of a list property by property: "#id" (an object property) by id.
class ListContext : public FieldContext {
  public:
    ListContext(const ObjectLookup& lookup, GameObject* scope) : lookup_(lookup), scope_(scope) {}
    // One context serves all elements of the list, so the id has to travel in the text: "#12" asks
    // for object 12.
    GameObject* resolve(std::string_view path, std::string& error) const override {
        // A lone "#" must fail the size test, as std::stoi would throw on the empty rest. Texts
        // such as "#a1" fall through to the path lookup.
        if (path.size() > 1 && path[0] == '#' &&
            path.find_first_not_of("0123456789", 1) == std::string_view::npos)
            return lookup_.byId(std::stoi(std::string(path.substr(1))), error);
        return lookup_.byPath(path, scope_, error);
    }

  private:
    const ObjectLookup& lookup_;
    GameObject* scope_;
};

std::string mismatch(const Property& p, const std::string& typeName) {
    return "a " + p.type + " property cannot set a field of type " + typeName;
}

}  // namespace

// "arm/hand/Sprite.look" gives child "arm/hand", class "Sprite" and field "look". The dot is
// sought after the last slash, so dots in child names do no harm. `out` stays untouched when the
// result is false.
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

// The registry is asked first, so a misspelt class and a component the object lacks give different
// errors.
Component* componentFor(GameObject& obj, const std::string& cls, std::string& error) {
    if (!Registry::instance().find(cls)) {
        error = "unknown component class '" + cls + "'";
        return nullptr;
    }
    if (Component* c = obj.getByClass(cls)) return c;
    error = "the object '" + obj.name() + "' has no " + cls + " component";
    return nullptr;
}

// The field's type name picks the branch, and each branch names the Tiled types it accepts. `out`
// counts only when the returned error is empty.
std::string toFieldJson(const Property& p, const std::string& typeName, json& out) {
    const std::string& t = p.type;
    if (typeName == "bool") {
        if (t != "bool") return mismatch(p, typeName);
        out = p.value;
    } else if (typeName == "int") {
        if (t != "int") return mismatch(p, typeName);
        out = p.value;
    } else if (typeName == "float") {
        // A whole number from an int property suits a float field too.
        if (t != "float" && t != "int") return mismatch(p, typeName);
        out = p.value;
    } else if (typeName == "text") {
        if (t != "string" && t != "file") return mismatch(p, typeName);
        out = p.value;
    } else if (typeName == "object path" || typeName == "component path") {
        // Object id 0 is Tiled's "no object" and becomes null; id 12 becomes "#12", which the
        // contexts above resolve by id.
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
        // "#80FF0000" has 9 characters and becomes "#FF0000" + "80"; a text of another length,
        // such as "#FF0000", passes as it is.
        out = s.size() == 9 ? "#" + s.substr(3) + s.substr(1, 2) : s;
    } else if (typeName == "vector [x, y]" || typeName == "vector [x, y, z]") {
        if (t != "class") return mismatch(p, typeName + " (use a class property with members x, y)");
        const json& v = p.value;
        bool three = typeName == "vector [x, y, z]";
        // A stray member is refused rather than dropped, so a z given to a two-part vector is an
        // error.
        for (auto& [k, _] : v.items())
            if (k != "x" && k != "y" && (!three || k != "z")) return "unknown member '" + k + "'";
        // Members are copied as they are and checked below (value() would throw on a text).
        auto member = [&](const char* k) {
            // A member left out counts as 0: {"x": 2} gives [2, 0].
            auto it = v.find(k);
            return it == v.end() ? json(0.0) : *it;
        };
        out = json::array({member("x"), member("y")});
        if (three) out.push_back(member("z"));
        for (auto& x : out)
            if (!x.is_number()) return "members x, y, z must be numbers";
    } else if (startsWith(typeName, "array of")) {
        // setListField passes the element type here, so a list of lists ends in this error as
        // well.
        return "a field of type " + typeName +
               " is set by numbered properties, one per element: name[0], name[1], ...";
    } else if (startsWith(typeName, "binding")) {
        return "a field of type " + typeName + " cannot be set from a Tiled property";
    } else {
        // A named choice (sorting layer, body type, ...): the field reads its own text.
        if (t != "string") return mismatch(p, typeName);
        out = p.value;
    }
    return {};
}

// True means the name ends like an index, not that the index is good: callers must look at `error`
// too. On false, `base` and `index` keep their old values.
bool splitIndex(std::string_view name, std::string& base, int& index, std::string& error) {
    if (name.empty() || name.back() != ']') return false;
    size_t open = name.rfind('[');
    if (open == std::string_view::npos) {
        error = "a ']' without its '['";
        return true;
    }
    // For "speed[12]" the bracket is at 5 and the size is 9, so 9 - 5 - 2 = 2 digits are taken:
    // "12".
    std::string_view digits = name.substr(open + 1, name.size() - open - 2);
    base = std::string(name.substr(0, open));
    // Six digits at most keep std::stoi within int, and refusing leading zeros leaves one spelling
    // per element.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string_view::npos ||
        (digits.size() > 1 && digits[0] == '0')) {
        error = "the index [" + std::string(digits) + "] is no element number (0, 1, 2, ...)";
        return true;
    }
    index = std::stoi(std::string(digits));
    return true;
}

std::string checkNumbering(const std::vector<Numbered>& items) {
    std::vector<int> seen;
    bool byNumber = true, byName = true;
    for (size_t i = 0; i < items.size(); ++i) {
        for (int s : seen)
            if (s == items[i].index) return "the index [" + std::to_string(s) + "] is given twice";
        seen.push_back(items[i].index);
        if (i == 0) continue;
        // By name, "a[10]" comes before "a[2]", so a list of eleven sorted as text is not rising
        // by number but is still accepted.
        byNumber = byNumber && items[i - 1].index < items[i].index;
        byName = byName && items[i - 1].property->name < items[i].property->name;
    }
    // With repeats ruled out above, finding 0 to size - 1 proves that the indexes are exactly the
    // positions of the list.
    for (size_t n = 0; n < items.size(); ++n)
        if (std::find(seen.begin(), seen.end(), static_cast<int>(n)) == seen.end())
            return "the index [" + std::to_string(n) + "] is missing (numbers run from 0 without gaps)";
    // For [0], [2], [1] neither order holds, and the first falling pair is reported: [1] comes
    // after [2].
    if (!byNumber && !byName) {
        for (size_t i = 1; i < items.size(); ++i)
            if (items[i - 1].index > items[i].index)
                return "out of order: [" + std::to_string(items[i].index) + "] comes after [" +
                       std::to_string(items[i - 1].index) + "]";
    }
    return {};
}

std::string setListField(Component& c, const FieldInfo& field, const std::vector<Numbered>& items,
                         const ObjectLookup& lookup, GameObject* scope) {
    const std::string prefix = "array of ";
    if (!startsWith(field.typeName, prefix))
        return "the field is no list (" + field.typeName + "): name it without an index";
    const std::string element = field.typeName.substr(prefix.size());
    json list = json::array();
    // Filled with nulls first, so that each value can go to its index whatever order the items
    // come in.
    for (size_t n = 0; n < items.size(); ++n) list.push_back(nullptr);
    for (const Numbered& item : items) {
        json value;
        if (std::string err = toFieldJson(*item.property, element, value); !err.empty())
            return "[" + std::to_string(item.index) + "]: " + err;
        // Within bounds only because checkNumbering has passed these items.
        list[static_cast<size_t>(item.index)] = std::move(value);
    }
    ListContext ctx(lookup, scope);
    return field.read(c, list, ctx);
}

std::string setField(Component& c, const FieldInfo& field, const Property& p, const ObjectLookup& lookup,
                     GameObject* scope) {
    json value;
    // Conversion comes before the reader, so a property of the wrong Tiled type leaves the
    // component as it was.
    if (std::string err = toFieldJson(p, field.typeName, value); !err.empty()) return err;
    PropertyContext ctx(p, lookup, scope);
    return field.read(c, value, ctx);
}

}  // namespace ef::tiled
