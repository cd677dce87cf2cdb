#pragma once
// Internal to the Tiled code: which Tiled property type each kind of component field takes. The
// project export types its class members by it, and the loader types the members of a class property
// ("[child/path/]Class") by it, as Tiled saves class members without their types.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ef::tiled {

struct MemberType {
    enum Kind { None, Bool, Int, Float, Text, Object, Color, Vec2, Vec3, Choice };
    Kind kind = None;
    /// A list field: numbered members "field[0]", "field[1]"..., each of `kind`.
    bool list = false;
    /// A named choice: its values, and the name of the enum that lists them.
    std::vector<std::string> choices;
    std::string enumName;

    /// The Tiled property type: bool, int, float, string, object, color or class.
    std::string tiledType() const;
};

/// The member type of a field of `typeName` (FieldInfo::typeName); kind None for fields no Tiled
/// property can set (bindings, animator controllers, polygons). `fallbackEnum` names a choice whose
/// type text carries no name of its own.
MemberType memberType(const std::string& typeName, const std::string& fallbackEnum);

/// An engine colour (an array r, g, b, a from 0 to 1, or "#RRGGBB[AA]") as Tiled's "#AARRGGBB".
nlohmann::ordered_json tiledColor(const nlohmann::ordered_json& engine);

}  // namespace ef::tiled
