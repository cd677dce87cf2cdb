// The menu's 1 player / 2 players switch: the choice is stored at once, survives a restart (the next
// run's level starts in it) and the command line's --players overrides it for one run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// One headless run on `build` with the store in `dir`; `script` (may be empty) is played.
nlohmann::json run(const fs::path& dir, int build, const std::string& script, const std::string& extra = "") {
    std::string input;
    if (!script.empty()) {
        std::ofstream(dir / "input.txt") << script;
        input = " --input '" + (dir / "input.txt").string() + "'";
    }
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" EF_BINARY "' --headless --assets '" +
                      std::string(EF_SOURCE_DIR) + "/assets' --build " + std::to_string(build) +
                      " --frames 10 --ads instant --settings '" + (dir / "settings.json").string() + "'" + input +
                      extra + " --dump '" + (dir / "dump.json").string() + "' 2> '" + (dir / "stderr.txt").string() +
                      "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "dump.json");
    return nlohmann::json::parse(in, nullptr, false);
}

int levelPlayers(const nlohmann::json& dump) {
    for (const auto& o : dump["objects"])
        if (o["path"] == "LevelRig") return o["components"]["InputManager"]["players"];
    return -1;
}

TEST(PlayersChoice, TheMenuChoiceIsKeptAcrossARestart) {
    fs::path dir = fs::temp_directory_path() / ("ef_players_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    EXPECT_EQ(levelPlayers(run(dir, 2, "")), 1) << "one player unless chosen";

    nlohmann::json menu = run(dir, 1, "3 ui click UI/Home/Players/Two\n");
    ASSERT_TRUE(menu.is_object());
    EXPECT_EQ(menu["settings"]["players"], 2);
    EXPECT_EQ(levelPlayers(run(dir, 2, "")), 2);                   // a new run starts in it
    EXPECT_EQ(levelPlayers(run(dir, 2, "", " --players 1")), 1);   // the command line wins for a run
    EXPECT_EQ(levelPlayers(run(dir, 2, "")), 2);                   // without storing anything

    run(dir, 1, "3 ui click UI/Home/Players/One\n");
    EXPECT_EQ(levelPlayers(run(dir, 2, "")), 1);
    fs::remove_all(dir);
}

}  // namespace
