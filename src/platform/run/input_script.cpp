/*
 * Turns the text of an input script into events ordered by frame and plays them into a running
 * world. Parsing goes line by line and stops at the first problem, so a script is taken whole or
 * not at all. The player then walks the sorted list with a single cursor, and each event due is
 * queued on the world's input or UI just before the frame that reads it. World coordinates and UI
 * paths are resolved only at that moment, against the camera and objects as they then stand.
 */
#include "platform/run/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "platform/core/text_file.h"
#include "platform/media/camera.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"

namespace ef {

namespace {

// The view when the scene has no camera: centred on the origin, 5 units to the top edge, 16:9.
constexpr float kViewHalfHeight = 5;
constexpr float kViewAspect = 16.0f / 9.0f;

// The whole token must be a number: "12px" fails because strtod stops before the end, and "inf"
// and "nan" fail the finite check. On failure the output is left untouched.
bool parseNumber(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Screen pixels or world units: far beyond any screen or level is a mistake, not a position.
    if (end != s.c_str() + s.size() || !std::isfinite(v) || std::fabs(v) > 1e6) return false;
    out = static_cast<float>(v);
    return true;
}

// Accepting digits only rules out signs and spaces, and the limit of 12 digits keeps stoull from
// overflowing, which would throw. Frame 0 is refused because frames count from 1.
bool parseFrame(const std::string& s, uint64_t& out) {
    if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoull(s);
    return out >= 1;
}

// One line without its comment; empty when it holds no event. Returns the problem, empty when fine.
std::string parseLine(const std::string& line, ScriptEvent& e, bool& any) {
    std::istringstream in(line);
    std::vector<std::string> t{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
    any = !t.empty();
    if (!any) return {};
    if (!parseFrame(t[0], e.frame))
        return "expected a frame number from 1 before the event, got '" + t[0] + "'";
    if (t.size() < 2) return "missing event after the frame number";
    const std::string& what = t[1];
    std::string verb = t.size() > 2 ? t[2] : "";
    // The count includes the frame number and the event word, so "10 key down up" has 4 tokens.
    // The form is only used for the error text.
    auto arity = [&](size_t n, const char* form) -> std::string {
        return t.size() == n ? std::string() : std::string("expected '") + form + "'";
    };
    if (what == "key") {
        if (verb != "down" && verb != "up") return "expected 'key down <name>' or 'key up <name>'";
        if (auto err = arity(4, "key down|up <name>"); !err.empty()) return err;
        auto k = keyFromName(t[3]);
        if (!k) return "unknown key '" + t[3] + "' (left right up down escape space tab enter a-z f11)";
        e.kind = verb == "down" ? ScriptEvent::KeyDown : ScriptEvent::KeyUp;
        e.key = *k;
        return {};
    }
    if (what == "pad") {
        // "pad N down|up <button>" names pad N (from 1); without N it is pad 1.
        if (!verb.empty() && verb.find_first_not_of("0123456789") == std::string::npos) {
            // The length is tested first, so stoi sees two digits at most and can't go out of
            // range.
            if (verb.size() > 2 || std::stoi(verb) < 1 || std::stoi(verb) > kMaxPads)
                return "pad number '" + verb + "' out of range (1 to " + std::to_string(kMaxPads) + ")";
            // Taking the number out gives both forms the same token positions: "99 pad 2 down a"
            // sets index 1 and goes on as "99 pad down a", 4 tokens. The erase starts behind the
            // event word, so the reference to that word stays valid.
            e.padIndex = std::stoi(verb) - 1;
            t.erase(t.begin() + 2);
            verb = t.size() > 2 ? t[2] : "";
        }
        if (verb != "down" && verb != "up")
            return "expected 'pad down <button>' or 'pad up <button>', after a pad number or not ('pad 2 down a')";
        if (auto err = arity(4, "pad [N] down|up <button>"); !err.empty()) return err;
        auto b = gamepadButtonFromName(t[3]);
        if (!b)
            return "unknown gamepad button '" + t[3] +
                   "' (a b x y start back leftshoulder rightshoulder dpup dpdown dpleft dpright)";
        e.kind = verb == "down" ? ScriptEvent::PadDown : ScriptEvent::PadUp;
        e.pad = *b;
        return {};
    }
    if (what == "pointer") {
        if (verb == "up") {
            e.kind = ScriptEvent::PointerUp;
            return arity(3, "pointer up");
        }
        if (verb != "down" && verb != "move")
            return "expected 'pointer down|move <x> <y> [world]' or 'pointer up'";
        e.kind = verb == "down" ? ScriptEvent::PointerDown : ScriptEvent::PointerMove;
        // "90 pointer down 3 -1 world" has 6 tokens and is in world units; without the last word
        // it has 5 and is in screen pixels. Six tokens ending in another word are refused below.
        e.worldUnits = t.size() == 6 && t[5] == "world";
        if (t.size() != 5 && !e.worldUnits) return "expected 'pointer " + verb + " <x> <y> [world]'";
        if (!parseNumber(t[3], e.position.x) || !parseNumber(t[4], e.position.y))
            return "bad coordinates '" + t[3] + " " + t[4] + "'";
        return {};
    }
    if (what == "ui") {
        if (verb == "press")
            e.kind = ScriptEvent::UiPress;
        else if (verb == "release")
            e.kind = ScriptEvent::UiRelease;
        else if (verb == "click")
            e.kind = ScriptEvent::UiClick;
        else
            return "expected 'ui press|release|click <path>'";
        // The path is the rest of the line: object names may hold spaces.
        size_t at = line.find(verb, line.find("ui")) + verb.size();
        size_t from = line.find_first_not_of(" \t", at);
        size_t to = line.find_last_not_of(" \t\r");
        if (from == std::string::npos) return "missing the UI object's path";
        // For "95 ui click Canvas/Pause" the verb ends at index 11, the path runs from 12 to 23,
        // and 12 characters are taken.
        e.path = line.substr(from, to - from + 1);
        return {};
    }
    if (what == "focus") {
        if (verb == "lost")
            e.kind = ScriptEvent::FocusLost;
        else if (verb == "gained")
            e.kind = ScriptEvent::FocusGained;
        else
            return "expected 'focus lost' or 'focus gained'";
        return arity(3, "focus lost|gained");
    }
    return "unknown event '" + what + "' (key, pad, pointer, ui, focus)";
}

// A scripted press or release happens where the object is: the primary pointer moves to the centre
// of its UI rectangle and goes down or up, as a finger on it would (components that watch the
// pointer see it). An object without a rectangle leaves the pointer where it is.
void pointerTo(World& world, const std::string& path, bool down) {
    // With no such object or no rectangle, the press or release is still queued, at the pointer's
    // present position. A rectangle at 100, 200 of size 80 by 40 gives the point 140, 220.
    GameObject* obj = world.find(path);
    const UiRect* rect = obj ? obj->get<UiRect>() : nullptr;
    Vec2 at = world.input().primary().screen;
    if (rect) {
        Rect r = rect->screenRect();
        at = {r.x + r.w / 2, r.y + r.h / 2};
    }
    world.input().queueScriptedPointer(at, down);
}

}  // namespace

// Events gather in a local list, so the caller's list is replaced only when the whole text parses.
std::string parseInputScript(const std::string& text, const std::string& file,
                             std::vector<ScriptEvent>& out) {
    std::vector<ScriptEvent> events;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in an error matches the one an editor
        // shows.
        ++number;
        // The cut comes before parsing, so a UI path can't contain a hash sign.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        ScriptEvent e;
        bool any = false;
        if (std::string err = parseLine(line, e, any); !err.empty())
            return file + ":" + std::to_string(number) + ": " + err;
        if (!any) continue;
        e.line = number;
        events.push_back(std::move(e));
    }
    // Lines may stand in any frame order, but playback needs them ascending. The sort must be
    // stable because order within a frame matters: a key going up then down ends held, the reverse
    // ends released.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    out = std::move(events);
    return {};
}

std::string loadInputScript(const std::string& path, std::vector<ScriptEvent>& out) {
    std::string text, problem;
    // A long recorded session is a few megabytes; beyond this it is no script.
    if (readTextFile(path, text, problem, 8u << 20) != ReadFault::None) return path + ": " + problem;
    return parseInputScript(text, path, out);
}

// Without a camera, world y points up while screen y points down, hence the minus. On the 1280 x
// 720 reference screen the point 0, 5 lands at 640, 0, the middle of the top edge.
Vec2 worldToScreen(World& world, Vec2 w) {
    if (const Camera* cam = Camera::main(world)) return cam->worldToScreen(w);
    float halfWidth = kViewHalfHeight * kViewAspect;
    return {kRefWidth / 2 + w.x / halfWidth * (kRefWidth / 2),
            kRefHeight / 2 - w.y / kViewHalfHeight * (kRefHeight / 2)};
}

// The position is converted for each event kind, but only the pointer down and move cases use it.
void applyScriptEvent(World& world, const ScriptEvent& e) {
    Vec2 at = e.worldUnits ? worldToScreen(world, e.position) : e.position;
    switch (e.kind) {
        case ScriptEvent::KeyDown:
            world.input().queueKey(e.key, true);
            break;
        case ScriptEvent::KeyUp:
            world.input().queueKey(e.key, false);
            break;
        case ScriptEvent::PadDown:
            world.input().queueGamepadButton(e.padIndex, e.pad, true);
            break;
        case ScriptEvent::PadUp:
            world.input().queueGamepadButton(e.padIndex, e.pad, false);
            break;
        case ScriptEvent::PointerDown:
            world.input().queuePointerDown(0, at);
            break;
        case ScriptEvent::PointerMove:
            world.input().queuePointerMove(0, at);
            break;
        case ScriptEvent::PointerUp:
            world.input().queuePointerUp(0);
            break;
        case ScriptEvent::UiPress:
            pointerTo(world, e.path, true);
            world.ui().queuePress(e.path);
            break;
        case ScriptEvent::UiRelease:
            pointerTo(world, e.path, false);
            world.ui().queueRelease(e.path);
            break;
        // Press and release are both queued ahead of the click, so pointer and click fall in the
        // same frame.
        case ScriptEvent::UiClick:
            pointerTo(world, e.path, true);
            pointerTo(world, e.path, false);
            world.ui().queueClick(e.path);
            break;
        case ScriptEvent::FocusLost:
            world.input().queueFocus(false);
            break;
        case ScriptEvent::FocusGained:
            world.input().queueFocus(true);
            break;
    }
}

// The highest index decides the count: a script that names only pad 3 gives 3 pads, and one that
// names none leaves 0.
InputScriptPlayer::InputScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {
    for (const ScriptEvent& e : events_)
        if (e.kind == ScriptEvent::PadDown || e.kind == ScriptEvent::PadUp) pads_ = std::max(pads_, e.padIndex + 1);
}

void InputScriptPlayer::feed(World& world, uint64_t frame) {
    // The pads a script names are plugged in from its start.
    if (!padsAnnounced_ && pads_ > 0) world.input().queuePadCount(pads_);
    // Set on the first call even when the script names no pads. The count goes out once, ahead of
    // the first button event.
    padsAnnounced_ = true;
    while (next_ < events_.size() && events_[next_].frame <= frame) applyScriptEvent(world, events_[next_++]);
}

}  // namespace ef
