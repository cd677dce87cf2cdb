#include "platform/run/input_record.h"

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
    auto line = [&](const std::string& event) {
        out += std::to_string(frame);
        out += ' ';
        out += event;
        out += '\n';
    };
    // A key that went both down and up in one frame was tapped (down first) when it ends up released,
    // released and pressed again (up first) when it ends up held.
    auto transitions = [&](const char* what, std::string_view name, bool down, bool up, bool held) {
        if (!down && !up) return;
        std::string n(name);
        std::string w(what);
        if (down && up && held) {
            line(w + " up " + n);
            line(w + " down " + n);
        } else {
            if (down) line(w + " down " + n);
            if (up) line(w + " up " + n);
        }
    };
    for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i) {
        Key k = static_cast<Key>(i);
        transitions("key", keyName(k), input.wentDown(k), input.wentUp(k), input.held(k));
    }
    for (size_t i = 0; i < static_cast<size_t>(GamepadButton::Count); ++i) {
        GamepadButton b = static_cast<GamepadButton>(i);
        transitions("pad", gamepadButtonName(b), input.wentDown(b), input.wentUp(b), input.held(b));
    }
    // Scripts drive the primary pointer only (the mouse, or the first finger).
    for (const Input::PointerEvent& e : input.pointerEvents()) {
        if (e.id != 0) continue;
        if (e.kind == Input::PointerEvent::Down)
            line(formatPointer("down", e.screen.x, e.screen.y));
        else if (e.kind == Input::PointerEvent::Move)
            line(formatPointer("move", e.screen.x, e.screen.y));
        else
            line("pointer up");
    }
    for (bool gained : input.focusChanges()) line(gained ? "focus gained" : "focus lost");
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
