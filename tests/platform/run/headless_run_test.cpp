// The emberfrost executable run headless: a scene played to its end, repeatable to the byte, and
// faults reported as one line with a non-zero exit.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, named after the process id and the test, so test processes
// running side by side do not touch each other's files. Scripts, dumps and the captured output all
// go there, and TearDown removes the lot.
class HeadlessRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ef_headless_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs the binary with the arguments; returns its exit code, keeps its stderr in err_.
    int run(const std::vector<std::string>& args) {
        // These variables hold for this one command and let SDL start without a display or a sound
        // device.
        std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" EF_BINARY "'";
        // Single quotes keep spaces and shell characters in an argument as they are. An argument
        // must not hold a single quote itself, as that would end the quoting early.
        for (auto& a : args) cmd += " '" + a + "'";
        // Both files are overwritten by each run, so err_ speaks only of the latest one.
        cmd += " > '" + path("stdout.txt") + "' 2> '" + path("stderr.txt") + "'";
        int status = std::system(cmd.c_str());
        err_ = read(path("stderr.txt"));
        // std::system returns a wait status, not the exit code itself. A run that did not exit
        // normally becomes -1, which can't pass for success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string read(const std::string& file) {
        // Binary mode keeps the bytes untouched for the exact comparison of dumps. A file that
        // can't be opened reads as an empty string.
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string err_;
};

TEST_F(HeadlessRun, FallingBoxComesToRestOnTheFloorTheSameWayTwice) {
    const std::vector<std::string> base = {"--headless", "--scene", "scenes/dev/falling_box.json", "--frames",
                                           "120"};
    // The two runs differ in nothing but the name of the dump file, so a difference between the
    // dumps comes from the run itself.
    auto withDump = [&](const std::string& name) {
        auto a = base;
        a.insert(a.end(), {"--dump", path(name)});
        return a;
    };
    ASSERT_EQ(run(withDump("a.json")), 0) << err_;
    ASSERT_EQ(run(withDump("b.json")), 0) << err_;
    std::string a = read(path("a.json")), b = read(path("b.json"));
    // Compares the text before any parsing, so key order and the digits of each number have to
    // agree too.
    EXPECT_EQ(a, b);

    auto dump = nlohmann::json::parse(a);
    EXPECT_EQ(dump["frame"], 120);
    const nlohmann::json* box = nullptr;
    // Looks the box up by path, so the order of the scene's objects doesn't matter. The pointer
    // leads into dump, which must stay alive and unchanged while it is used.
    for (auto& o : dump["objects"])
        if (o["path"] == "Box") box = &o;
    ASSERT_NE(box, nullptr);
    // The floor's top is at y = -2.5, the box is 1 high: it rests with its centre at -2 (Box2D keeps a
    // skin of about a centimetre), still, and upright.
    float y = (*box)["position"][1];
    EXPECT_NEAR(y, -2.0f, 0.03f);
    EXPECT_NEAR(static_cast<float>((*box)["position"][0]), 0.0f, 1e-3f);
    EXPECT_NEAR(static_cast<float>((*box)["rotation"]), 0.0f, 0.1f);
    const auto& velocity = (*box)["components"]["RigidBody"]["velocity"];
    // The position alone could be that of a box just passing by; a vertical speed near zero shows
    // that it has settled.
    EXPECT_NEAR(static_cast<float>(velocity[1]), 0.0f, 0.05f);
}

TEST_F(HeadlessRun, SceneWithAMisspeltFieldIsRefused) {
    EXPECT_NE(run({"--headless", "--assets", EF_TEST_DATA "/platform/data", "--scene",
                   "scenes/misspelt_field.json", "--frames", "3", "--dump", path("d.json")}),
              0);
    // The message has to lead from the file to the object's path and then to the component and its
    // field, so the misspelling can be found from this line alone.
    EXPECT_EQ(
        err_.rfind("emberfrost: scenes/misspelt_field.json: object 'Root/Eye': Camera.orthographicSise: ", 0),
        0u)
        << err_;
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1);
    // The scene is refused before a dump is written, so no half-made result is left behind.
    EXPECT_FALSE(fs::exists(path("d.json")));
}

