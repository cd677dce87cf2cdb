// The game creates the menu's settings keys when it starts, so a level started directly on a fresh
// store (no menu run yet) can store its win.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

nlohmann::json runLevel(const fs::path& dir, const std::string& settings) {
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" EF_BINARY "' --headless --assets '" +
                      std::string(EF_SOURCE_DIR) + "/assets' --build 2 --frames 2 --ads instant --dump '" +
                      (dir / "dump.json").string() + "'" + settings + " 2> '" + (dir / "stderr.txt").string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "dump.json");
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(GameStart, CreatesTheMenuKeysWhereAbsent) {
    fs::path dir = fs::temp_directory_path() / ("ef_start_keys_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A fresh in-memory store.
    nlohmann::json fresh = runLevel(dir, "");
    ASSERT_TRUE(fresh.is_object());
    EXPECT_EQ(fresh["settings"]["saveEasyModeScence"], 1);
    EXPECT_EQ(fresh["settings"]["saveNormalModeScence"], 100);
    EXPECT_EQ(fresh["settings"]["OpenNormalMode"], 0);
    EXPECT_EQ(fresh["settings"]["itemSkip"], 3);
    EXPECT_TRUE(fresh["settings"]["rateOpenMap"] == 0 || fresh["settings"]["rateOpenMap"] == 1);
    // A store with progress keeps it; only what is missing is added.
    std::ofstream(dir / "settings.json") << R"({"saveEasyModeScence": 7, "rateOpenMap": 0})";
    nlohmann::json kept = runLevel(dir, " --settings '" + (dir / "settings.json").string() + "'");
    ASSERT_TRUE(kept.is_object());
    EXPECT_EQ(kept["settings"]["saveEasyModeScence"], 7);
    EXPECT_EQ(kept["settings"]["rateOpenMap"], 0);
    EXPECT_EQ(kept["settings"]["itemSkip"], 3);
    fs::remove_all(dir);
}

}  // namespace
