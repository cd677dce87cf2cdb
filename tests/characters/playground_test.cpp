// The playground scene played by the real game binary, headless, with input scripts; the dumps show the
// fire character riding the gliding platform, and drowning where the ice character walks unharmed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Runs the playground for `frames` frames with a script from the test data and returns the dump.
json runPlayground(const std::string& script, int frames) {
    std::string dump = ::testing::TempDir() + "playground_" + script + "_" + std::to_string(frames) + ".json";
    std::string cmd = std::string("\"") + EF_BINARY + "\" --headless --scene scenes/dev/playground.json" +
                      " --frames " + std::to_string(frames) + " --input \"" + EF_TEST_DATA +
                      "/characters/data/" + script + ".txt\" --dump \"" + dump + "\"";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd;
    std::ifstream in(dump);
    EXPECT_TRUE(in.good()) << dump;
    if (!in) return json::object();
    return json::parse(in);
}

const json& objectTagged(const json& dump, const std::string& tag) {
    for (const json& o : dump["objects"])
        if (o["tag"] == tag) return o;
    ADD_FAILURE() << "no object tagged " << tag;
    static const json none = json::object();
    return none;
}

const json& objectAt(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"])
        if (o["path"] == path) return o;
    ADD_FAILURE() << "no object " << path;
    static const json none = json::object();
    return none;
}

float x(const json& o) {
    return o["position"][0].get<float>();
}
float y(const json& o) {
    return o["position"][1].get<float>();
}

TEST(Playground, TheFireCharacterClimbsTheSlopeJumpsOntoTheGliderAndRidesIt) {
    json climbing = runPlayground("playground_ride", 120);
    const json& onSlope = objectTagged(climbing, "Player");
    EXPECT_EQ(onSlope["path"], "Slope/Fire");
    EXPECT_GT(y(onSlope), 1.2f);  // standing height on the floor is 0.6
    EXPECT_EQ(climbing["statics"]["InputManager.fire"], true);

    json early = runPlayground("playground_ride", 560);
    json late = runPlayground("playground_ride", 620);
    const json& fire1 = objectTagged(early, "Player");
    const json& fire2 = objectTagged(late, "Player");
    EXPECT_EQ(fire1["path"], "Glider/Fire");
    EXPECT_EQ(fire2["path"], "Glider/Fire");
    const json& glider1 = objectAt(early, "Glider");
    const json& glider2 = objectAt(late, "Glider");
    EXPECT_GT(x(glider2) - x(glider1), 0.5f);                          // the platform glided on...
    EXPECT_NEAR(x(fire2) - x(glider2), x(fire1) - x(glider1), 0.01f);  // ...carrying the character
    EXPECT_NEAR(y(fire2), 2.2f + 0.6f, 0.02f);                         // standing on its top
    EXPECT_EQ(late["statics"]["FireController.Die"], false);
    EXPECT_EQ(fire2["components"]["FireController"]["ground"], true);
}

TEST(Playground, WaterDrownsTheFireCharacterButNotTheIceCharacter) {
    const float waterLeft = -3.75f, waterRight = -2.25f;
    json wading = runPlayground("playground_water", 60);
    const json& iceInWater = objectTagged(wading, "PlayerIce");
    EXPECT_GT(x(iceInWater) + 0.3f, waterLeft);
    EXPECT_LT(x(iceInWater) - 0.3f, waterRight);
    EXPECT_EQ(wading["statics"]["IceController.Die"], false);

    json end = runPlayground("playground_water", 300);
    const json& ice = objectTagged(end, "PlayerIce");
    const json& fire = objectTagged(end, "Player");
    EXPECT_LT(x(ice) + 0.3f, waterLeft);  // walked through to the other side
    EXPECT_EQ(end["statics"]["IceController.Die"], false);
    EXPECT_EQ(end["statics"]["IceController.canMove"], true);
    EXPECT_EQ(end["statics"]["FireController.Die"], true);
    EXPECT_GT(x(fire) + 0.3f, waterLeft);  // stopped in the water
    EXPECT_LT(x(fire) - 0.3f, waterRight);
    EXPECT_FALSE(fire["components"]["FireController"]["sang"].is_null());
    EXPECT_EQ(objectAt(end, "Fire/sang")["shown"], false);
    // The death animation played out: game over, clock stopped.
    EXPECT_EQ(objectAt(end, "Canvas/GameOver")["shown"], true);
    EXPECT_EQ(end["clockRate"], 0);
    EXPECT_EQ(end["log"], json::array({"show banner"}));
}

}  // namespace
