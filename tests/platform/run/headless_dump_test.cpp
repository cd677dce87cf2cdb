// The headless dump's shape, and the command line.
#include <gtest/gtest.h>

#include "platform/run/command_line.h"
#include "platform/run/dump.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "platform/scene/scene_probe.h"

namespace {

using eftest::SceneProbe;

// Takes one world from scene file to dump. The setting, the log line and the static are all put in
// place before makeDump reads them, and one frame has to run for "frame" to come out as 1.
TEST(HeadlessDump, KeysInOrderWithObjectsComponentsStaticsSettingsAndLog) {
    ef::World w(eftest::testWorldOptions());
    // loadNow hands back an error text that is empty on success. Everything below reads the loaded
    // scene, so the test stops here if there is one.
    ASSERT_EQ(w.scenes().loadNow("scenes/tiny.json"), "");
    w.settings().setInt("level", 3);
    w.log().write("hello");
    SceneProbe::armed = true;
    w.runFrame(1.0 / 60);
    // ordered_json keeps keys in the order they were added. The plain json type sorts them by
    // name, and the order check below would then say nothing about makeDump.
    nlohmann::ordered_json d = ef::makeDump(w);

    std::vector<std::string> keys;
    for (auto& [k, _] : d.items()) keys.push_back(k);
    // Compares whole lists, so an extra, a missing or a moved key fails alike.
    EXPECT_EQ(keys, (std::vector<std::string>{"frame", "build", "scene", "clockRate", "objects", "statics",
                                              "settings", "log"}));
    EXPECT_EQ(d["frame"], 1);
    EXPECT_EQ(d["build"], 0);
    EXPECT_EQ(d["scene"], "tiny");
    EXPECT_EQ(d["clockRate"], 1);
    // Guards the fixed indices below. They are read through const references, where operator[]
    // needs the key to exist already.
    ASSERT_EQ(d["objects"].size(), 5u);

    const auto& door = d["objects"][1];
    EXPECT_EQ(door["path"], "Level/Door");
    EXPECT_EQ(door["layer"], 2);
    // Numbers compare by value, so the 4 here matches a 4.0 in the dump as well.
    EXPECT_EQ(door["position"], nlohmann::ordered_json({4, 2, 0}));
    EXPECT_EQ(door["rotation"], 90);
    EXPECT_EQ(door["scale"], nlohmann::ordered_json({2, 2, 2}));
    EXPECT_EQ(d["objects"][2]["shown"], false);

    const auto& level = d["objects"][0]["components"]["SceneProbe"];
    EXPECT_EQ(level["enabled"], true);
    EXPECT_EQ(level["speed"], 1.5);
    // References are written as the path of the object they lead to; one with nothing to name is
    // null, as the second probe on the hero shows.
    EXPECT_EQ(level["target"], "Level/Door/Handle");
    EXPECT_EQ(level["peer"], "Hero");
    const auto& hero = d["objects"][3]["components"];
    EXPECT_EQ(hero["SceneProbe"]["enabled"], false);
    EXPECT_EQ(hero["SceneProbe"]["onClick"]["operation"], "add");
    // Components are keyed by type name, and a JSON object needs distinct keys, so the second of
    // the same type on one object gets "#2".
    EXPECT_EQ(hero["SceneProbe#2"]["label"], "second");
    EXPECT_EQ(hero["SceneProbe#2"]["target"], nullptr);

    EXPECT_EQ(d["statics"]["SceneProbe.armed"], true);
    // Compares the whole object: the one value set above must be there and nothing else.
    EXPECT_EQ(d["settings"], nlohmann::ordered_json({{"level", 3}}));
    EXPECT_EQ(d["log"].back(), "hello");
    // A static outlives the world, so it is put back for the tests that run after this one in the
    // same process.
    SceneProbe::armed = false;
}

TEST(HeadlessCommandLine, ReadsEveryOption) {
    ef::RunOptions o;
    // Starts as true so that the check below shows the parser clearing it, not just leaving it
    // alone.
    bool help = true;
    std::vector<std::string> args = {
        "--headless", "--scene", "scenes/a.json", "--frames", "120",    "--input",      "in.txt",
        "--seed",     "42",      "--settings",    "s.json",   "--dump", "d.json",       "--screenshot",
        "p.png",      "--ads",   "flaky",         "--assets", "data",   "--fullscreen", "--mute",
        "--players",  "2"};
    ASSERT_EQ(ef::parseCommandLine(args, o, help), "");
    EXPECT_FALSE(help);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scenePath, "scenes/a.json");
    EXPECT_EQ(o.frames, 120u);
    EXPECT_EQ(o.inputScript, "in.txt");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.settingsPath, "s.json");
    EXPECT_EQ(o.dumpPath, "d.json");
    EXPECT_EQ(o.screenshotPath, "p.png");
    EXPECT_EQ(o.ads, "flaky");
    EXPECT_EQ(o.assetRoot, "data");
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.mute);
    EXPECT_EQ(o.players, 2);
    EXPECT_FALSE(o.build);

    // Uses fresh options, so nothing carries over from the long line above. --windowed comes after
    // --fullscreen and undoes it.
    ef::RunOptions b;
    ASSERT_EQ(ef::parseCommandLine({"--build", "3", "--fullscreen", "--windowed", "--help"}, b, help), "");
    EXPECT_EQ(b.build, 3);
    EXPECT_EQ(b.players, 0);  // not asked: the stored choice holds
    EXPECT_FALSE(b.fullscreen);
    EXPECT_TRUE(help);
}

TEST(HeadlessCommandLine, BadArgumentsAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    // Each text is only the start of the message. A number has to fill its whole argument, so
    // "12x" is refused, and an empty value counts as none given.
    const std::vector<Case> cases = {
        {{"--frams", "3"}, "unknown argument '--frams'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-1"}, "--frames: expected a whole number"},
        {{"--frames", "12x"}, "--frames: expected a whole number"},
        {{"--seed", ""}, "--seed needs a value"},
        {{"--build", "99999999"}, "--build: build number too large"},
        {{"--ads", "sometimes"}, "--ads: expected offline, instant, normal or flaky"},
        {{"--players", "3"}, "--players: expected 1 or 2, got '3'"},
        {{"--players"}, "--players needs a value"},
        {{"--scene", "a.json", "--build", "1"}, "--scene and --build"},
    };
    for (const Case& c : cases) {
        ef::RunOptions o;
        bool help = false;
        std::string err = ef::parseCommandLine(c.args, o, help);
        // rfind from position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(err.rfind(c.expected, 0), 0u) << err;
    }
}

}  // namespace
