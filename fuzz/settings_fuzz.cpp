// The settings reader on any file: it must never crash, and whatever it accepts must save and read
// back to the same values.
#include <cstdlib>
#include <filesystem>

#include "fuzz_support.h"
#include "platform/core/log.h"
#include "platform/scene/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path file = effuzz::scratch() / "settings.json";
    std::error_code ec;
    fs::remove(file.string() + ".damaged", ec);
    effuzz::writeInput(file, data, size);

    ef::Log log;
    ef::Settings s;
    s.open(file.string(), &log);
    if (!s.damagedCopy().empty()) {
        // Refused: the store starts empty and the file went aside whole.
        if (!s.values().empty() || fs::exists(file)) std::abort();
        return 0;
    }
    // A change, so that the flush writes.
    s.setInt("saveEasyModeScence", s.getInt("saveEasyModeScence") == 7 ? 8 : 7);
    if (!s.flush()) std::abort();
    ef::Settings again;
    again.open(file.string(), &log);
    if (again.values() != s.values()) std::abort();
    return 0;
}