TEST_F(HeadlessRun, FaultsGiveOneLineAndANonZeroExit) {
    std::ofstream(path("bad_script.txt")) << "1 key down left\n2 key down shift\n";
    std::ofstream(path("good_script.txt")) << "1 key down left\n";
    // The name looks like a scene file, so only a check of what it really is can refuse it.
    fs::create_directory(path("folder.json"));
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // The last case leaves out --headless: a missing asset folder is refused the same way when a
    // window is asked for.
    const std::vector<Case> cases = {
        {{"--headless", "--frames", "x"}, "emberfrost: --frames: expected a whole number"},
        {{"--headless", "--bogus"}, "emberfrost: unknown argument '--bogus'"},
        {{"--headless", "--scene", "scenes/dev/falling_box.json"}, "emberfrost: --headless needs --frames N"},
        {{"--headless", "--frames", "2", "--input", path("bad_script.txt")},
         "emberfrost: " + path("bad_script.txt") + ":2: unknown key 'shift'"},
        {{"--headless", "--frames", "2", "--scene", "scenes/none.json"},
         "emberfrost: scenes/none.json: cannot open"},
        {{"--headless", "--frames", "2", "--build", "99"}, "no scene with build number 99"},
        {{"--headless", "--frames", "2", "--input", path("good_script.txt"), "--dump",
          path("no/such/dir/d.json")},
         "cannot write the dump"},
        // Folders where files are expected, and an asset folder that is not there.
        {{"--headless", "--frames", "2", "--input", dir_.string()},
         "emberfrost: " + dir_.string() + ": is a folder, not a file"},
        {{"--headless", "--frames", "2", "--scene", path("folder.json")},
         "emberfrost: " + path("folder.json") + ": is a folder, not a file"},
        {{"--headless", "--frames", "2", "--assets", path("no_assets")},
         "emberfrost: --assets: the asset folder '" + path("no_assets") + "' does not exist"},
        {{"--frames", "2", "--assets", path("no_assets")},
         "emberfrost: --assets: the asset folder '" + path("no_assets") + "' does not exist"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(run(c.args), 0) << c.expected;
        // Searches anywhere in the output, because some expected texts leave out what comes before
        // them in the message.
        EXPECT_NE(err_.find(c.expected), std::string::npos) << err_;
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    }
}

TEST_F(HeadlessRun, LogLinesThatAreNotUtf8StillGiveAValidDump) {
    // The settings reader quotes the damaged bytes it stopped at; the dump writes them as U+FFFD.
    std::ofstream(path("settings.json"), std::ios::binary) << "{\"itemSkip\": \"\xff\xfe\"}";
    ASSERT_EQ(run({"--headless", "--scene", "scenes/dev/falling_box.json", "--frames", "2", "--settings",
                   path("settings.json"), "--dump", path("d.json")}),
              0)
        << err_;
    // parse throws on bytes that are not valid UTF-8, so getting past this line is already half of
    // the test.
    nlohmann::json dump = nlohmann::json::parse(read(path("d.json")));
    bool quoted = false;
    for (auto& line : dump["log"]) {
        std::string l = line;
        // Both marks must be in the same line: EF BF BD is U+FFFD in UTF-8, and elsewhere in the
        // log it would not prove that the settings message was the one repaired.
        quoted = quoted || (l.find("is not valid JSON") != std::string::npos &&
                            l.find("\xEF\xBF\xBD") != std::string::npos);
    }
    EXPECT_TRUE(quoted) << dump["log"].dump();
    EXPECT_TRUE(fs::exists(path("settings.json.damaged")));
}

}  // namespace
