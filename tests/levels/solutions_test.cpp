// The shipped levels played headless by their solution scripts: each wins and stores its progress;
// the revival script dies, is revived through a rewarded video, dies again and ends on game over.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "play/level_name.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kScripts = EF_TEST_DATA "/levels/";

// The keys the menu creates on its first start, as a fresh install has them.
constexpr const char* kMenuSettings =
    R"({"saveEasyModeScence": 1, "saveNormalModeScence": 100, "OpenNormalMode": 0, "rateOpenMap": 0, "itemSkip": 3})";

struct Played {
    int exitCode = -1;
    std::string error;
    json dump;
};

// Plays `script` (a file in tests/levels/, or an absolute path) on build number `build` for `frames`
// frames with the instant ad network; `extra` adds arguments.
Played play(int build, const std::string& script, int frames, const std::string& extra = "") {
    fs::path dir = fs::temp_directory_path() /
                   ("ef_level_" + std::to_string(::getpid()) + "_" + std::to_string(build) + "_" +
                    fs::path(script).filename().string());
    fs::create_directories(dir);
    std::ofstream(dir / "settings.json") << kMenuSettings;
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" EF_BINARY
                      "' --headless --assets '" +
                      std::string(EF_SOURCE_DIR) + "/assets' --build " + std::to_string(build) +
                      " --frames " + std::to_string(frames) + extra + " --input '" +
                      (script.rfind('/', 0) == 0 ? script : kScripts + script) +
                      "' --settings '" + (dir / "settings.json").string() + "' --ads instant --dump '" +
                      (dir / "dump.json").string() + "' 2> '" + (dir / "stderr.txt").string() + "'";
    Played r;
    int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream err;
    err << std::ifstream(dir / "stderr.txt").rdbuf();
    r.error = err.str();
    if (std::ifstream in(dir / "dump.json"); in) r.dump = json::parse(in, nullptr, false);
    fs::remove_all(dir);
    return r;
}

// The dumped object whose path ends in `name` (the characters ride what they stand on, so their
// paths change), or null.
const json* object(const json& dump, const std::string& name) {
    for (const json& o : dump["objects"]) {
        std::string p = o["path"];
        if (p == name || (p.size() > name.size() &&
                          p.compare(p.size() - name.size() - 1, std::string::npos, "/" + name) == 0))
            return &o;
    }
    return nullptr;
}

const json* tagged(const json& dump, const std::string& tag) {
    for (const json& o : dump["objects"])
        if (o["tag"] == tag) return &o;
    return nullptr;
}

bool shown(const json& dump, const std::string& name) {
    const json* o = object(dump, name);
    return o && (*o)["shown"].get<bool>();
}

struct Solution {
    int build;
    std::string name;
    std::string title;
    std::string script;  // file name in tests/levels/, empty when there is none
    int frames;
    int par;  // seconds, 0 when the list has none
};

void PrintTo(const Solution& s, std::ostream* os) {
    *os << s.name;
}

// The frames a script needs: its last event, then time for the door and the victory panel.
constexpr int kAfterLastEvent = 240;

// Every level of the build's list (the Tiled maps under levels/), with its solution script
// tests/levels/<name>.txt when there is one.
std::vector<Solution> levelsOfTheBuild() {
    std::ifstream in(std::string(EF_SOURCE_DIR) + "/assets/scenes/build.json");
    json list = json::parse(in);
    std::vector<Solution> out;
    for (const json& e : list["scenes"]) {
        std::string path = e["path"];
        if (path.rfind("levels/", 0) != 0) continue;
        Solution s{e["build"], e["name"], e.value("title", ""), "", 0, e.value("par", 0)};
        std::ifstream script(kScripts + s.name + ".txt");
        if (script) {
            s.script = s.name + ".txt";
            for (std::string line; std::getline(script, line);) {
                int frame = 0;
                if (line.empty() || line[0] == '#') continue;
                std::istringstream(line) >> frame;
                s.frames = std::max(s.frames, frame + kAfterLastEvent);
            }
        }
        out.push_back(s);
    }
    return out;
}

class Solutions : public ::testing::TestWithParam<Solution> {};

TEST_P(Solutions, WinAndStoreTheLevelsBuildNumber) {
    const Solution& s = GetParam();
    ASSERT_FALSE(s.script.empty()) << "level " << s.name << " (build " << s.build
                                   << ") has no solution script tests/levels/" << s.name << ".txt";
    Played r = play(s.build, s.script, s.frames);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    ASSERT_TRUE(r.dump.is_object());
    EXPECT_TRUE(shown(r.dump, "PopVic")) << "no victory panel (re-time the script: tools/retime " << s.name
                                         << ")";
    EXPECT_FALSE(shown(r.dump, "PopGO"));
    EXPECT_FALSE(s.title.empty()) << "level " << s.name << " has no title in the build list";
    const json* name = object(r.dump, "PopVic/Box/Level");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ((*name)["components"]["Text"]["text"], progress::levelName(ef::World().catalogue(), s.build, s.title));
    if (s.build <= 21) {
        EXPECT_EQ(r.dump["settings"]["saveEasyModeScence"], s.build);
    } else if (s.build <= 41) {
        EXPECT_EQ(r.dump["settings"]["saveNormalModeScence"], s.build + 80);
    }
    EXPECT_EQ(r.dump["build"], s.build);
    // The par is never faster than the known solution, so its gold can be won.
    const json* rig = object(r.dump, "LevelRig");
    ASSERT_NE(rig, nullptr);
    int timeMs = (*rig)["components"]["InputManager"]["timeMs"];
    EXPECT_GT(s.par, 0) << "level " << s.name << " has no par in the build list (run tools/par_times)";
    EXPECT_LE(timeMs, s.par * 1000) << "the par of " << s.name << " is below its solution's " << timeMs
                                    << " ms (run tools/par_times)";
    EXPECT_EQ(r.dump["settings"]["bestTime." + s.name], timeMs);
    const json* medal = object(r.dump, "PopVic/Box/MedalName");
    ASSERT_NE(medal, nullptr);
    EXPECT_EQ((*medal)["components"]["Text"]["text"], "Gold");
}

