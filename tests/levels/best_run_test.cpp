// Best runs, played headless: a win keeps its input as the level's best run, the level select's
// watch button replays it to the victory panel whatever the player presses, Escape stops it, and a
// recording that no longer wins is dropped.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/scene/atomic_file.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kMenuSettings =
    R"({"saveEasyModeScence": 1, "saveNormalModeScence": 100, "OpenNormalMode": 0, "rateOpenMap": 0, "itemSkip": 3})";
constexpr int kSolutionFrames = 1420;  // easy level 1's solution and its victory panel

class BestRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ef_best_run_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "settings.json") << kMenuSettings;
        run_ = dir_ / "runs" / "easy_01.txt";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the game headless from `build` with `script` (a file path) and returns the dump.
    json play(int build, const fs::path& script, int frames) {
        fs::path dump = dir_ / "dump.json";
        fs::remove(dump);
        std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" EF_BINARY "' --headless --assets '" +
                          std::string(EF_SOURCE_DIR) + "/assets' --build " + std::to_string(build) + " --frames " +
                          std::to_string(frames) + " --input '" + script.string() + "' --settings '" +
                          (dir_ / "settings.json").string() + "' --ads instant --dump '" + dump.string() +
                          "' 2> '" + (dir_ / "stderr.txt").string() + "'";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        std::ifstream in(dump);
        return json::parse(in, nullptr, false);
    }

    json winLevelOne() { return play(2, fs::path(EF_TEST_DATA) / "levels" / "easy_01.txt", kSolutionFrames); }

    // From the menu: open the easy list and press level 1's watch button, then `more` script lines.
    json watch(const std::string& more, int frames) {
        fs::path script = dir_ / "watch.txt";
        std::ofstream(script) << "5 ui click UI/Home/Play\n10 ui click UI/PopSLM/Box/Easy\n"
                                 "20 ui click UI/PopUpSLEasy/Box/Page1/Level1/Watch\n"
                              << more;
        return play(1, script, frames);
    }

    static const json* object(const json& dump, const std::string& suffix) {
        for (const json& o : dump["objects"]) {
            std::string p = o["path"];
            if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
                return &o;
        }
        return nullptr;
    }
    static bool shown(const json& dump, const std::string& suffix) {
        const json* o = object(dump, suffix);
        return o && (*o)["shown"].get<bool>();
    }
    static bool logged(const json& dump, const std::string& part) {
        for (const json& line : dump["log"])
            if (line.get<std::string>().find(part) != std::string::npos) return true;
        return false;
    }
    static std::string read(const fs::path& p) {
        std::stringstream s;
        s << std::ifstream(p).rdbuf();
        return s.str();
    }

    fs::path dir_;
    fs::path run_;
};

TEST_F(BestRun, AWinIsKeptAndWatchedToTheVictoryPanelWhateverThePlayerPresses) {
    json won = winLevelOne();
    ASSERT_TRUE(fs::exists(run_)) << "no best run kept";
    std::string kept = read(run_);
    EXPECT_NE(kept.find("# seed "), std::string::npos);
    EXPECT_NE(kept.find("\n1 key down right\n"), std::string::npos) << "the first frame's keys are kept";
    int timeMs = (*object(won, "LevelRig"))["components"]["InputManager"]["timeMs"];

    // The same win again is no new best: the kept run stays as it was.
    winLevelOne();
    EXPECT_EQ(read(run_), kept);

    // The player holds left and taps jump all along; the run ignores it and wins in the same time.
    json watched = watch("100 key down left\n300 key down up\n303 key up up\n900 key up left\n", 1500);
    EXPECT_EQ(watched["build"], 2);
    EXPECT_TRUE(shown(watched, "PopVic"));
    const json* rig = object(watched, "LevelRig");
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ((*rig)["components"]["InputManager"]["timeMs"], timeMs);
    EXPECT_EQ((*rig)["components"]["bestRun"]["watching"], false) << "the panels are the player's again";
    EXPECT_FALSE(shown(watched, "LevelRig/UI/Watching"));
}

