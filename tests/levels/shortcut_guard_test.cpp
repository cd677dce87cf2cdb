// Every shipped level against the shortcut guard: no naive or random script, none of its solution's
// variants, wins it, and its solution loses when any one swap is taken out. A failure prints the
// winning script, to save as a file and watch: emberfrost --build N --input FILE.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "play/shortcut_guard.h"
#include "test_env.h"

namespace {

using nlohmann::json;

const std::string kAssets = EF_SOURCE_DIR "/assets";
const std::string kScripts = EF_TEST_DATA "/levels/";
// Under the sanitizers a play costs several times as much: every fourth naive and random script
// there (the optimised build plays them all).
constexpr int kStride = testenv::kUnderAsan ? 4 : 1;

// Levels not yet reworked that still fall to the guard. The test asserts that each of these still
// does (so a mended level must leave the list); the goal is an empty list.
const std::set<std::string> kStillFalling = {};

struct ShippedLevel {
    int build;
    std::string name;
};

void PrintTo(const ShippedLevel& l, std::ostream* os) {
    *os << l.name;
}

std::vector<ShippedLevel> levelsOfTheBuild() {
    std::ifstream in(kAssets + "/scenes/build.json");
    json list = json::parse(in);
    std::vector<ShippedLevel> out;
    for (const json& e : list["scenes"])
        if (e["path"].get<std::string>().rfind("levels/", 0) == 0) out.push_back({e["build"], e["name"]});
    return out;
}

std::string readFile(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

std::string listed(const std::vector<shortcuts::Script>& scripts) {
    std::string out;
    for (const shortcuts::Script& s : scripts) out += "\n---- " + s.name + "\n" + s.text;
    return out;
}

class Guard : public ::testing::TestWithParam<ShippedLevel> {};

TEST_P(Guard, NoShortcutWinsAndEverySwapIsNeeded) {
    const ShippedLevel& level = GetParam();
    const bool stillFalling = kStillFalling.count(level.name) > 0;
    // A lighter run might miss the shortcuts that a listed level is known to fall to.
    if (stillFalling && kStride > 1) GTEST_SKIP() << level.name << " is listed as still falling";
    const std::string file = kScripts + level.name + ".txt";
    shortcuts::Report r = shortcuts::guardLevel({kAssets, level.build, ""}, readFile(file), file, 1, kStride);
    ASSERT_EQ(r.error, "");
    EXPECT_GT(r.tried, 300 / kStride);
    const bool falls = !r.shortcuts.empty() || !r.swapsNotNeeded.empty();
    if (stillFalling) {
        EXPECT_TRUE(falls) << level.name
                           << " no longer falls to the shortcut guard: take it off kStillFalling";
        return;
    }
    EXPECT_TRUE(r.shortcuts.empty()) << level.name << " (build " << level.build << ") is won by "
                                     << r.shortcuts.size() << " of " << r.tried
                                     << " scripts; save one as a file and watch it with emberfrost --build "
                                     << level.build << " --input FILE" << listed(r.shortcuts);
    EXPECT_TRUE(r.swapsNotNeeded.empty())
        << level.name << ": the solution still wins without a swap" << listed(r.swapsNotNeeded);
}

INSTANTIATE_TEST_SUITE_P(BuildList, Guard, ::testing::ValuesIn(levelsOfTheBuild()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& p) { return p.param.name; });

}  // namespace
