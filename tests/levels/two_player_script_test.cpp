// tools/two_player_script on a small script of no level (so no door hand-over is looked for): arrow
// events go to the key set of the character under control, a direction held through a swap moves
// over to the other set in the frame the swap takes effect, taps too short to swap change nothing,
// swaps are dropped and everything else is copied, in frame order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> convert(const std::string& script, int& status) {
    fs::path dir = fs::temp_directory_path() / ("ef_two_script_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "mini.txt") << script;
    std::string cmd = "'" EF_SOURCE_DIR "/tools/two_player_script' '" + (dir / "mini.txt").string() + "' '" +
                      (dir / "out.txt").string() + "' 2> /dev/null";
    status = std::system(cmd.c_str());
    std::vector<std::string> events;
    std::ifstream in(dir / "out.txt");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') events.push_back(line);
    fs::remove_all(dir);
    return events;
}

TEST(TwoPlayerScript, KeysFollowWhoIsUnderControlAndSwapsAreDropped) {
    int status = -1;
    std::vector<std::string> out = convert(
        "1 key down right\n"
        "10 key down tab\n11 key up tab\n"  // one frame held: no swap
        "20 key down tab\n24 key up tab\n"  // swaps to the fire character, from frame 22
        "30 key down up\n32 key up up\n"
        "28 pointer down 1 2\n"  // out of order: played in frame order
        "40 key up right\n"
        "50 ui press LevelRig/UI/Swap\n53 ui release LevelRig/UI/Swap\n"  // back to the ice character
        "60 key down left\n61 key up left\n"
        "62 pad 2 down a\n",
        status);
    EXPECT_EQ(status, 0);
    const std::vector<std::string> expected = {
        "1 key down right", "22 key up right", "22 key down d", "28 pointer down 1 2", "30 key down w",
        "32 key up w",      "40 key up d",     "60 key down left", "61 key up left", "62 pad 2 down a"};
    EXPECT_EQ(out, expected);
}

TEST(TwoPlayerScript, TheFirstPadSteersAndSwapsAsTheKeysDo) {
    int status = -1;
    std::vector<std::string> out = convert(
        "1 pad down dpright\n10 pad down x\n14 pad up x\n20 pad up dpright\n21 pad 1 down a\n22 pad 1 up a\n"
        "23 pad 2 down a\n",
        status);
    EXPECT_EQ(status, 0);
    const std::vector<std::string> expected = {"1 key down right", "12 key up right", "12 key down d", "20 key up d",
                                               "21 key down w",    "22 key up w",      "23 pad 2 down a"};
    EXPECT_EQ(out, expected);
}

TEST(TwoPlayerScript, ABadLineIsRefused) {
    int status = 0;
    convert("1 key down right\nabc\n", status);
    EXPECT_NE(status, 0);
}

}  // namespace
