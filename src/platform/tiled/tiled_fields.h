#pragma once
// Internal to the Tiled loader: custom properties onto component fields. A property named
// "[child/path/]Class.field" sets that field of the Class component on the object (or on a child of
// it); its Tiled type must suit the field's type.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/field_traits.h"
#include "platform/tiled/tiled_map.h"

namespace ef {
class Component;
struct FieldInfo;
}  // namespace ef

namespace ef::tiled {

/// What a property may refer to while it is applied.
class ObjectLookup {
  public:
    virtual ~ObjectLookup() = default;
    /// The object made for a Tiled object id; nullptr and an error when there is none.
    virtual GameObject* byId(int id, std::string& error) const = 0;
    /// The object at a scene path, looked up from `scope` first, then from the level's roots.
    virtual GameObject* byPath(std::string_view path, GameObject* scope, std::string& error) const = 0;
};

/// A property name split into its parts.
struct FieldName {
    std::string child;  // path below the object, empty for the object itself
    std::string cls;
    std::string field;
};
/// Splits "[child/path/]Class.field"; false when the name has no such form.
bool splitFieldName(std::string_view name, FieldName& out);

/// The component of class `cls` on `obj`; nullptr and an error (unknown class, or none on the object).
Component* componentFor(GameObject& obj, const std::string& cls, std::string& error);

/// Sets `field` of `c` from property `p`; `scope` is where scene paths start. Returns the error
/// (without the map and object, which the caller names), empty on success.
std::string setField(Component& c, const FieldInfo& field, const Property& p, const ObjectLookup& lookup,
                     GameObject* scope);

/// A numbered property "name[i]" of a list field.
struct Numbered {
    const Property* property;
    int index;
};
/// Splits "base[i]": true with `base` and `index` when the name ends in an index; false when it has
/// none. A malformed index ("[x]", "[01]", "[-1]") leaves an error.
bool splitIndex(std::string_view name, std::string& base, int& index, std::string& error);
/// Checks numbered properties (in the order the map gives them) for a whole list: each index from 0
/// up once, in rising order (by number, or by name as Tiled sorts them). Returns the error.
std::string checkNumbering(const std::vector<Numbered>& items);
/// Sets the list field `field` of `c` from numbered properties already checked by checkNumbering.
/// Returns the error, naming the element ("[2]: ...").
std::string setListField(Component& c, const FieldInfo& field, const std::vector<Numbered>& items,
                         const ObjectLookup& lookup, GameObject* scope);

/// Converts a property value to the engine's JSON for a field of `typeName` (a FieldInfo's), checking
/// the Tiled type against it. Object ids become scene paths through `lookup`.
std::string toFieldJson(const Property& p, const std::string& typeName, nlohmann::json& out);

}  // namespace ef::tiled
