#include "platform/run/input_record.h"

#include <string>

#include <cerrno>
#include <cstring>

#include "platform/ui/input.h"

namespace ef {

InputRecorder::~InputRecorder() {
    close();
}

std::string InputRecorder::open(const std::string& path, const std::string& header) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return "--record: cannot write " + path + ": " + std::strerror(errno);
    path_ = path;
    failed_ = false;
    if (std::fprintf(file_, "# %s\n", header.c_str()) < 0 || std::fflush(file_) != 0) failed_ = true;
    return {};
}

std::string formatPointer(const char* verb, float x, float y) {
    // Nine significant digits read back as the same float.
    char buf[96];
    std::snprintf(buf, sizeof buf, "pointer %s %.9g %.9g", verb, static_cast<double>(x), static_cast<double>(y));
    return buf;
}

void appendFrameEvents(const Input& input, uint64_t frame, std::string& out) {
    // Appended piece by piece: a frame with events allocates only when `out` must grow.
    char number[24];
    std::snprintf(number, sizeof number, "%llu ", static_cast<unsigned long long>(frame));
    auto line = [&](std::string_view what, std::string_view verb, std::string_view name) {
        out += number;
        out += what;
        out += verb;
        out += name;
        out += '\n';
    };
    // A key that went both down and up in one frame was tapped (down first) when it ends up released,
    // released and pressed again (up first) when it ends up held.
    auto transitions = [&](std::string_view what, std::string_view name, bool down, bool up, bool held) {
        if (down && up && held) {
            line(what, " up ", name);
            line(what, " down ", name);
        } else {
            if (down) line(what, " down ", name);
            if (up) line(what, " up ", name);
        }
    };
    for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i) {
        Key k = static_cast<Key>(i);
        // The keys themselves: what WASD and the pads stand for comes back from them on replay.
        transitions("key", keyName(k), input.keyboardWentDown(k), input.keyboardWentUp(k), input.keyboardHeld(k));
    }
    for (int p = 0; p < kMaxPads; ++p)
        for (size_t i = 0; i < static_cast<size_t>(GamepadButton::Count); ++i) {
            GamepadButton b = static_cast<GamepadButton>(i);
            transitions(p == 0 ? "pad" : "pad " + std::to_string(p + 1), gamepadButtonName(b), input.wentDown(p, b),
                        input.wentUp(p, b), input.held(p, b));
        }
    // Scripts drive the primary pointer only (the mouse, or the first finger).
    for (const Input::PointerEvent& e : input.pointerEvents()) {
        if (e.id != 0) continue;
        char where[80];
        if (e.kind == Input::PointerEvent::Up) {
            line("pointer", " up", "");
            continue;
        }
        std::snprintf(where, sizeof where, "%.9g %.9g", static_cast<double>(e.screen.x), static_cast<double>(e.screen.y));
        line("pointer", e.kind == Input::PointerEvent::Down ? " down " : " move ", where);
    }
    for (bool gained : input.focusChanges()) line("focus", gained ? " gained" : " lost", "");
}

void InputRecorder::capture(const Input& input, uint64_t frame) {
    if (!file_) return;
    std::string lines;
    appendFrameEvents(input, frame, lines);
    if (lines.empty()) return;
    if (std::fputs(lines.c_str(), file_) < 0 || std::fflush(file_) != 0) failed_ = true;
}

void InputRecorder::comment(const std::string& text) {
    if (!file_) return;
    if (std::fprintf(file_, "# %s\n", text.c_str()) < 0 || std::fflush(file_) != 0) failed_ = true;
}

std::string InputRecorder::close() {
    if (!file_) return {};
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return failed_ ? "--record: writing " + path_ + " failed" : std::string();
}

}  // namespace ef
