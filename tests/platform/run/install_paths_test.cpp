// Where the game looks for its assets when no --assets is given, and its version.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/run/command_line.h"

namespace {

namespace fs = std::filesystem;

// A temporary working folder holding a fake installation under prefix/ (bin/, share/emberfrost/);
// the test runs inside it and goes back where it was at the end.
class AssetRootTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("ef_asset_root_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "prefix" / "bin");
        fs::create_directories(dir_ / "prefix" / "share" / "emberfrost" / "scenes");
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(home_);
        fs::remove_all(dir_);
    }
    void installBuildList() { std::ofstream(dir_ / "prefix/share/emberfrost/scenes/build.json") << "{}"; }

    fs::path home_, dir_;
};

TEST_F(AssetRootTest, TheInstalledFolderBesideTheExecutableWinsOverTheWorkingFolder) {
    installBuildList();
    fs::create_directory(dir_ / "assets");
    const std::string exe = (dir_ / "prefix/bin/emberfrost").string();
    EXPECT_EQ(ef::defaultAssetRoot(exe), (dir_ / "prefix/share/emberfrost").string());
    // The same through a path with dots in it, as a launcher may give.
    EXPECT_EQ(ef::defaultAssetRoot((dir_ / "prefix/bin/../bin/emberfrost").string()),
              (dir_ / "prefix/share/emberfrost").string());
}

TEST_F(AssetRootTest, WithoutAnInstalledBuildListTheWorkingFolderThenTheSourceTreeOrTheMissingFolder) {
    // share/emberfrost exists but holds no build list: not an asset root.
    const std::string installedExe = (dir_ / "prefix/bin/emberfrost").string();
    const std::string builtExe = EF_BINARY;
    struct Case {
        const char* what;
        bool workingAssets;
        const std::string& exe;
        std::string expected;
    };
    const Case cases[] = {
        {"installed, ./assets present", true, installedExe, "assets"},
        {"built, ./assets present", true, builtExe, "assets"},
        {"built in the build folder", false, builtExe, EF_SOURCE_DIR "/assets"},
        {"installed, nothing found: the folder it misses", false, installedExe,
         (dir_ / "prefix/share/emberfrost").string()},
    };
    for (const Case& c : cases) {
        if (c.workingAssets)
            fs::create_directory(dir_ / "assets");
        else
            fs::remove_all(dir_ / "assets");
        EXPECT_EQ(ef::defaultAssetRoot(c.exe), c.expected) << c.what;
    }
}

TEST(Version, TheExecutablePrintsTheProjectVersion) {
    std::unique_ptr<FILE, int (*)(FILE*)> out(::popen("'" EF_BINARY "' --version", "r"), ::pclose);
    ASSERT_TRUE(out);
    char buf[128] = {};
    std::string text;
    while (size_t n = std::fread(buf, 1, sizeof buf, out.get())) text.append(buf, n);
    EXPECT_EQ(text, "emberfrost " EF_PROJECT_VERSION "\n");
    EXPECT_EQ(ef::versionText(), text);

    ef::RunOptions o;
    bool help = false, version = false;
    // --version answers whatever else the line asks for, as --help does.
    EXPECT_EQ(ef::parseCommandLine({"--headless", "--record", "x.txt", "--version"}, o, help, version), "");
    EXPECT_TRUE(version);
    EXPECT_FALSE(help);
}

}  // namespace
