/*
 * Maps the engine's textual member types and colour values onto what Tiled's custom properties can
 * hold. memberType parses a type description into a MemberType, whose tiledType then gives the
 * Tiled property type to declare for it. Descriptions outside the plain types go to readChoices,
 * which fills in the choices and enum name. tiledColor is independent of these and converts a
 * value rather than a type.
 */
#include "platform/tiled/tiled_member_types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ef::tiled {

std::string MemberType::tiledType() const {
    switch (kind) {
        case Bool:
            return "bool";
        case Int:
            return "int";
        case Float:
            return "float";
        case Object:
            return "object";
        case Color:
            return "color";
        // Vectors become class properties; kinds without a case of their own, such as Text and
        // Choice, are stored as strings.
        case Vec2:
        case Vec3:
            return "class";
        default:
            return "string";
    }
}

namespace {

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// `"a" | "b"` (after an optional label) or `label (a|b|c)`.
bool readChoices(const std::string& t, const std::string& fallback, MemberType& out) {
    // A quote anywhere wins over a parenthesis. On false, `out` may already hold some choices, so
    // the caller has to discard it.
    size_t quote = t.find('"'), paren = t.find('(');
    if (quote != std::string::npos) {
        for (size_t i = quote; i != std::string::npos && i < t.size();) {
            size_t end = t.find('"', i + 1);
            if (end == std::string::npos) return false;
            out.choices.push_back(t.substr(i + 1, end - i - 1));
            // Jumps to the next opening quote, skipping the separator; npos ends the loop.
            i = t.find('"', end + 1);
        }
        std::string label = trim(t.substr(0, quote));
        out.enumName = label.empty() ? fallback : label;
    } else if (paren != std::string::npos && t.back() == ')') {
        std::string inner = t.substr(paren + 1, t.size() - paren - 2);
        for (size_t i = 0; i <= inner.size();) {
            // The last choice has no bar after it, so the end of `inner` stands in. For "mode
            // (a|b)", inner is "a|b": the bars are 1 and 3, then i = 4 ends the loop.
            size_t bar = std::min(inner.find('|', i), inner.size());
            out.choices.push_back(trim(inner.substr(i, bar - i)));
            i = bar + 1;
        }
        out.enumName = trim(t.substr(0, paren));
    } else {
        return false;
    }
    out.kind = MemberType::Choice;
    return !out.choices.empty();
}

}  // namespace

MemberType memberType(const std::string& typeName, const std::string& fallbackEnum) {
    MemberType m;
    std::string t = typeName;
    // The prefix only sets `list`; the rest is parsed as the element type, so "array of int" gives
    // Int with list set.
    if (startsWith(t, "array of ")) {
        t = t.substr(9);
        m.list = true;
    }
    // Exact names and prefixes are tried before readChoices, which would accept other descriptions
    // containing quotes or parentheses. Whatever matches nothing returns a default MemberType,
    // without the list flag.
    if (t == "bool")
        m.kind = MemberType::Bool;
    else if (t == "int")
        m.kind = MemberType::Int;
    else if (t == "float")
        m.kind = MemberType::Float;
    else if (t == "text")
        m.kind = MemberType::Text;
    else if (t == "object path" || t == "component path")
        m.kind = MemberType::Object;
    else if (startsWith(t, "colour"))
        m.kind = MemberType::Color;
    else if (t == "vector [x, y]")
        m.kind = MemberType::Vec2;
    else if (t == "vector [x, y, z]")
        m.kind = MemberType::Vec3;
    else if (startsWith(t, "array") || startsWith(t, "binding") || startsWith(t, "animator") ||
             t.find('{') != std::string::npos || !readChoices(t, fallbackEnum, m))
        return MemberType{};
    return m;
}

nlohmann::ordered_json tiledColor(const nlohmann::ordered_json& engine) {
    // Opaque white is the fallback: missing or non-numeric components keep 1, and an unsupported
    // value gives "#ffffff".
    float c[4] = {1, 1, 1, 1};
    if (engine.is_array() && engine.size() >= 3) {
        for (size_t i = 0; i < engine.size() && i < 4; ++i)
            if (engine[i].is_number()) c[i] = engine[i].get<float>();
    } else if (engine.is_string()) {
        std::string s = engine.get<std::string>();
        if (s.size() == 7) return s;
        // Moves the alpha from the end to the front, where Tiled expects it: "#11223380" becomes
        // "#80112233".
        if (s.size() == 9) return "#" + s.substr(7) + s.substr(1, 6);
    }
    // Clamping keeps each component within two hex digits; 0.5 rounds to 128, written "80".
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    char buf[16];
    // Opaque colours without their alpha, as Tiled itself writes them.
    if (byte(c[3]) == 255)
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c[0]), byte(c[1]), byte(c[2]));
    else
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c[3]), byte(c[0]), byte(c[1]), byte(c[2]));
    return std::string(buf);
}

}  // namespace ef::tiled
