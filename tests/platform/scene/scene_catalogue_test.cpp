// The build's scene list: loads by build number or name at the end of the frame, the current scene,
// and faults in the list itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/scene/scenes.h"
#include "platform/scene/scene_probe.h"

namespace {

// Switches a World between the scenes of its list and checks which one is current, what survives
// and what is logged. loadNow acts at once and returns the error text, empty on success. load
// returns whether the scene is in the list and leaves the change to the end of the next runFrame,
// so a file that fails then is reported through fatalError(). The later tests write lists of their
// own to temporary files and read them through the World's options or loadList.
constexpr double kFrame = 1.0 / 60;

TEST(SceneCatalogue, LoadsByNumberAndByNameAtTheEndOfTheFrame) {
    ef::World w(eftest::testWorldOptions());
    ASSERT_EQ(w.fatalError(), "");
    ASSERT_EQ(w.scenes().list().size(), 3u);
    ASSERT_EQ(w.scenes().loadNow(0), "");
    ef::GameObject& kept = w.createObject("Kept");
    // keepAlive carries the object through the scene change: the same object, at the same address,
    // is found after it, while the reference to Level turns false because the old scene's objects
    // are destroyed.
    w.keepAlive(kept);
    ef::ObjectRef level = w.find("Level");

    EXPECT_TRUE(w.scenes().load(1));
    EXPECT_EQ(w.scenes().currentBuild(), 0);  // nothing happens before the frame ends
    EXPECT_TRUE(level);
    w.runFrame(kFrame);
    EXPECT_EQ(w.scenes().currentBuild(), 1);
    EXPECT_EQ(w.scenes().currentName(), "with_prefab");
    EXPECT_FALSE(level);
    EXPECT_NE(w.find("Crate"), nullptr);
    EXPECT_EQ(w.find("Kept"), &kept);

    EXPECT_TRUE(w.scenes().load(std::string("tiny")));
    w.runFrame(kFrame);
    EXPECT_EQ(w.scenes().currentBuild(), 0);
    EXPECT_EQ(w.scenes().currentName(), "tiny");
    EXPECT_EQ(w.find("Crate"), nullptr);
    EXPECT_NE(w.find("Level/Door"), nullptr);
    EXPECT_EQ(w.fatalError(), "");
}

TEST(SceneCatalogue, ASceneListedTwiceTakesTheNumberItWasLoadedBy) {
    // One file under two build numbers (a level reused at two places of a track): the number is the
    // entry asked for, not the first entry with that file.
    auto list = std::filesystem::temp_directory_path() / ("ef_twice_" + std::to_string(::getpid()) + ".json");
    // The numbers 3 and 7 in a list of two show that a build number is a label and not a position
    // in the list.
    std::ofstream(list) << R"({"scenes": [{"build": 3, "name": "first", "path": "scenes/tiny.json"},
                                           {"build": 7, "name": "again", "path": "scenes/tiny.json"}]})";
    ef::WorldOptions o = eftest::testWorldOptions();
    o.sceneListPath = list.string();
    ef::World w(o);
    ASSERT_EQ(w.fatalError(), "");
    // Starts with the second entry: a lookup by file alone would answer 3 and "first" here.
    ASSERT_EQ(w.scenes().loadNow(7), "");
    EXPECT_EQ(w.scenes().currentBuild(), 7);
    EXPECT_EQ(w.scenes().currentName(), "again");
    EXPECT_TRUE(w.scenes().load(3));
    w.runFrame(kFrame);
    EXPECT_EQ(w.scenes().currentBuild(), 3);
    EXPECT_TRUE(w.scenes().load(7));
    w.runFrame(kFrame);
    EXPECT_EQ(w.scenes().currentBuild(), 7);
    EXPECT_EQ(w.scenes().currentName(), "again");
    EXPECT_TRUE(w.scenes().load(std::string("first")));
    w.runFrame(kFrame);
    EXPECT_EQ(w.scenes().currentBuild(), 3);
    // A load by file takes the first entry with it.
    w.scenes().loadPath("scenes/tiny.json");
    w.runFrame(kFrame);
    EXPECT_EQ(w.scenes().currentBuild(), 3);
    std::filesystem::remove(list);
}

TEST(SceneCatalogue, UnknownNumberOrNameIsLoggedAndChangesNothing) {
    ef::World w(eftest::testWorldOptions());
    ASSERT_EQ(w.scenes().loadNow(0), "");
    EXPECT_FALSE(w.scenes().load(7));
    EXPECT_FALSE(w.scenes().load(std::string("lv99")));
    // Neither refused request may leave anything pending, so this frame must end with the same
    // scene still loaded.
    w.runFrame(kFrame);
    EXPECT_TRUE(w.log().contains("Scenes: build number 7 is not in the build's scene list"));
    EXPECT_TRUE(w.log().contains("Scenes: no scene named 'lv99' in the build's scene list"));
    EXPECT_EQ(w.scenes().currentName(), "tiny");
    EXPECT_NE(w.find("Level"), nullptr);
    EXPECT_EQ(w.fatalError(), "");
    // loadNow hands the reason back to its caller, where load gives false and a log line.
    EXPECT_NE(w.scenes().loadNow(7).find("no scene with build number 7"), std::string::npos);
}

