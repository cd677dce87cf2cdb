// Type2Control.img against a loopback server the test starts: a good picture lands in the entry and
// an item shows it; a broken one, a too-large one and a server that never answers leave an entry
// without a picture; an index the entries do not hold stores nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ads/promo_panels.h"
#include "frontend/front_world.h"
#include "platform/core/image_download.h"
#include "platform/core/loopback_http.h"
#include "platform/core/pictures.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"

namespace {

using eftest::FrontWorld;
using testhttp::Route;

// A 4 x 2 PNG.
std::string pngBytes() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    // The pitch is the length of one row in bytes, at least 4 pixels of 4 bytes, so twice the
    // pitch fills both rows, padding included.
    std::memset(s->pixels, 0x7f, static_cast<size_t>(s->pitch) * 2);
    // The process id keeps test processes running side by side from overwriting each other's file.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("ef_promo_" + std::to_string(::getpid()) + ".png");
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    std::stringstream bytes;
    // The stream is a temporary that closes at the end of this statement, before the file is
    // removed.
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    std::filesystem::remove(file);
    return bytes.str();
}

// Gives each test a fresh promo scene, two empty entries and tight download limits. The entries
// are static and outlive a test, so TearDown clears them for the next one.
class PromoDownload : public ::testing::Test {
  protected:
    void SetUp() override {
        Type2Control::ObjLoadProfile.assign(2, Obj1{});
        w_.startPath("scenes/promo.json");
        panel_ = w_.world->find("UI/Horizontal")->get<Type2Control>();
        ef::DownloadLimits limits;
        limits.timeoutSeconds = 1;
        // 65,536 bytes: ample for the small PNG, but less than the 204,800 bytes that the
        // too-large picture sends.
        limits.maxBytes = 64 * 1024;
        w_.world->services().downloads().setLimits(limits);
    }
    void TearDown() override { Type2Control::ObjLoadProfile.clear(); }

    // Starts img and runs frames (real time passing) until the routine has spawned; bounded generously
    // for loaded machines (the downloads time out after 1 s).
    int fetch(const std::string& url, int index) {
        // A new item is the sign that the routine has finished, whether or not the picture
        // arrived. The result is normally 1, and 0 when the time runs out first.
        size_t before = items();
        panel_->startRoutine(panel_->img(url, index));
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (items() == before && std::chrono::steady_clock::now() < until) {
            w_.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return static_cast<int>(items() - before);
    }
    size_t items() { return w_.world->find("UI/Horizontal/Content")->children().size(); }

    FrontWorld w_{{.assetRoot = EF_TEST_DATA "/frontend/data"}};
    Type2Control* panel_ = nullptr;
};

TEST_F(PromoDownload, AGoodPictureFillsTheEntryAndAnItemShowsIt) {
    testhttp::LoopbackServer server({{"/icon.png", Route{testhttp::ok(pngBytes())}}});
    ASSERT_EQ(fetch(server.url("/icon.png"), 1), 1);
    const Obj1& entry = Type2Control::ObjLoadProfile[1];
    EXPECT_EQ(entry._sprite.width, 4);
    EXPECT_EQ(entry._sprite.height, 2);
    EXPECT_EQ(entry._sprite.pivotX, 0);
    EXPECT_EQ(entry._sprite.pivotY, 0);
    const ef::Picture* stored = w_.world->services().pictures().find(entry._sprite.look);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->width, 4);
    // Items are appended, so the last child is the one this download produced.
    ef::GameObject* item = w_.world->find("UI/Horizontal/Content")->children().back();
    EXPECT_EQ(item->find("Icon")->get<ef::Image>()->picture, entry._sprite.look);
    EXPECT_EQ(item->get<ef::UiRect>()->anchoredPosition.x, 50 + 120);
}

TEST_F(PromoDownload, FailedDownloadsLeaveAnEntryWithoutAPicture) {
    testhttp::LoopbackServer server({{"/broken.png", Route{testhttp::ok("not a picture at all")}},
                                     {"/huge.png", Route{testhttp::ok(std::string(200 * 1024, 'x'))}},
                                     {"/silent.png", Route{"", true}}});
    // Three different ways to fail: bytes that do not decode, a body over the size limit, and no
    // answer until the timeout.
    for (const char* path : {"/broken.png", "/huge.png", "/silent.png"}) {
        // Marks the old entry, so that an empty package afterwards proves the entry was replaced
        // and not merely left untouched.
        Type2Control::ObjLoadProfile[0]._package = "stale";
        ASSERT_EQ(fetch(server.url(path), 0), 1) << path;
        const Obj1& entry = Type2Control::ObjLoadProfile[0];
        EXPECT_EQ(entry._package, "") << path << ": a new, empty entry";
        EXPECT_EQ(entry._sprite.look, "") << path;
        EXPECT_FALSE(entry._sprite.downloaded) << path;
    }
}

TEST_F(PromoDownload, AnIndexTheEntriesDoNotHoldStoresNothing) {
    testhttp::LoopbackServer server({{"/icon.png", Route{testhttp::ok(pngBytes())}}});
    size_t before = items();
    // Index 2 is one past the two entries. fetch would not do here: it waits for a new item, and
    // none comes, so it would use up its full 30 seconds.
    panel_->startRoutine(panel_->img(server.url("/icon.png"), 2));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (server.requests().empty() && std::chrono::steady_clock::now() < until) {
        w_.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The request has reached the server by now, but the reply may still be on its way. These
    // frames and the pause give a wrongly added item time to appear before the counts are checked.
    w_.frames(30);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    w_.frames(5);
    EXPECT_EQ(server.requests().size(), 1u) << "the download still happens";
    EXPECT_EQ(items(), before);
    EXPECT_EQ(Type2Control::ObjLoadProfile.size(), 2u);
}

}  // namespace
