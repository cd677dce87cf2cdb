// What a windowed game prints on its terminal: warnings and where the progress is saved, not the
// game's own log lines (those go to the dump, and to the terminal with --verbose) nor the sound
// library's complaints on a machine without sound. Without a usable
// home folder no file is made anywhere and the terminal says the progress stays in memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_env.h"

namespace {

namespace fs = std::filesystem;

std::string text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WindowTerminal, ShowsWarningsAndTheSavePathOnly) {
    const fs::path dir = fs::temp_directory_path() / ("ef_window_terminal_" + std::to_string(::getpid()));
    fs::create_directories(dir / "cwd");
    const std::string settings = (dir / "settings.json").string();
    struct Case {
        const char* what;
        std::string env, args;
        std::vector<std::string> shown, hidden;
    };
    const Case cases[] = {
        {"plain", "", "--settings '" + settings + "'", {"settings: " + settings}, {"aaaaaaa", "bbbbbbb"}},
        {"verbose", "", "--verbose --settings '" + settings + "'", {"settings: " + settings, "aaaaaaa"}, {}},
        {"empty HOME", "HOME= XDG_DATA_HOME= ", "", {"no user data folder", "progress is kept in memory"}, {"aaaaaaa"}},
        {"relative HOME", "HOME=home XDG_DATA_HOME= ", "", {"no user data folder"}, {"aaaaaaa"}},
        // A sound card that is not there: one warning of ours, none of the sound library's own.
        {"no sound card", "SDL_AUDIODRIVER=alsa AUDIODEV=hw:31 ", "--settings '" + settings + "'",
         {"no sound", "playing silently"}, {"ALSA lib", "aaaaaaa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path err = dir / "stderr.txt";
        std::string cmd = "cd '" + (dir / "cwd").string() + "' && " + std::string("SDL_VIDEODRIVER=") +
                          testenv::kWindowVideoDriver + " SDL_AUDIODRIVER=dummy " + c.env + "'" + EF_BINARY +
                          "' --assets '" EF_SOURCE_DIR "/assets' --ads offline" +
                          " --frames 20 " + c.args + " > /dev/null 2> '" + err.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << text(err);
        const std::string out = text(err);
        for (const std::string& s : c.shown) EXPECT_NE(out.find(s), std::string::npos) << s << " in:\n" << out;
        for (const std::string& s : c.hidden) EXPECT_EQ(out.find(s), std::string::npos) << s << " in:\n" << out;
        // Nothing was made in the working folder (a relative home would have put the save there).
        EXPECT_TRUE(fs::is_empty(dir / "cwd"));
    }
    fs::remove_all(dir);
}

}  // namespace