TEST(SceneCatalogue, RefusedSceneAtTheEndOfAFrameIsAFatalError) {
    ef::World w(eftest::testWorldOptions());
    ASSERT_EQ(w.scenes().loadNow(0), "");
    // True, because number 2 is in the list; the fault inside the scene file comes to light when
    // the frame ends.
    EXPECT_TRUE(w.scenes().load(2));
    w.runFrame(kFrame);
    const std::string want =
        "scenes/misspelt_field.json: object 'Root/Eye': Camera.orthographicSise: unknown field";
    // rfind with position 0 can match at the very start alone, so this tests that the error begins
    // with `want`.
    EXPECT_EQ(w.fatalError().rfind(want, 0), 0u) << w.fatalError();
    EXPECT_EQ(w.log().lines().back(), w.fatalError());
    // The level loaded before is gone too: a scene refused at the end of a frame does not fall
    // back to the old one.
    EXPECT_EQ(w.objectCount(), 0u);
}

TEST(SceneCatalogue, FaultsInTheListNameTheFileAndTheEntry) {
    struct Case {
        const char* list;
        const char* expected;
    };
    // `expected` is a part of the message; the entry is named by its position from 0, so a repeat
    // is blamed on the later of the two, scenes[1].
    const std::vector<Case> cases = {
        {R"({"scenes": [{"build": 0, "name": "a", "path": "a.json"}, {"build": 0, "name": "b", "path": "b.json"}]})",
         "scenes[1]: build: number 0 used twice"},
        {R"({"scenes": [{"build": 0, "name": "a", "path": "a.json"}, {"build": 1, "name": "a", "path": "b.json"}]})",
         "scenes[1]: name: 'a' used twice"},
        {R"({"scenes": [{"build": 0, "name": "a", "path": "../a.json"}]})",
         "scenes[0]: path: '../a.json' must not leave"},
        {R"({"scenes": [{"build": -1, "name": "a", "path": "a.json"}]})", "scenes[0]: build"},
        {R"({"scenes": [{"build": 0, "path": "a.json"}]})", "scenes[0]: name"},
        {R"({"scenes": [{"build": 0, "name": "a", "path": "a.json", "menu": true}]})",
         "scenes[0]: unknown key 'menu'"},
        {R"({"scenes": [{"build": 0, "name": "a", "path": "a.json", "title": 3}]})",
         "scenes[0]: title: expected a text"},
        {R"({"scenes": [{"build": 0, "name": "a", "path": "a.json", "par": 0}]})", "scenes[0]: par: expected whole"},
        {R"({"scenes": [{"build": 0, "name": "a", "path": "a.json", "par": 2.5}]})", "scenes[0]: par: expected whole"},
        {R"({"scene": []})", "expected {\"scenes\""},
        {"{\"scenes\": [", "bad JSON"},
    };
    auto file =
        std::filesystem::temp_directory_path() / ("ef_scene_list_" + std::to_string(::getpid()) + ".json");
    for (const Case& c : cases) {
        std::ofstream(file) << c.list;
        // A new World per case starts from the usual test list, so `before` is the size of a good
        // list that the faulty one must not replace.
        ef::World w(eftest::testWorldOptions());
        const size_t before = w.scenes().list().size();
        std::string err = w.scenes().loadList(file.string());
        EXPECT_EQ(err.rfind(file.string() + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
        EXPECT_EQ(w.scenes().list().size(), before);  // the list read before stays
    }
    std::filesystem::remove(file);
}

// A long list is checked for repeated numbers and names in linear time: 100,000 entries took ten
// seconds when each entry was compared with every one before it.
TEST(SceneCatalogue, ALongListLoadsInLinearTime) {
    auto file =
        std::filesystem::temp_directory_path() / ("ef_long_scene_list_" + std::to_string(::getpid()) + ".json");
    const int n = 100000;
    // Entry `repeatAt` takes the build number of the entry before it; -1 matches no entry and
    // gives a list without a fault. The names stay distinct, so a repeat is caught by its number.
    // The path is the same throughout, which a list allows.
    auto write = [&](int repeatAt) {
        std::ofstream out(file);
        out << "{\"scenes\": [";
        for (int i = 0; i < n; ++i) {
            int id = i == repeatAt ? i - 1 : i;
            out << (i ? "," : "") << "{\"build\": " << id << ", \"name\": \"s" << i << "\", \"path\": \"s.json\"}";
        }
        out << "]}";
    };
    ef::World w(eftest::testWorldOptions());
    write(-1);
    // Started after the file is written, so the limit covers reading and checking the list but not
    // making it.
    auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(w.scenes().loadList(file.string()), "");
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));  // generous: 10 s before
    EXPECT_EQ(w.scenes().list().size(), static_cast<size_t>(n));
    // A repeat at the very end is still found.
    write(n - 1);
    EXPECT_NE(w.scenes().loadList(file.string()).find("scenes[99999]: build: number 99998 used twice"),
              std::string::npos);
    std::filesystem::remove(file);
}

}  // namespace
