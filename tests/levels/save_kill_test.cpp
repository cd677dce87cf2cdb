// Crash safety of the saved progress: a headless run that wins easy level 1 is killed with SIGKILL
// at moments spread around its save (near frame 1385; the run goes on 4,600 frames after it, so kills
// land after the save too, even when a loaded machine moves the save's moment); every time, the
// settings file must parse and hold either the values from before the win or those after it, never a
// torn, empty or lost file.
#include <gtest/gtest.h>

#include "test_env.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kBefore =
    R"({"saveEasyModeScence": 1, "saveNormalModeScence": 100, "OpenNormalMode": 0, "rateOpenMap": 0, "itemSkip": 3})";

// The solution's time, kept as the level's best time by the same save.
constexpr int kSolutionMs = 23083;

// Each run is several times slower under the sanitizers.
constexpr int kKills = testenv::kUnderAsan ? 40 : 100;

class SaveKill : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ef_save_kill_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        settings_ = (dir_ / "settings.json").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the winning run on a settings file holding `content`; returns its pid.
    pid_t start(const char* content = kBefore) {
        // Temporary files a killed run left behind (the next save clears them anyway).
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("settings.json.tmp", 0) == 0) fs::remove(e.path());
        std::ofstream(settings_, std::ios::trunc) << content;
        std::vector<std::string> args = {EF_BINARY, "--headless", "--assets", EF_SOURCE_DIR "/assets",
                                         "--build", "2", "--frames", "6000", "--input",
                                         EF_TEST_DATA "/levels/easy_01.txt", "--ads", "instant",
                                         "--settings", settings_};
        return testenv::spawnQuiet(std::move(args));
    }

    static int wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    // What the settings file holds now: "before", "after", or a description of the fault.
    std::string outcome() const {
        std::ifstream in(settings_, std::ios::binary);
        if (!in) return "the settings file is gone";
        std::stringstream s;
        s << in.rdbuf();
        json j = json::parse(s.str(), nullptr, false);
        if (j.is_discarded()) return "torn: '" + s.str() + "'";
        json before = json::parse(kBefore);
        if (j == before) return "before";
        json after = before;
        after["saveEasyModeScence"] = 2;
        after["bestTime.easy_01"] = kSolutionMs;
        if (j == after) return "after";
        return "unexpected values: " + j.dump();
    }

    // Seconds from the start of a whole run to the moment its save landed (the file's new mtime).
    double saveMoment() {
        auto wall = [] {
            timespec t{};
            ::clock_gettime(CLOCK_REALTIME, &t);
            return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
        };
        double begun = wall();
        pid_t pid = start();
        int status = wait(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the winning run failed";
        EXPECT_EQ(outcome(), "after");
        struct stat st {};
        ::stat(settings_.c_str(), &st);
        return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec * 1e-9 - begun;
    }

    fs::path dir_;
    std::string settings_;
};

TEST_F(SaveKill, EveryKillLeavesTheOldOrTheNewValuesWhole) {
    double save = (saveMoment() + saveMoment()) / 2;
    ASSERT_GT(save, 0.0);
    int before = 0, after = 0;
    for (int i = 0; i < kKills; ++i) {
        // Half the kills spread over the whole run (so some land well before the save and some well
        // after it); the other half packed into the 20 ms around the save itself.
        double at = i % 2 == 0 ? save * (0.3 + 1.0 * i / kKills) : save + 0.02 * (static_cast<double>(i) / kKills - 0.5);
        auto begun = Clock::now();
        pid_t pid = start();
        std::this_thread::sleep_until(begun + std::chrono::duration<double>(at));
        ::kill(pid, SIGKILL);
        int status = wait(pid);
        std::string o = outcome();
        SCOPED_TRACE("kill " + std::to_string(i) + " at " + std::to_string(at) + " s");
        ASSERT_TRUE(o == "before" || o == "after") << o;
        // A run that had already ended was not killed at all: only kills that landed are counted.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) (o == "before" ? before : after)++;
    }
    // The kills that landed really did straddle the save.
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
}

TEST_F(SaveKill, AWinThatChangesNoValueWritesNothing) {
    // Replaying a level below the stored progress and its best time: the level controller asks for
    // flushes after the win, but no value changed, so the file is never rewritten (it once was, 60
    // times a second).
    const char* content =
        R"({"OpenNormalMode": 1, "bestTime.easy_01": 19000, "itemSkip": 3, "rateOpenMap": 0, "saveEasyModeScence": 21, "saveNormalModeScence": 100})";
    pid_t pid = start(content);
    struct stat was {};
    ASSERT_EQ(::stat(settings_.c_str(), &was), 0);
    int status = wait(pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct stat now {};
    ASSERT_EQ(::stat(settings_.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino) << "the file was replaced";
    EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
    std::ifstream in(settings_);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), content);
    EXPECT_FALSE(fs::exists(settings_ + ".tmp"));
}

}  // namespace
