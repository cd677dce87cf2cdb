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

void InputRecorder::line(uint64_t frame, const std::string& event) {
    if (std::fprintf(file_, "%llu %s\n", static_cast<unsigned long long>(frame), event.c_str()) < 0)
        failed_ = true;
}

void InputRecorder::capture(const Input& input, uint64_t frame) {
    if (!file_) return;
    size_t before = static_cast<size_t>(std::ftell(file_));
    // A key that went both down and up in one frame was tapped (down first) when it ends up released,
    // released and pressed again (up first) when it ends up held.
    auto transitions = [&](const std::string& what, std::string_view name, bool down, bool up, bool held) {
        std::string n(name);
        if (down && up && held) {
            line(frame, what + " up " + n);
            line(frame, what + " down " + n);
        } else {
            if (down) line(frame, what + " down " + n);
            if (up) line(frame, what + " up " + n);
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
        if (e.kind == Input::PointerEvent::Down)
            line(frame, formatPointer("down", e.screen.x, e.screen.y));
        else if (e.kind == Input::PointerEvent::Move)
            line(frame, formatPointer("move", e.screen.x, e.screen.y));
        else
            line(frame, "pointer up");
    }
    for (bool gained : input.focusChanges()) line(frame, gained ? "focus gained" : "focus lost");
    if (static_cast<size_t>(std::ftell(file_)) != before && std::fflush(file_) != 0) failed_ = true;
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
