#pragma once
// The data of an animation state machine, read from scene JSON:
//
//   {"parameters": [{"name": "run", "type": "bool", "default": false},
//                   {"name": "speed", "type": "float", "default": 0}, {"name": "die", "type": "trigger"}],
//    "states": [{"name": "idle", "length": 1, "loop": true, "look": "fire_idle",
//                "events": [{"time": 0.5, "operation": "pDie", "arg": 1}]}, ...],
//    "transitions": [{"from": "idle" | "any", "to": "run",
//                     "conditions": [{"param": "run", "mode": "true"}],
//                     "hasExitTime": false, "exitTime": 1}, ...],
//    "entry": "idle"}

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/field_traits.h"

namespace ef {

struct AnimParameter {
    enum class Type { Bool, Float, Trigger };
    /// Name used by conditions and the setters.
    std::string name;
    /// bool, float or trigger (a bool that a transition clears when it uses it).
    Type type = Type::Bool;
    /// Start value (bool and trigger: 0 or 1).
    float defaultValue = 0;
};

struct AnimEvent {
    /// Seconds into the state; 0 fires as the state starts, the state's length as it ends.
    float time = 0;
    /// Operation name, called on the first active component of the object that registered it.
    std::string operation;
    /// An argument was given ("arg": an integer or a text).
    bool hasArg = false;
    /// The argument for operations taking an int.
    int intArg = 0;
    /// The argument for operations taking a text.
    std::string textArg;
};

struct AnimState {
    /// Unique within the controller.
    std::string name;
    /// Seconds; a state of length 0 ends (and fires all its events) on its first advance.
    float length = 1;
    /// Looping states start over at their end; others hold their last frame.
    bool loop = true;
    /// What the renderer shows while in this state (a look name such as "fire_run").
    std::string look;
    /// Sorted by time (listed order within the same time).
    std::vector<AnimEvent> events;
};

struct AnimCondition {
    enum class Mode { True, False, Greater, Less, Trigger };
    /// Index into the controller's parameters.
    int param = 0;
    /// true / false (bool), greater / less than value (float), trigger (set trigger).
    Mode mode = Mode::True;
    /// Threshold for greater / less.
    float value = 0;
};

struct AnimTransition {
    /// Index of the source state, or -1 for any state.
    int from = -1;
    /// Index of the target state.
    int to = 0;
    /// All must hold.
    std::vector<AnimCondition> conditions;
    /// Also waits for the source state's normalised time to reach exitTime.
    bool hasExitTime = false;
    /// Normalised time of the source state (1 = its end; over 1 counts loops) when exit time applies.
    float exitTime = 1;
};

/// The data of one state machine, shared by every animator made from the same scene data.
struct AnimatorController {
    /// Parameters with their defaults.
    std::vector<AnimParameter> parameters;
    /// At least one.
    std::vector<AnimState> states;
    /// Any-state transitions are tried first, then the current state's, each in listed order.
    std::vector<AnimTransition> transitions;
    /// Index of the entry state.
    int entry = 0;
    /// The controller as read from the scene (written back to the dump as is).
    nlohmann::ordered_json source;

    /// Index of a state / parameter by name, or -1.
    int findState(std::string_view name) const;
    int findParameter(std::string_view name) const;
};

template <>
struct FieldTraits<AnimatorController> {
    static std::string typeName() { return "animator controller {parameters, states, transitions, entry}"; }
    /// Errors name the offending key ("states[1].events[0].time: expected a number, got ...").
    static std::string read(const nlohmann::json& j, AnimatorController& v, const FieldContext&);
    static nlohmann::ordered_json write(const AnimatorController& v) { return v.source; }
    static void copy(AnimatorController& d, const AnimatorController& s, const CopyMap&) { d = s; }
};

}  // namespace ef
