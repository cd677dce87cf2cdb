#include "platform/sdl/sdl_libraries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(SdlLibraries, EachOpensWithEveryFunctionTheGameCalls) {
    std::string error;
    EXPECT_NE(ef::ttfApi(error), nullptr) << error;
    const ef::ImageApi* img = ef::imageApi(error);
    ASSERT_NE(img, nullptr) << error;
    EXPECT_TRUE(ef::imageApiOpened());
    EXPECT_EQ(ef::imageApi(error), img);  // opened once
}

// The executable links none of the libraries it opens when first needed, and a headless run (a level
// played, a screenshot written) opens only the picture library, for the screenshot.
TEST(SdlLibraries, AHeadlessRunOpensOnlyWhatItUses) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ef_libraries_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* what;
        std::string args;
        std::vector<const char*> loaded, notLoaded;
    };
    const char* const optional[] = {"libSDL2_mixer", "libSDL2_ttf", "libSDL2_image", "libcurl"};
    const std::string level = "--headless --build 2 --frames 90 --input '" EF_TEST_DATA "/levels/easy_01.txt'";
    const Case cases[] = {
        {"a level played", level, {}, {optional[0], optional[1], optional[2], optional[3]}},
        {"with a screenshot", level + " --screenshot '" + (dir / "shot.png").string() + "'",
         {"libSDL2_image", "libSDL2_ttf"}, {"libSDL2_mixer", "libcurl"}},
    };
    for (const Case& c : cases) {
        const fs::path log = dir / "ld.log";
        std::string cmd = "LD_DEBUG=files LD_DEBUG_OUTPUT='" + log.string() + "' '" EF_BINARY "' " + c.args +
                          " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << c.what << ": " << cmd;
        std::string text;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("ld.log", 0) == 0) {
                std::ifstream in(entry.path());
                text += std::string(std::istreambuf_iterator<char>(in), {});
                fs::remove(entry.path());
            }
        ASSERT_NE(text.find("libSDL2-2.0.so.0"), std::string::npos) << c.what << ": no loader trace";
        for (const char* lib : c.loaded)
            EXPECT_NE(text.find(std::string("file=") + lib), std::string::npos) << c.what << ": " << lib;
        for (const char* lib : c.notLoaded)
            EXPECT_EQ(text.find(std::string("file=") + lib), std::string::npos) << c.what << ": " << lib;
    }
    fs::remove_all(dir);
}

}  // namespace
