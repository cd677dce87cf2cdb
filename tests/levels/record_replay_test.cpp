// A window session recorded with --record and replayed headless plays the same game: the first ten
// seconds of the first level's solution (both characters under control in turn) are played into the
// window as SDL key and mouse events, one game frame per loop on a simulated clock; the recording,
// replayed by the headless runner, ends in the same dump: every object, flag and log line.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "characters/character_stage.h"
#include "platform/run/dump.h"
#include "platform/run/input_script.h"
#include "platform/sdl/desktop_app.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The software renderer: the drawing is not under test, and it is the quicker here.
constexpr const char* kVideoDriver = "dummy";

// English chosen (284): a window follows the machine's locale, a headless run never does, and the
// labels' texts are part of the dump.
constexpr const char* kMenuSettings =
    R"({"saveEasyModeScence": 1, "saveNormalModeScence": 100, "OpenNormalMode": 0, "rateOpenMap": 0, "itemSkip": 3,
        "options.language": 284})";
constexpr int kBuild = 2;
constexpr uint64_t kFrames = 620;

SDL_Keycode sdlKey(ef::Key k) {
    switch (k) {
        case ef::Key::Left: return SDLK_LEFT;
        case ef::Key::Right: return SDLK_RIGHT;
        case ef::Key::Up: return SDLK_UP;
        case ef::Key::Down: return SDLK_DOWN;
        case ef::Key::Escape: return SDLK_ESCAPE;
        case ef::Key::Space: return SDLK_SPACE;
        case ef::Key::Tab: return SDLK_TAB;
        case ef::Key::Enter: return SDLK_RETURN;
        case ef::Key::F11: return SDLK_F11;
        default: return SDLK_a + (static_cast<int>(k) - static_cast<int>(ef::Key::A));
    }
}

void push(const ef::ScriptEvent& s) {
    SDL_Event e{};
    switch (s.kind) {
        case ef::ScriptEvent::KeyDown:
        case ef::ScriptEvent::KeyUp:
            e.type = s.kind == ef::ScriptEvent::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.sym = sdlKey(s.key);
            break;
        case ef::ScriptEvent::PointerDown:
        case ef::ScriptEvent::PointerUp:
            e.type = s.kind == ef::ScriptEvent::PointerDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(s.position.x);
            e.button.y = static_cast<int>(s.position.y);
            break;
        case ef::ScriptEvent::PointerMove:
            e.type = SDL_MOUSEMOTION;
            e.motion.x = static_cast<int>(s.position.x);
            e.motion.y = static_cast<int>(s.position.y);
            break;
        default:
            FAIL() << "no SDL event for script line " << s.line;
    }
    SDL_PushEvent(&e);
}

std::string text(const fs::path& p) {
    std::stringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
}

// The dump without what only a window writes (where its settings live) and the statics of this test
// program's own components.
json comparable(json dump, const json& statics) {
    json log = json::array();
    for (const json& line : dump["log"])
        if (line.get<std::string>().rfind("settings: ", 0) != 0) log.push_back(line);
    dump["log"] = log;
    json kept = json::object();
    for (auto& [key, value] : dump["statics"].items())
        if (statics.contains(key)) kept[key] = value;
    dump["statics"] = kept;
    return dump;
}

TEST(RecordReplay, AWindowSessionReplayedHeadlessEndsTheSame) {
    setenv("SDL_VIDEODRIVER", kVideoDriver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The replay starts a fresh process: so does the window session, as far as the play flags go.
    chartest::resetPlayFlags();
    fs::path dir = fs::temp_directory_path() / ("ef_record_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "window.json") << kMenuSettings;
    std::ofstream(dir / "headless.json") << kMenuSettings;

    // The player: the level's solution, and a mouse click on the open sky on the way.
    std::vector<ef::ScriptEvent> played;
    ASSERT_EQ(ef::parseInputScript(text(EF_TEST_DATA "/levels/easy_01.txt") +
                                       "100 pointer move 640 120\n101 pointer down 640 120\n"
                                       "104 pointer move 700 130\n110 pointer up\n",
                                   "easy_01.txt", played),
              "");

    ef::RunOptions o;
    o.assetRoot = std::string(EF_SOURCE_DIR) + "/assets";
    o.build = kBuild;
    o.frames = kFrames;
    o.mute = true;
    o.ads = "instant";
    o.settingsPath = (dir / "window.json").string();
    o.recordPath = (dir / "recorded.txt").string();
    json windowDump;
    {
        ef::DesktopApp app;
        double t = 0;
        // One game frame per loop: each present takes exactly a frame's time.
        app.setClock({[&] { return t; }, [&](double s) { t += s; }, [&] { t += ef::FramePacer::kFrame; }});
        app.setDisplayRate(144);
        ASSERT_EQ(app.start(o), "");
        size_t next = 0;
        bool more = true;
        while (more) {
            uint64_t frame = app.framesRun() + 1;
            while (next < played.size() && played[next].frame <= frame) push(played[next++]);
            more = app.frame();
            ASSERT_EQ(app.framesRun(), frame);
        }
        windowDump = ef::makeDump(app.world());
    }
    std::string recorded = text(dir / "recorded.txt");
    EXPECT_NE(recorded.find("1 key down right\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("101 pointer down 640 120\n"), std::string::npos);
    EXPECT_NE(recorded.find("605 key down tab\n"), std::string::npos);
    EXPECT_NE(recorded.find("ended after 620 frames"), std::string::npos);

    std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + EF_BINARY +
                      "' --headless --assets '" + o.assetRoot + "' --build " + std::to_string(kBuild) +
                      " --frames " + std::to_string(kFrames) + " --ads instant --input '" +
                      (dir / "recorded.txt").string() + "' --settings '" + (dir / "headless.json").string() +
                      "' --dump '" + (dir / "dump.json").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    json headlessDump = json::parse(text(dir / "dump.json"));

    EXPECT_EQ(windowDump["statics"]["InputManager.fire"], true) << "the swap did not happen";
    json window = comparable(windowDump, headlessDump["statics"]);
    json headless = comparable(headlessDump, headlessDump["statics"]);
    for (const char* key : {"frame", "build", "scene", "clockRate", "statics", "settings", "log"})
        EXPECT_EQ(window[key], headless[key]) << key;
    ASSERT_EQ(window["objects"].size(), headless["objects"].size());
    for (size_t i = 0; i < window["objects"].size(); ++i)
        EXPECT_EQ(window["objects"][i], headless["objects"][i]) << "object " << i;
    fs::remove_all(dir);
}

}  // namespace
