// A long headless run keeps its memory flat: 100,000 frames (28 minutes of play) of both characters
// running, jumping and swapping in the playground, on the flaky ad network, peak at most 1 MiB above
// a 10,000-frame run of the same input.
#include <gtest/gtest.h>

#include "test_env.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the playground for `frames` frames; returns the child's peak resident size in KiB.
long peakKiB(const std::string& script, int frames, int& exitCode) {
    std::vector<std::string> args = {EF_BINARY, "--headless", "--assets", EF_SOURCE_DIR "/assets",
                                     "--scene", "scenes/dev/playground.json", "--frames",
                                     std::to_string(frames), "--input", script, "--ads", "flaky"};
    pid_t pid = testenv::spawnQuiet(std::move(args));
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return usage.ru_maxrss;
}

TEST(LongRun, MemoryStaysFlatOverAHundredThousandFrames) {
#if defined(EF_UNDER_ASAN)
    GTEST_SKIP() << "the address sanitizer holds freed memory in quarantine: peak sizes say nothing here";
#endif
    fs::path script = fs::temp_directory_path() / ("ef_long_run_" + std::to_string(::getpid()) + ".txt");
    {
        // Each second: run right (or left) for 25 frames; every fourth a jump, every eighth a swap,
        // so both characters keep moving without leaving the floor's middle.
        std::ofstream out(script);
        for (int i = 0; i < 100000 / 60; ++i) {
            int f = 1 + i * 60;
            const char* key = i % 2 ? "left" : "right";
            out << f << " key down " << key << "\n" << f + 25 << " key up " << key << "\n";
            if (i % 4 == 1) out << f + 5 << " key down up\n" << f + 7 << " key up up\n";
            if (i % 8 == 3) out << f + 40 << " key down tab\n" << f + 42 << " key up tab\n";
        }
    }
    int code = 0;
    long warm = peakKiB(script.string(), 10000, code);
    ASSERT_EQ(code, 0);
    long full = peakKiB(script.string(), 100000, code);
    ASSERT_EQ(code, 0);
    fs::remove(script);
    EXPECT_LT(full - warm, 1024) << "peak after 10,000 frames: " << warm << " KiB, after 100,000: " << full
                                 << " KiB";
}

}  // namespace
