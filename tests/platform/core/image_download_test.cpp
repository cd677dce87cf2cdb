// Picture downloads against a loopback server the test starts: a good picture, a broken one, ones too
// large, a server that never answers, redirects and refused addresses. Every wait is bounded.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/image_download.h"
#include "platform/core/log.h"
#include "platform/core/loopback_http.h"
#include "platform/core/pictures.h"
#include "platform/core/services.h"
#include "platform/core/world.h"

namespace {

using testhttp::Route;

// A 3 x 2 PNG: red, green, blue on the top row, then white, black and half-transparent grey.
const uint32_t kPixels[6] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff, 0xff000000, 0x80808080};

std::string pngBytes() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<char*>(s->pixels) + y * s->pitch, kPixels + y * 3, 12);
    std::filesystem::path file = std::filesystem::temp_directory_path() / "ef_download_test.png";
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    std::stringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    std::filesystem::remove(file);
    return bytes.str();
}

// A PNG signature and header that declare a picture of w x h pixels, and nothing more.
std::string pngHeader(uint32_t w, uint32_t h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    b += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) b += static_cast<char>((v >> (i * 8)) & 0xff);
    return b + std::string(16, '\0');
}

// Waits up to `seconds` for the download to end.
bool waitFor(ef::ImageDownload& d, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!d.finished()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(ImageDownload, OutcomesAgainstALoopbackServer) {
    const std::string png = pngBytes();
    const std::string big(300 * 1024, 'x');
    testhttp::LoopbackServer server({
        {"/good.png", {testhttp::ok(png)}},
        {"/chunked.png", {testhttp::ok(png, "image/png", true)}},
        {"/broken.png", {testhttp::ok("this is not a picture at all")}},
        {"/big.png", {testhttp::ok(big)}},
        {"/big-chunked.png", {testhttp::ok(big, "image/png", true)}},
        {"/huge-picture.png", {testhttp::ok(pngHeader(100000, 100000))}},
        {"/silent.png", {"", true}},
        {"/missing.png", {testhttp::status(404, "Not Found")}},
        {"/to-good.png", {testhttp::redirect("/good.png")}},
        {"/to-file.png", {testhttp::redirect("file:///etc/passwd")}},
    });
    struct Case {
        const char* what;
        std::string url;
        bool ok;
        const char* error;  // part of the reason
    };
    const Case cases[] = {
        {"good picture", server.url("/good.png"), true, ""},
        {"good picture, chunked", server.url("/chunked.png"), true, ""},
        {"redirect to http", server.url("/to-good.png"), true, ""},
        {"broken picture", server.url("/broken.png"), false, "not a picture"},
        {"file over the cap", server.url("/big.png"), false, "larger than 65536 bytes"},
        {"chunked file over the cap", server.url("/big-chunked.png"), false, "larger than 65536 bytes"},
        {"picture too large to unpack", server.url("/huge-picture.png"), false, "100000 x 100000 pixels"},
        {"server never answers", server.url("/silent.png"), false, "timed out"},
        {"not found", server.url("/missing.png"), false, "404"},
        {"redirect to a file", server.url("/to-file.png"), false, "not http or https"},
        {"file address", "file:///etc/passwd", false, "only http and https"},
        {"nobody listening", "http://127.0.0.1:1/x.png", false, ""},
    };
    ef::World world;
    ef::ImageDownloads& downloads = world.services().downloads();
    ef::DownloadLimits limits;
    limits.timeoutSeconds = 0.5;
    limits.maxBytes = 64 * 1024;
    downloads.setLimits(limits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = downloads.start(c.url);
        ASSERT_TRUE(waitFor(*d));
        EXPECT_EQ(d->ok(), c.ok) << d->error();
        EXPECT_NE(d->error().find(c.error), std::string::npos) << d->error();
        const ef::Picture* stored = world.services().pictures().find(d->pictureName());
        if (c.ok) {
            ASSERT_NE(stored, nullptr);
            ASSERT_EQ(stored->width, 3);
            ASSERT_EQ(stored->height, 2);
            EXPECT_EQ(stored->argb, std::vector<uint32_t>(kPixels, kPixels + 6));
        } else {
            EXPECT_EQ(stored, nullptr);
            EXPECT_TRUE(world.log().contains("image download '" + c.url + "': " + d->error()));
        }
    }
    // The file address and the refused redirect never reached the server as files.
    for (const std::string& p : server.requests()) EXPECT_NE(p, "/etc/passwd");
}

TEST(ImageDownload, SeveralAtOnceEachGetTheirOwnPicture) {
    const std::string png = pngBytes();
    testhttp::LoopbackServer server({{"/a.png", {testhttp::ok(png)}}, {"/b.png", {testhttp::ok(png)}}});
    ef::World world;
    auto a = world.services().downloads().start(server.url("/a.png"));
    auto b = world.services().downloads().start(server.url("/b.png"));
    ASSERT_TRUE(waitFor(*a));
    ASSERT_TRUE(waitFor(*b));
    EXPECT_TRUE(a->ok() && b->ok());
    EXPECT_NE(a->pictureName(), b->pictureName());
    EXPECT_NE(world.services().pictures().find(a->pictureName()), nullptr);
    EXPECT_NE(world.services().pictures().find(b->pictureName()), nullptr);
}

TEST(ImageDownload, ClosingTheGameStopsADownloadThatHangs) {
    testhttp::LoopbackServer server({{"/silent.png", {"", true}}});
    std::shared_ptr<ef::ImageDownload> d;
    auto before = std::chrono::steady_clock::now();
    {
        ef::World world;
        ef::DownloadLimits limits;
        limits.timeoutSeconds = 60;
        world.services().downloads().setLimits(limits);
        d = world.services().downloads().start(server.url("/silent.png"));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(d->finished());
    }
    // The world waited for its worker, which gave up at once instead of after the minute.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
    EXPECT_TRUE(d->finished());
    EXPECT_FALSE(d->ok());
    EXPECT_EQ(d->error(), "cancelled");
}

}  // namespace
