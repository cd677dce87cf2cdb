/*
 * Converts colours, bindings and floats between scene JSON and C++ values, and shortens values for
 * error messages. The colour and binding readers return an empty text on success and the error
 * otherwise. A binding is checked in full when it is read, against the registry and the target
 * object; Binding::invoke later finds the component and operation again by the same names.
 */
#include "platform/core/field_traits.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace ef {

namespace detail {

namespace {
constexpr size_t kDescribeLength = 60;

// Writes `j` into `out` until `out` passes the limit: a huge or deeply nested value costs no more
// than its first few dozen characters (no whole dump, no deep recursion).
void describeInto(const nlohmann::json& j, std::string& out) {
    if (out.size() > kDescribeLength) return;
    if (j.is_array() || j.is_object()) {
        out += j.is_array() ? '[' : '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end() && out.size() <= kDescribeLength; ++it) {
            if (!first) out += ',';
            first = false;
            if (j.is_object()) {
                // The key goes through the same function so that a very long key is cut like any
                // long string.
                describeInto(nlohmann::json(it.key()), out);
                out += ':';
            }
            describeInto(*it, out);
        }
        out += j.is_array() ? ']' : '}';
    } else if (j.is_string() && j.get_ref<const std::string&>().size() > kDescribeLength) {
        // The cut counts bytes and may split a UTF-8 character; the replace handler substitutes
        // the broken part, where the default handler would throw.
        out += nlohmann::json(j.get_ref<const std::string&>().substr(0, kDescribeLength))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else {
        out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}
}  // namespace

std::string describeJson(const nlohmann::json& j) {
    std::string s;
    describeInto(j, s);
    // A text of exactly 60 passes unchanged. A string of 100 letters arrives here as 62 (60 plus
    // two quotes), so 57 are kept and the dots bring the result back to 60.
    if (s.size() > kDescribeLength) s = s.substr(0, kDescribeLength - 3) + "...";
    return s;
}

bool readFloat(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // The range is tested on the double, before narrowing, and `out` is written only on success.
    if (!std::isfinite(d) || std::fabs(d) > kMaxSceneNumber) return false;
    out = static_cast<float>(d);
    return true;
}

nlohmann::ordered_json writeFloat(float v) {
    // JSON has no NaN or infinity, so these become null.
    if (!std::isfinite(v)) return nullptr;
    // Whole numbers print as integers; others with the shortest text that reads back the same float.
    if (v == std::floor(v) && std::fabs(v) < 1e9f) return static_cast<long long>(v);
    char buf[32];
    // Nine significant digits identify any float, so a match is found by then at the latest. 0.1f
    // already matches at six and is written as 0.1, without the digits that widening to double
    // would show.
    for (int prec = 6; prec <= 9; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return nlohmann::ordered_json::parse(buf);
}

std::string objectPath(const GameObject* obj) {
    return obj ? obj->path() : std::string();
}

}  // namespace detail

std::string FieldTraits<Color>::read(const nlohmann::json& j, Color& v, const FieldContext&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
        // The characters are checked before `hex` runs, because std::stoi throws on text without
        // digits and would accept a sign or a blank. "#FF8000" gives 1, 128/255 (about 0.502), 0
        // and alpha 1.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                  s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok) return "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + detail::describeJson(j);
        v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return {};
    }
    // The size test comes first, so no index lies past the end. Channels go straight into `v`,
    // which is complete only when the returned text is empty.
    if (!j.is_array() || (j.size() != 3 && j.size() != 4) || !detail::readFloat(j[0], v.r) ||
        !detail::readFloat(j[1], v.g) || !detail::readFloat(j[2], v.b))
        return "expected a colour [r, g, b, a], got " + detail::describeJson(j);
    v.a = 1;
    if (j.size() == 4 && !detail::readFloat(j[3], v.a)) return "expected a colour [r, g, b, a]";
    return {};
}

std::string FieldTraits<Binding>::read(const nlohmann::json& j, Binding& v, const FieldContext& ctx) {
    if (!j.is_object())
        return "expected a binding {\"target\", \"component\", \"operation\"}, got " +
               detail::describeJson(j);
    for (auto& [k, _] : j.items())
        if (k != "target" && k != "component" && k != "operation" && k != "arg")
            return "unknown binding key '" + k + "'";
    if (!j.contains("target") || !j["target"].is_string()) return "binding needs a \"target\" object path";
    if (!j.contains("component") || !j["component"].is_string())
        return "binding needs a \"component\" class name";
    if (!j.contains("operation") || !j["operation"].is_string()) return "binding needs an \"operation\" name";
    std::string err;
    GameObject* target = ctx.resolve(j["target"].get<std::string>(), err);
    if (!target) return err;
    // Filled separately and moved into `v` at the end, so a failed read leaves `v` as it was.
    Binding b;
    b.target = ObjectRef(target);
    b.component = j["component"].get<std::string>();
    b.operation = j["operation"].get<std::string>();
    const ClassInfo* cls = Registry::instance().find(b.component);
    if (!cls) return "binding names unknown component '" + b.component + "'";
    // The component must already be attached to the target when the binding is read.
    if (!target->getByClass(b.component))
        return "binding target '" + j["target"].get<std::string>() + "' has no component " + b.component;
    const OperationInfo* op = cls->operation(b.operation);
    if (!op) return "component " + b.component + " has no operation '" + b.operation + "'";
    if (j.contains("arg")) {
        const auto& a = j["arg"];
        b.hasArg = true;
        // An Int operation accepts 3 but not 2.5 or "3"; an operation that takes no argument
        // rejects whatever is given.
        if (op->arg == ArgKind::Int && a.is_number_integer()) {
            b.intArg = a.get<int>();
        } else if (op->arg == ArgKind::Text && a.is_string()) {
            b.textArg = a.get<std::string>();
        } else {
            return "operation " + b.component + "." + b.operation + " does not take the argument " +
                   detail::describeJson(a);
        }
    } else if (op->arg != ArgKind::None) {
        return "operation " + b.component + "." + b.operation + " needs an argument";
    }
    v = std::move(b);
    return {};
}

nlohmann::ordered_json FieldTraits<Binding>::write(const Binding& v) {
    nlohmann::ordered_json j;
    j["target"] = v.target ? nlohmann::ordered_json(v.target->path()) : nlohmann::ordered_json(nullptr);
    j["component"] = v.component;
    j["operation"] = v.operation;
    if (v.hasArg) {
        if (v.textArg.empty())
            j["arg"] = v.intArg;
        else
            j["arg"] = v.textArg;
    }
    return j;
}

// Looks the names up on each call instead of keeping a component pointer that could dangle.
// Without an argument in the scene, the operation receives 0 and an empty text.
void Binding::invoke() const {
    GameObject* obj = target.get();
    if (!obj) return;
    Component* c = obj->getByClass(component);
    if (!c) return;
    const OperationInfo* op = c->classInfo().operation(operation);
    if (op) op->call(*c, intArg, textArg);
}

}  // namespace ef