TEST_F(BestRun, ARunPlayedWithThePlayersOwnKeysWatchesWithThemAfterTheKeysChanged) {
    // The solution with J for the up arrow, played with J as the jump key (the settings file's).
    std::string solution = read(fs::path(EF_TEST_DATA) / "levels" / "easy_01.txt");
    for (size_t at = 0; (at = solution.find(" up\n", at)) != std::string::npos; at += 3)
        solution.replace(at + 1, 2, "j");
    // "up" also names "key up"; only the key's name was replaced.
    ASSERT_EQ(solution.find(" key down up"), std::string::npos);
    fs::path script = dir_ / "solution_j.txt";
    std::ofstream(script) << solution;
    std::string own = std::string(kMenuSettings);
    own.insert(own.size() - 1, R"(, "keys.jump.key1": 13)");
    std::ofstream(dir_ / "settings.json") << own;
    json won = play(2, script, kSolutionFrames);
    ASSERT_TRUE(shown(won, "PopVic")) << "J jumps with these settings";
    ASSERT_TRUE(fs::exists(run_));
    EXPECT_NE(read(run_).find("\n# binding keys.jump.key1 13\n"), std::string::npos);

    // Back to the first keys (J jumps no more), the run still plays to its win, and the keys are the
    // player's again afterwards.
    std::ofstream(dir_ / "settings.json") << kMenuSettings;
    json watched = watch("", 1500);
    EXPECT_TRUE(shown(watched, "PopVic"));
    EXPECT_TRUE(fs::exists(run_)) << "kept: it still wins";
    EXPECT_FALSE(logged(watched, "no longer wins"));
}

TEST_F(BestRun, TheWatchButtonShowsOnlyForALevelWithABestRun) {
    fs::path script = dir_ / "open.txt";
    std::ofstream(script) << "5 ui click UI/Home/Play\n10 ui click UI/PopSLM/Box/Easy\n";
    json before = play(1, script, 20);
    EXPECT_FALSE(shown(before, "Page1/Level1/Watch"));
    winLevelOne();
    json after = play(1, script, 20);
    EXPECT_TRUE(shown(after, "Page1/Level1/Watch"));
    EXPECT_FALSE(shown(after, "Page1/Level2/Watch"));
}

TEST_F(BestRun, EscapeStopsWatchingAndReturnsToTheMenu) {
    winLevelOne();
    json stopped = watch("400 key down escape\n403 key up escape\n", 420);
    EXPECT_EQ(stopped["build"], 1);
    EXPECT_TRUE(logged(stopped, "best run: stopped"));
    EXPECT_TRUE(fs::exists(run_)) << "a stopped run is kept";
}

TEST_F(BestRun, ARunThatNoLongerWinsIsDroppedWithALogNote) {
    winLevelOne();
    // Only the run's first stretch: the level is never won.
    std::stringstream kept(read(run_));
    std::string cut;
    int lines = 0;
    for (std::string line; std::getline(kept, line) && lines < 8; ++lines) cut += line + "\n";
    std::ofstream(run_, std::ios::trunc) << cut;
    json dropped = watch("", 1500);
    EXPECT_TRUE(logged(dropped, "no longer wins")) << dropped["log"].dump();
    EXPECT_FALSE(fs::exists(run_));
    EXPECT_EQ(dropped["build"], 1);
}

TEST(AtomicFile, WritesReplacesAndNamesTheFileOnFailure) {
    fs::path dir = fs::temp_directory_path() / ("ef_atomic_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::path file = dir / "deep" / "run.txt";
    EXPECT_EQ(ef::writeFileAtomically(file.string(), "first\n"), "");
    EXPECT_EQ(ef::writeFileAtomically(file.string(), "second\n"), "");
    std::stringstream s;
    s << std::ifstream(file).rdbuf();
    EXPECT_EQ(s.str(), "second\n");
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    // A folder that is a file.
    std::string err = ef::writeFileAtomically((file / "inside.txt").string(), "x");
    EXPECT_NE(err.find((file / "inside.txt").string()), std::string::npos) << err;
    fs::remove_all(dir);
}

}  // namespace
