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
    // The SDL backend is a module: a level played headless maps neither it nor SDL; a screenshot
    // opens both, with the picture and font libraries, still without sound or network.
    const std::string level = "--headless --build 2 --frames 90 --input '" EF_TEST_DATA "/levels/easy_01.txt'";
    const Case cases[] = {
        {"a level played", level, {}, {"emberfrost-sdl.so", "libSDL2", "libpulse", "libX11", "libcurl"}},
        {"with a screenshot", level + " --screenshot '" + (dir / "shot.png").string() + "'",
         {"emberfrost-sdl.so", "libSDL2-2.0", "libSDL2_image", "libSDL2_ttf"}, {"libSDL2_mixer", "libcurl"}},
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
        ASSERT_NE(text.find("file=libstdc++"), std::string::npos) << c.what << ": no loader trace";
        // Libraries opened by name show as "file=libX..."; the module by its path ("file=/.../emberfrost-sdl.so").
        auto opened = [&](const std::string& lib) {
            return text.find("file=" + lib) != std::string::npos || text.find("/" + lib) != std::string::npos;
        };
        for (const char* lib : c.loaded) EXPECT_TRUE(opened(lib)) << c.what << ": " << lib;
        for (const char* lib : c.notLoaded) EXPECT_FALSE(opened(lib)) << c.what << ": " << lib;
    }
    fs::remove_all(dir);
}

}  // namespace
