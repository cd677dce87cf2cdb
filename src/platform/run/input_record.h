#pragma once
// Records a window session's input as an input script (docs/headless.md): after each frame, the keys,
// gamepad buttons, primary pointer and focus changes that frame's input phase applied, under that
// frame's number. Replayed headless with the same scene, seed and settings, it plays the same game.

#include <cstdint>
#include <cstdio>
#include <string>

namespace ef {

class Input;

class InputRecorder {
  public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Creates (or replaces) the script file and writes `header` as its first comment line. Returns
    /// an error naming the file, empty on success.
    std::string open(const std::string& path, const std::string& header);
    bool isOpen() const { return file_ != nullptr; }
    /// Writes the events `input` applied in frame `frame` (call after the frame has run). Each line
    /// reaches the file at once, so a session that ends abruptly keeps what was played.
    void capture(const Input& input, uint64_t frame);
    /// Writes a comment line.
    void comment(const std::string& text);
    /// Closes the file; returns an error when writing failed at any point.
    std::string close();

  private:
    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
};

/// Appends the script lines of the events `input` applied in frame `frame` to `out` (what capture
/// writes); appends nothing for a frame without events.
void appendFrameEvents(const Input& input, uint64_t frame, std::string& out);

/// The script text of one event line, without the frame number: "pointer down 12.5 300" etc.
std::string formatPointer(const char* verb, float x, float y);

}  // namespace ef
