// The two tracks as a player meets them: each rises by its rating, normal level 1 above easy level 20,
// the finale needs both characters together more than once; past the early levels enough maps are
// larger than a screen and offer two routes, and the starts are spread over the map; and every second
// route's script (tests/levels/<name>.alt.txt) wins too.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "play/level_rating.h"
#include "play/level_trial.h"
#include "test_env.h"

namespace {

using nlohmann::json;

const std::string kAssets = EF_SOURCE_DIR "/assets";
const std::string kScripts = EF_TEST_DATA "/levels/";

// One screen of the shipped look, in tiles.
constexpr int kScreenWidth = 36;
constexpr int kScreenHeight = 20;
// The first level (build number) counted for the variety rules: easy level 11.
constexpr int kVarietyFrom = 12;
// Easy level 6 on: three diamonds at least.
constexpr int kThreeDiamondsFrom = 7;
// The tutorial (easy 1-3, builds 2-4) keeps its order; the track rises from there on.
constexpr int kTutorialEnd = 4;

struct Map {
    int build = 0;
    std::string name;
    int width = 0;
    int height = 0;
    int diamonds = 0;
    std::string corner;  // "top-left" ... or "" for a start in the middle column
    bool hasAltRoute = false;
};

std::string readFile(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// Where the fire character starts: left or right third and top or bottom half, else no corner.
std::string cornerOf(double x, double y) {
    if (x >= 1.0 / 3 && x <= 2.0 / 3) return "";
    return std::string(y < 0.5 ? "top-" : "bottom-") + (x < 1.0 / 3 ? "left" : "right");
}

std::vector<Map> maps() {
    json list = json::parse(readFile(kAssets + "/scenes/build.json"));
    std::vector<Map> out;
    for (const json& e : list["scenes"]) {
        std::string path = e["path"];
        if (path.rfind("levels/", 0) != 0) continue;
        json tmj = json::parse(readFile(kAssets + "/" + path));
        Map m{e["build"], e["name"], tmj["width"], tmj["height"]};
        const double pxWide = m.width * tmj["tilewidth"].get<double>();
        const double pxHigh = m.height * tmj["tileheight"].get<double>();
        for (const json& layer : tmj["layers"]) {
            if (layer.value("type", "") != "objectgroup") continue;
            for (const json& o : layer["objects"]) {
                std::string type = o.value("type", o.value("class", ""));
                if (type.rfind("diamond", 0) == 0) ++m.diamonds;
                if (type == "fire")
                    m.corner = cornerOf(o["x"].get<double>() / pxWide, o["y"].get<double>() / pxHigh);
            }
        }
        m.hasAltRoute = std::ifstream(kScripts + m.name + ".alt.txt").good();
        out.push_back(m);
    }
    return out;
}

TEST(Tracks, DiamondsSizesRoutesAndStartsAreVaried) {
    int counted = 0, larger = 0, twoRoutes = 0;
    std::map<std::string, int> corners;
    for (const Map& m : maps()) {
        if (m.build >= kThreeDiamondsFrom) {
            EXPECT_GE(m.diamonds, 3) << m.name << " has fewer than three diamonds";
        }
        if (m.build < kVarietyFrom) continue;
        ++counted;
        larger += (m.width > kScreenWidth || m.height > kScreenHeight) ? 1 : 0;
        twoRoutes += m.hasAltRoute ? 1 : 0;
        if (!m.corner.empty()) ++corners[m.corner];
    }
    ASSERT_GT(counted, 0);
    EXPECT_GE(larger * 3, counted) << larger << " of " << counted << " levels are larger than a screen";
    EXPECT_GE(twoRoutes * 3, counted) << twoRoutes << " of " << counted
                                      << " levels have a second route's script (<name>.alt.txt)";
    for (const auto& [corner, n] : corners)
        EXPECT_LE(n * 4, counted) << n << " of " << counted << " levels start " << corner;
}

// Ratings cost 40 replays a level; under the sanitizers the optimised build's verdict stands (the
// rating is plain arithmetic over plays the solutions test already runs there).
TEST(Tracks, EachTrackRisesByItsRating) {
    if (testenv::kUnderAsan) GTEST_SKIP() << "rated in the optimised build";
    std::vector<std::pair<Map, rating::Rating>> rated;
    for (const Map& m : maps()) {
        rating::Rating r = rating::rateLevel({kAssets, m.build, ""}, readFile(kScripts + m.name + ".txt"),
                                             m.name + ".txt");
        ASSERT_EQ(r.error, "") << m.name;
        rated.emplace_back(m, r);
    }
    for (size_t i = 1; i < rated.size(); ++i) {
        const auto& [before, ratedBefore] = rated[i - 1];
        const auto& [level, ratedLevel] = rated[i];
        if (level.build <= kTutorialEnd) continue;
        EXPECT_GT(ratedLevel.score, ratedBefore.score)
            << level.name << " rates " << ratedLevel.score << ", not above " << before.name << " ("
            << ratedBefore.score << "); run tools/level_table";
    }
    // Normal level 1 follows easy level 20 in the list, so the loop above holds it above it too.
    const auto& [finale, ratedFinale] = rated.back();
    EXPECT_GT(ratedFinale.together, 1) << "the finale " << finale.name << " needs both together twice";
}

class SecondRoute : public ::testing::TestWithParam<Map> {};

void PrintTo(const Map& m, std::ostream* os) {
    *os << m.name;
}

TEST_P(SecondRoute, Wins) {
    const Map& m = GetParam();
    const std::string alt = readFile(kScripts + m.name + ".alt.txt");
    EXPECT_NE(alt, readFile(kScripts + m.name + ".txt")) << "the second route is the solution itself";
    trial::Outcome o = trial::play({kAssets, m.build, ""}, alt, m.name + ".alt.txt", 60 * 60 * 5);
    ASSERT_EQ(o.error, "");
    EXPECT_TRUE(o.won) << m.name << ".alt.txt does not win" << (o.died ? " (a character dies)" : "");
}

std::vector<Map> withSecondRoute() {
    std::vector<Map> out;
    for (const Map& m : maps())
        if (m.hasAltRoute) out.push_back(m);
    return out;
}

INSTANTIATE_TEST_SUITE_P(BuildList, SecondRoute, ::testing::ValuesIn(withSecondRoute()),
                         [](const ::testing::TestParamInfo<Map>& p) { return p.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SecondRoute);

}  // namespace
