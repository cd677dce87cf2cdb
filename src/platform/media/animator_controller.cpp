/*
 * Reads an animation state machine from JSON into lists that refer to each other by index instead
 * of by name. The order is parameters, states, transitions, entry, because transitions and the
 * entry look names up in the lists filled before them. The helpers hand their error text up to the
 * caller, and reading stops at the first one. The result is built in a local controller and moved
 * into the target as the last step, so a failed read leaves the target as it was.
 */
#include "platform/media/animator_controller.h"

#include <algorithm>

#include "platform/core/registry.h"

namespace ef {

// --- Controller data --------------------------------------------------------------------------

int AnimatorController::findState(std::string_view name) const {
    // The index found here is stored in transitions and in the entry, so states must keep their
    // order once those are resolved. While reading, the same lookup also detects duplicate names.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Returns -1 when nothing matches; callers test for that before casting to size_t. Conditions
// store the index, so the order of the parameters must stay fixed after reading.
int AnimatorController::findParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {
using json = nlohmann::json;

// Reading helpers: each returns an error text prefixed with the key path, empty on success.
std::string at(const std::string& where, const std::string& what) {
    // For example, "states[1].length" and "must not be negative" give "states[1].length: must not
    // be negative".
    return where + ": " + what;
}

// Each object reader calls this first: it proves that j is an object, which the key lookups after
// it rely on. Refusing unknown keys means a misspelt optional key is reported instead of quietly
// leaving the default in place.
std::string checkKeys(const json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) return at(where, "expected an object, got " + detail::describeJson(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        // k is a std::string, so == compares the characters and not the pointers.
        if (std::find_if(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; }) ==
            allowed.end())
            return at(where, "unknown key '" + k + "'");
    }
    return {};
}

// When an optional key is absent, out is left untouched, so whatever the caller put there serves
// as the default.
std::string readText(const json& j, const std::string& where, const char* key, std::string& out,
                     bool required) {
    // The contains test must come first, since operator[] on a const json has no defined result
    // for a missing key.
    if (!j.contains(key)) return required ? at(where, std::string("needs \"") + key + "\"") : std::string();
    if (!j[key].is_string())
        return at(where + "." + key, "expected a text, got " + detail::describeJson(j[key]));
    out = j[key].get<std::string>();
    return {};
}

std::string readNumber(const json& j, const std::string& where, const char* key, float& out, bool required) {
    if (!j.contains(key)) return required ? at(where, std::string("needs \"") + key + "\"") : std::string();
    if (!detail::readFloat(j[key], out))
        return at(where + "." + key, "expected a number, got " + detail::describeJson(j[key]));
    return {};
}

// The key is optional and b keeps the caller's value without it. Only true and false pass; 0 and 1
// are refused.
std::string readBool(const json& j, const std::string& where, const char* key, bool& out) {
    if (!j.contains(key)) return {};
    if (!j[key].is_boolean())
        return at(where + "." + key, "expected a bool, got " + detail::describeJson(j[key]));
    out = j[key].get<bool>();
    return {};
}

// A null return means the key holds something other than an array, with the reason in err. A
// missing key gives an empty array, so callers simply loop zero times. Otherwise the pointer
// refers into j, which has to outlive it.
const json* array(const json& j, const char* key, std::string& err) {
    // Static, so that the returned pointer stays valid after the call.
    static const json empty = json::array();
    if (!j.contains(key)) return &empty;
    if (!j[key].is_array()) {
        err = at(key, "expected an array, got " + detail::describeJson(j[key]));
        return nullptr;
    }
    return &j[key];
}

// Searches every registered class, so classes must be registered before a controller is read. A
// match says that some class has the operation, not that the animated object does.
bool anyClassHasOperation(const std::string& name) {
    for (auto& [_, cls] : Registry::instance().classes())
        if (cls.operation(name)) return true;
    return false;
}

// The type is read before the default because it decides how the default is parsed. All types
// store their default as a float: true becomes 1, and a trigger stays at 0.
std::string readParameter(const json& j, const std::string& where, AnimParameter& p) {
    std::string err = checkKeys(j, where, {"name", "type", "default"});
    std::string type;
    if (err.empty()) err = readText(j, where, "name", p.name, true);
    if (err.empty()) err = readText(j, where, "type", type, true);
    if (!err.empty()) return err;
    if (type == "bool") {
        p.type = AnimParameter::Type::Bool;
        bool b = false;
        err = readBool(j, where, "default", b);
        p.defaultValue = b ? 1.0f : 0.0f;
    } else if (type == "float") {
        p.type = AnimParameter::Type::Float;
        err = readNumber(j, where, "default", p.defaultValue, false);
    } else if (type == "trigger") {
        p.type = AnimParameter::Type::Trigger;
        if (j.contains("default")) err = at(where + ".default", "a trigger has no default");
    } else {
        err = at(where + ".type",
                 "expected \"bool\", \"float\" or \"trigger\", got " + detail::describeJson(j["type"]));
    }
    return err;
}

// Checks the operation name while loading, so an unknown one fails the read with its key path. At
// most one of intArg and textArg is filled, and hasArg tells a given argument from none.
std::string readEvent(const json& j, const std::string& where, AnimEvent& e) {
    std::string err = checkKeys(j, where, {"time", "operation", "arg"});
    if (err.empty()) err = readNumber(j, where, "time", e.time, true);
    if (err.empty()) err = readText(j, where, "operation", e.operation, true);
    if (!err.empty()) return err;
    if (!anyClassHasOperation(e.operation))
        return at(where + ".operation", "no component has an operation '" + e.operation + "'");
    if (j.contains("arg")) {
        e.hasArg = true;
        // True for 1 but not for 1.0, which ends in the error below.
        if (j["arg"].is_number_integer())
            e.intArg = j["arg"].get<int>();
        else if (j["arg"].is_string())
            e.textArg = j["arg"].get<std::string>();
        else
            return at(where + ".arg", "expected an integer or a text, got " + detail::describeJson(j["arg"]));
    }
    return {};
}

// Only the name is required. Other absent keys keep the AnimState defaults: length 1, looping, no
// look and no events.
std::string readState(const json& j, const std::string& where, AnimState& s) {
    std::string err = checkKeys(j, where, {"name", "length", "loop", "look", "events"});
    if (err.empty()) err = readText(j, where, "name", s.name, true);
    if (err.empty()) err = readNumber(j, where, "length", s.length, false);
    if (err.empty()) err = readBool(j, where, "loop", s.loop);
    if (err.empty()) err = readText(j, where, "look", s.look, false);
    if (!err.empty()) return err;
    // Zero passes, as a state of length 0 is allowed.
    if (s.length < 0) return at(where + ".length", "must not be negative");
    const json* events = array(j, "events", err);
    // err starts with the bare key, so the state's path goes in front: "states[1]" and "events:
    // expected an array..." join to "states[1].events: expected an array...".
    if (!events) return where + "." + err;
    for (size_t i = 0; i < events->size(); ++i) {
        AnimEvent e;
        err = readEvent((*events)[i], where + ".events[" + std::to_string(i) + "]", e);
        if (!err.empty()) return err;
        s.events.push_back(std::move(e));
    }
    // Fired in time order; events at the same time keep their listed order.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    return {};
}

// Needs the controller's parameters to be complete, since it resolves the name to an index and
// checks the mode against that parameter's type.
std::string readCondition(const json& j, const std::string& where, const AnimatorController& c,
                          AnimCondition& out) {
    std::string err = checkKeys(j, where, {"param", "mode", "value"});
    std::string name, mode;
    if (err.empty()) err = readText(j, where, "param", name, true);
    if (err.empty()) err = readText(j, where, "mode", mode, true);
    // The threshold is required for greater and less only. An unknown mode gets past this line and
    // is reported after the table search.
    if (err.empty()) err = readNumber(j, where, "value", out.value, mode == "greater" || mode == "less");
    if (!err.empty()) return err;
    out.param = c.findParameter(name);
    if (out.param < 0) return at(where + ".param", "no parameter '" + name + "'");
    using T = AnimParameter::Type;
    using M = AnimCondition::Mode;
    T type = c.parameters[static_cast<size_t>(out.param)].type;
    struct ModeName {
        const char* name;
        M mode;
        T needs;
    };
    // Ties each mode to the one parameter type it works on: "greater" on a bool parameter is
    // refused, while on a float it is accepted. A new mode needs a row here and a mention in the
    // error text at the end.
    static constexpr ModeName kModes[] = {{"true", M::True, T::Bool},
                                          {"false", M::False, T::Bool},
                                          {"greater", M::Greater, T::Float},
                                          {"less", M::Less, T::Float},
                                          {"trigger", M::Trigger, T::Trigger}};
    for (auto& m : kModes) {
        if (mode != m.name) continue;
        if (type != m.needs)
            return at(where + ".mode", "\"" + mode + "\" does not apply to parameter '" + name + "'");
        out.mode = m.mode;
        return {};
    }
    return at(where + ".mode",
              "expected \"true\", \"false\", \"greater\", \"less\" or \"trigger\", got \"" + mode + "\"");
}

// Needs all states and parameters in place, so a transition may name a state listed anywhere in
// the array.
std::string readTransition(const json& j, const std::string& where, const AnimatorController& c,
                           AnimTransition& t) {
    std::string err = checkKeys(j, where, {"from", "to", "conditions", "hasExitTime", "exitTime"});
    std::string from, to;
    if (err.empty()) err = readText(j, where, "from", from, true);
    if (err.empty()) err = readText(j, where, "to", to, true);
    if (err.empty()) err = readBool(j, where, "hasExitTime", t.hasExitTime);
    if (err.empty()) err = readNumber(j, where, "exitTime", t.exitTime, false);
    if (!err.empty()) return err;
    t.from = from == "any" ? -1 : c.findState(from);
    // -1 stands both for "any" and for a failed lookup, so the text has to be tested again to tell
    // them apart.
    if (from != "any" && t.from < 0) return at(where + ".from", "no state '" + from + "'");
    t.to = c.findState(to);
    if (t.to < 0) return at(where + ".to", "no state '" + to + "'");
    const json* conds = array(j, "conditions", err);
    if (!conds) return where + "." + err;
    for (size_t i = 0; i < conds->size(); ++i) {
        AnimCondition cond;
        err = readCondition((*conds)[i], where + ".conditions[" + std::to_string(i) + "]", c, cond);
        if (!err.empty()) return err;
        t.conditions.push_back(cond);
    }
    // With no conditions, "all must hold" is true at once, so an exit time is needed to hold the
    // transition back.
    if (t.conditions.empty() && !t.hasExitTime) return at(where, "needs conditions or an exit time");
    return {};
}
}  // namespace

std::string FieldTraits<AnimatorController>::read(const json& j, AnimatorController& v, const FieldContext&) {
    AnimatorController c;
    std::string err = checkKeys(j, "controller", {"parameters", "states", "transitions", "entry"});
    if (!err.empty()) return err;
    const json* params = array(j, "parameters", err);
    if (!params) return err;
    for (size_t i = 0; i < params->size(); ++i) {
        AnimParameter p;
        err = readParameter((*params)[i], "parameters[" + std::to_string(i) + "]", p);
        if (!err.empty()) return err;
        // Tested before the push, otherwise the parameter would find itself.
        if (c.findParameter(p.name) >= 0)
            return "parameters[" + std::to_string(i) + "]: '" + p.name + "' twice";
        c.parameters.push_back(std::move(p));
    }
    const json* states = array(j, "states", err);
    if (!states) return err;
    // A missing "states" key also ends here, as it reads as an empty array. The default entry
    // below relies on there being a first state.
    if (states->empty()) return "states: needs at least one state";
    for (size_t i = 0; i < states->size(); ++i) {
        AnimState s;
        err = readState((*states)[i], "states[" + std::to_string(i) + "]", s);
        if (!err.empty()) return err;
        if (c.findState(s.name) >= 0) return "states[" + std::to_string(i) + "]: '" + s.name + "' twice";
        c.states.push_back(std::move(s));
    }
    const json* transitions = array(j, "transitions", err);
    if (!transitions) return err;
    for (size_t i = 0; i < transitions->size(); ++i) {
        AnimTransition t;
        err = readTransition((*transitions)[i], "transitions[" + std::to_string(i) + "]", c, t);
        if (!err.empty()) return err;
        c.transitions.push_back(std::move(t));
    }
    // The first state is the entry unless the key names another; readText leaves this value alone
    // when the key is absent.
    std::string entry = c.states.front().name;
    err = readText(j, "controller", "entry", entry, false);
    if (!err.empty()) return err;
    c.entry = c.findState(entry);
    if (c.entry < 0) return "entry: no state '" + entry + "'";
    // Kept whole for write(), so indices never have to be turned back into names. Object keys come
    // out in the sorted order of nlohmann::json.
    c.source = nlohmann::ordered_json::parse(j.dump());
    v = std::move(c);
    return {};
}

}  // namespace ef
