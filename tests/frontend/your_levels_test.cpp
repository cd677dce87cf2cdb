// The menu's "Your levels": the packs in the data folder listed with their levels, a broken pack
// listed with its error, and a level played only once the ones before it are won.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

TEST(YourLevels, PlaysAPackLevelOnlyOnceTheOnesBeforeItAreWon) {
    fs::path root = fs::path(::testing::TempDir()) / ("your_levels_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "levels/broken");
    fs::copy(fs::path(EF_SOURCE_DIR) / "docs/examples/pack", root / "levels/example",
             fs::copy_options::recursive);
    std::ofstream(root / "levels/broken/pack.json") << R"({"name": 1})";
    // Rows: 0 the broken pack, 1 the example's heading, 2 its first level, 3 its second.
    struct Case {
        const char* name;
        int won;  // the example pack's levels won before
        int row;
        const char* scene;
    };
    const Case cases[] = {
        {"the first level is open", 0, 2, "first_steps"},
        {"the second is locked until the first is won", 0, 3, "lv0"},
        {"the second after the first is won", 1, 3, "two_ways"},
        {"a broken pack's row plays nothing", 1, 0, "lv0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(root / "settings.json", std::ios::trunc)
            << nlohmann::json{{"pack:example:won", c.won}}.dump();
        std::ofstream(root / "clicks.txt", std::ios::trunc)
            << "30 ui click UI/Home/Play\n50 ui click UI/Tips/Box/Play\n70 ui click UI/PopSLM/Box/Packs\n"
            << "90 ui click UI/PopPacks/Box/Rows/Row" << c.row << "\n";
        std::string cmd = std::string(EF_BINARY) + " --headless --build 1 --frames 130 --settings " +
                          (root / "settings.json").string() + " --input " + (root / "clicks.txt").string() +
                          " --dump " + (root / "dump.json").string();
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        nlohmann::json dump = nlohmann::json::parse(std::ifstream(root / "dump.json"));
        EXPECT_EQ(dump["scene"], c.scene);
    }
    fs::remove_all(root);
}

}  // namespace