INSTANTIATE_TEST_SUITE_P(BuildList, Solutions, ::testing::ValuesIn(levelsOfTheBuild()),
                         [](const ::testing::TestParamInfo<Solution>& p) { return p.param.name; });

// Every level also plays with two players: its one-player solution, turned into a two-player script
// by tools/two_player_script as it is now, wins with both characters steered at once.
class TwoPlayerSolutions : public ::testing::TestWithParam<Solution> {};

TEST_P(TwoPlayerSolutions, TheConvertedSolutionWins) {
    const Solution& s = GetParam();
    ASSERT_FALSE(s.script.empty()) << "level " << s.name << " has no solution script";
    fs::path dir = fs::temp_directory_path() / ("ef_two_" + std::to_string(::getpid()) + "_" + s.name);
    fs::create_directories(dir);
    fs::path converted = dir / (s.name + ".txt");
    std::string cmd = "'" EF_SOURCE_DIR "/tools/two_player_script' '" + kScripts + s.script + "' '" +
                      converted.string() + "' --build " + std::to_string(s.build) +
                      " --emberfrost '" EF_BINARY "' 2> '" + (dir / "convert.txt").string() + "'";
    int status = std::system(cmd.c_str());
    std::stringstream why;
    why << std::ifstream(dir / "convert.txt").rdbuf();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << why.str();
    std::stringstream text;
    text << std::ifstream(converted).rdbuf();
    Played r = play(s.build, converted.string(), s.frames, " --players 2");
    fs::remove_all(dir);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    ASSERT_TRUE(r.dump.is_object());
    EXPECT_TRUE(shown(r.dump, "PopVic")) << "no victory with two players; the converted script:\n" << text.str();
    const json* controller = object(r.dump, "LevelRig");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ((*controller)["components"]["InputManager"]["players"], 2);
    EXPECT_EQ(r.dump["statics"]["InputManager.fire"], false) << "control is never handed over with two players";
    EXPECT_EQ(text.str().find("key down tab"), std::string::npos) << "swaps are dropped";
}

INSTANTIATE_TEST_SUITE_P(BuildList, TwoPlayerSolutions, ::testing::ValuesIn(levelsOfTheBuild()),
                         [](const ::testing::TestParamInfo<Solution>& p) { return p.param.name; });

TEST(Solutions, TheBuildListHasLevels) {
    EXPECT_GE(levelsOfTheBuild().size(), 3u);
}

// revival.txt on the first level: the ice character jumps into the fire pool; the offer is
// accepted and the video watched; it is revived, walks into the fire again and the game is over.
constexpr int kRevivalBuild = 2;
constexpr int kRevivedFrame = 460;  // after the revival, before the second walk
constexpr int kRevivalEnd = 720;

TEST(RevivalScript, TheOfferIsTakenTheVideoWatchedAndTheCharacterRevivedAtItsPoint) {
    Played r = play(kRevivalBuild, "revival.txt", kRevivedFrame);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_FALSE(shown(r.dump, "PopHS"));
    EXPECT_FALSE(shown(r.dump, "PopGO"));
    EXPECT_EQ(r.dump["clockRate"], 1);
    EXPECT_EQ(r.dump["statics"]["IceController.Die"], false);
    bool watched = false;
    for (const json& line : r.dump["log"]) watched = watched || line == " da xem het";
    EXPECT_TRUE(watched) << "the revival action did not run";
    const json* ice = tagged(r.dump, "PlayerIce");
    ASSERT_NE(ice, nullptr);
    const json& hs = (*ice)["components"]["IceController"]["hs"];
    const json& at = (*ice)["position"];
    // Put down at its revival point (a unit above where it last stood) and settled there.
    EXPECT_LT(std::fabs(at[0].get<float>() - hs[0].get<float>()), 0.5f);
    EXPECT_LT(std::fabs(at[1].get<float>() - hs[1].get<float>()), 0.5f);
}

TEST(RevivalScript, TheSecondDeathEndsOnGameOver) {
    Played r = play(kRevivalBuild, "revival.txt", kRevivalEnd);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_TRUE(shown(r.dump, "PopGO"));
    EXPECT_FALSE(shown(r.dump, "PopHS"));
    EXPECT_FALSE(shown(r.dump, "PopVic"));
    EXPECT_EQ(r.dump["clockRate"], 0);
    EXPECT_EQ(r.dump["statics"]["IceController.Die"], true);
    const json* controller = object(r.dump, "LevelRig");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ((*controller)["components"]["InputManager"]["counths"], 1);
    EXPECT_EQ(r.dump["settings"]["saveEasyModeScence"], 1) << "a lost level stores nothing";
}

// Deaths, a rewarded video and a revival: the same script gives the same dump, run after run.
TEST(RevivalScript, ReplaysToTheSameDump) {
    Played first = play(kRevivalBuild, "revival.txt", kRevivalEnd);
    Played second = play(kRevivalBuild, "revival.txt", kRevivalEnd);
    ASSERT_EQ(first.exitCode, 0) << first.error;
    ASSERT_EQ(second.exitCode, 0) << second.error;
    ASSERT_TRUE(first.dump.is_object());
    EXPECT_EQ(first.dump.dump(), second.dump.dump());
}

}  // namespace
