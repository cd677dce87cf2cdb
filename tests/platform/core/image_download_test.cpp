// Picture downloads against a loopback server the test starts: a good picture, a broken one, ones too
// large, a server that never answers, redirects and refused addresses. Every wait is bounded.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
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

// Encodes kPixels into a real PNG by way of a temporary file, which is removed again before the
// bytes are returned.
std::string pngBytes() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    // Copies row by row, 12 bytes for three pixels of 4 bytes each. The surface may pad its rows,
    // so the target steps by pitch and not by 12.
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
    // The length is given because the text holds zero bytes. Without it the string would end at
    // the first one and be empty.
    b += std::string("\0\0\0\x0dIHDR", 8);
    // Writes each size with its highest byte first, as PNG wants it. For 100000, which is
    // 0x000186a0, the bytes are 00 01 86 a0.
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

// A JPEG start, a frame header that declares w x h pixels, and nothing more.
std::string jpegHeader(uint16_t w, uint16_t h) {
    std::string b = "\xff\xd8\xff\xe0";
    b += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
    b += std::string("\xff\xc0\x00\x11\x08", 5);
    b += {static_cast<char>(h >> 8), static_cast<char>(h & 0xff), static_cast<char>(w >> 8), static_cast<char>(w & 0xff)};
    return b + std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
}

// Bytes of a picture padded with zeros after its end (which decoders ignore) to exactly n bytes.
std::string paddedTo(const std::string& picture, size_t n) {
    return picture + std::string(n - picture.size(), '\0');
}

// Serves every route from one loopback server and runs the cases one after another in one world.
// The server is itself a local address, so the table also shows the rule: a caller may start at a
// local address and follow a redirect on the same server, but a redirect to another port, to
// localhost or to a private address is refused.
TEST(ImageDownload, OutcomesAgainstALoopbackServer) {
    const std::string png = pngBytes();
    // About 300 thousand letters that are no picture. The expected reason is the size and not the
    // content, so the cap has to act before the bytes are judged.
    const std::string big(300 * 1024, 'x');
    // This is 65536, the number the expected messages quote. The padded pictures sit exactly on it
    // and one byte above, which fixes that a file of exactly the cap is still accepted.
    const size_t cap = 64 * 1024;
    // Another service on this machine, which a redirect must not reach.
    testhttp::LoopbackServer other({{"/admin", {testhttp::ok(png)}}});
    // Reaches the same service by name, where other.url gives the address, so the refusal cannot
    // rest on comparing the host text with 127.0.0.1.
    std::string otherOnLocalhost = "http://localhost:" + std::to_string(other.port()) + "/admin";
    // The chunked routes matter because a chunked answer does not state its length in advance. The
    // cap must then be kept by counting what arrives, and not only by reading a header.
    testhttp::LoopbackServer server({
        {"/at-cap.png", {testhttp::ok(paddedTo(png, cap))}},
        {"/at-cap-chunked.png", {testhttp::ok(paddedTo(png, cap), "image/png", true)}},
        {"/over-cap.png", {testhttp::ok(paddedTo(png, cap + 1))}},
        {"/over-cap-chunked.png", {testhttp::ok(paddedTo(png, cap + 1), "image/png", true)}},
        {"/big.jpg", {testhttp::ok(paddedTo(jpegHeader(8, 8), cap + 1), "image/jpeg")}},
        {"/huge-picture.jpg", {testhttp::ok(jpegHeader(60000, 60000), "image/jpeg")}},
        {"/picture.gif", {testhttp::ok("GIF89a\x10\x00\x10\x00\x00\x00\x00;", "image/gif")}},
        {"/to-other-service.png", {testhttp::redirect(other.url("/admin"))}},
        {"/to-localhost.png", {testhttp::redirect(otherOnLocalhost)}},
        {"/to-private.png", {testhttp::redirect("http://10.1.2.3/x.png")}},
        {"/to-link-local.png", {testhttp::redirect("http://169.254.169.254/latest/meta-data")}},
        {"/loop.png", {testhttp::redirect("/loop.png")}},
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
    // The last column is only a part of the expected reason, looked up inside the full text. The
    // two huge pictures must name their declared size, which shows they are refused from the
    // header, as no pixel data follows it.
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
        {"file of exactly the cap", server.url("/at-cap.png"), true, ""},
        {"chunked file of exactly the cap", server.url("/at-cap-chunked.png"), true, ""},
        {"file one byte over the cap", server.url("/over-cap.png"), false, "larger than 65536 bytes"},
        {"chunked file one byte over", server.url("/over-cap-chunked.png"), false, "larger than 65536 bytes"},
        {"JPEG file over the cap", server.url("/big.jpg"), false, "larger than 65536 bytes"},
        {"JPEG too large to unpack", server.url("/huge-picture.jpg"), false, "60000 x 60000 pixels"},
        {"GIF picture", server.url("/picture.gif"), false, "only PNG and JPEG"},
        {"redirect to another local service", server.url("/to-other-service.png"), false,
         "redirected to a local address (127.0.0.1)"},
        {"redirect to localhost", server.url("/to-localhost.png"), false, "redirected to a local address"},
        {"redirect to a private address", server.url("/to-private.png"), false, "local address (10.1.2.3)"},
        {"redirect to a link-local address", server.url("/to-link-local.png"), false, "(169.254.169.254)"},
        {"endless redirects", server.url("/loop.png"), false, "more than 5 redirects"},
        {"file address", "file:///etc/passwd", false, "only http and https"},
        {"nobody listening", "http://127.0.0.1:1/x.png", false, ""},
    };
    ef::World world;
    ef::ImageDownloads& downloads = world.services().downloads();
    ef::DownloadLimits limits;
    // Half a second keeps the case of the silent server short, and is well inside the ten seconds
    // waitFor allows.
    limits.timeoutSeconds = 0.5;
    limits.maxBytes = cap;
    downloads.setLimits(limits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = downloads.start(c.url);
        ASSERT_TRUE(waitFor(*d));
        EXPECT_EQ(d->ok(), c.ok) << d->error();
        EXPECT_NE(d->error().find(c.error), std::string::npos) << d->error();
        // The test looks right after finished() turns true, with nothing run in between. The
        // stored picture, or the log line for a failure, therefore has to be in place by then.
        const ef::Picture* stored = world.services().pictures().find(d->pictureName());
        if (c.ok) {
            ASSERT_NE(stored, nullptr);
            ASSERT_EQ(stored->width, 3);
            ASSERT_EQ(stored->height, 2);
            // Compares the pixels exactly, including the half-transparent grey, so decoding must
            // keep the colour values as they were and not multiply them by alpha.
            EXPECT_EQ(stored->argb, std::vector<uint32_t>(kPixels, kPixels + 6));
        } else {
            // A failed download must leave no picture under its name, and must leave one log line
            // with the address it was started with and the same reason error() gives.
            EXPECT_EQ(stored, nullptr);
            EXPECT_TRUE(world.log().contains("image download '" + c.url + "': " + d->error()));
        }
    }
    // The file address and the refused redirect never reached the server as files.
    for (const std::string& p : server.requests()) EXPECT_NE(p, "/etc/passwd");
    // Nor did a redirect reach the other service.
    EXPECT_TRUE(other.requests().empty());
}

TEST(ImageDownload, LocalAddressesByKind) {
    struct Case {
        const char* address;
        bool local;
    };
    const Case cases[] = {
        {"127.0.0.1", true},     {"127.255.0.9", true},      {"0.0.0.0", true},       {"10.1.2.3", true},
        {"172.16.0.1", true},    {"172.31.255.255", true},   {"172.32.0.1", false},   {"192.168.1.1", true},
        {"169.254.169.254", true}, {"100.64.0.1", true},     {"100.128.0.1", false},  {"8.8.8.8", false},
        {"192.169.0.1", false},  {"::1", true},              {"::", true},            {"fe80::1", true},
        {"fd00::5", true},       {"::ffff:127.0.0.1", true}, {"::ffff:8.8.8.8", false}, {"2001:db8::1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Both structures live outside the branches because the pointer below refers to one of
        // them until the check at the end.
        sockaddr_in v4{};
        sockaddr_in6 v6{};
        const sockaddr* a = nullptr;
        // inet_pton returns 1 only for text it can read in that family, so IPv4 is tried first and
        // the rest must be IPv6. It fills in the address alone; the family has to be set by hand,
        // as it tells the reader of the generic pointer which structure it has.
        if (inet_pton(AF_INET, c.address, &v4.sin_addr) == 1) {
            v4.sin_family = AF_INET;
            a = reinterpret_cast<const sockaddr*>(&v4);
        } else {
            ASSERT_EQ(inet_pton(AF_INET6, c.address, &v6.sin6_addr), 1);
            v6.sin6_family = AF_INET6;
            a = reinterpret_cast<const sockaddr*>(&v6);
        }
        EXPECT_EQ(ef::isLocalAddress(a), c.local);
    }
}

// A redirect to a name (not an address) that resolves to this machine: caught on the address the
// connection would go to. The machine's own name resolves locally on most systems.
TEST(ImageDownload, ARedirectToANameThatResolvesLocallyIsRefused) {
    char name[256] = "";
    // One byte less than the buffer is offered, and the buffer starts out zeroed, so the name
    // always ends in a zero even if it is cut.
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    addrinfo* found = nullptr;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) GTEST_SKIP() << name << " does not resolve";
    // Only the first address found is looked at, and it must be read before the list is freed on
    // the next line. If it is an outside address the test is skipped, because the redirect would
    // then not lead back to this machine.
    bool local = ef::isLocalAddress(found->ai_addr);
    ::freeaddrinfo(found);
    if (!local) GTEST_SKIP() << name << " resolves to an outside address here";
    testhttp::LoopbackServer other({{"/admin", {testhttp::ok(pngBytes())}}});
    testhttp::LoopbackServer server(
        {{"/to-name.png", {testhttp::redirect("http://" + std::string(name) + ":" + std::to_string(other.port()) + "/admin")}}});
    ef::World world;
    auto d = world.services().downloads().start(server.url("/to-name.png"));
    ASSERT_TRUE(waitFor(*d));
    EXPECT_FALSE(d->ok());
    // The opening bracket is part of the search because the address follows it. The message must
    // name what the host name resolved to, which proves the name was looked up before it was
    // refused.
    EXPECT_NE(d->error().find("redirected to a local address ("), std::string::npos) << d->error();
    EXPECT_TRUE(other.requests().empty());
}

// 122 bytes of SVG that would unpack to ten billion pixels: refused from its first bytes, without
// a decoder ever seeing it (decoding it took gigabytes and half a minute).
TEST(ImageDownload, APictureBombIsRefusedBeforeDecoding) {
    std::string bomb =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\">"
        "<rect width=\"100%\" height=\"100%\"/></svg>";
    // Pads the text with spaces to the stated length. They come after the closing tag and leave
    // the drawing unchanged.
    bomb.resize(122, ' ');
    testhttp::LoopbackServer server({{"/bomb.png", {testhttp::ok(bomb)}}});
    ef::World world;
    auto before = std::chrono::steady_clock::now();
    auto d = world.services().downloads().start(server.url("/bomb.png"));
    ASSERT_TRUE(waitFor(*d));
    // The time limit would catch a decoder that was started after all, even if it failed in the
    // end with the same message.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    EXPECT_FALSE(d->ok());
    EXPECT_EQ(d->error(), "not a picture: only PNG and JPEG pictures are accepted");
}

// A decoder that holds the worker until the test lets it go.
std::atomic<bool> gDecoderEntered{false}, gDecoderRelease{false};
// Runs on the download's worker thread. It reports its start through gDecoderEntered, then waits
// for gDecoderRelease, but for no more than 2000 steps of 5 milliseconds, ten seconds, so a failed
// test cannot hold the thread forever. It always fails, with a reason the test can recognise.
bool slowDecode(const std::string&, ef::Picture&, std::string& error) {
    gDecoderEntered = true;
    for (int i = 0; i < 2000 && !gDecoderRelease; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    error = "stopped";
    return false;
}

// A running decode cannot be interrupted, so closing the world has to leave its worker behind and
// not wait for it. This differs from a hanging transfer, which is cancelled and waited for.
TEST(ImageDownload, ClosingTheGameDoesNotWaitForADecode) {
    testhttp::LoopbackServer server({{"/good.png", {testhttp::ok(pngBytes())}}});
    const ef::ImageDecoder real = ef::imageDecoder();
    ef::ImageDecoder slow = real;
    // Only the decode step is replaced and the rest of the decoder stays real. It is installed
    // before the world exists, so the worker is sure to pick it up.
    slow.decode = &slowDecode;
    ef::setImageDecoder(slow);
    std::shared_ptr<ef::ImageDownload> d;
    std::chrono::steady_clock::duration closing{};
    {
        // The optional lets the test destroy the world at a chosen point and time just that. The
        // download is held outside the block so that it can be examined afterwards.
        std::optional<ef::World> world(std::in_place);
        d = world->services().downloads().start(server.url("/good.png"));
        // The world must be closed while the decode is running, so the test first waits, for up to
        // five seconds, until the worker has entered it.
        for (int i = 0; i < 1000 && !gDecoderEntered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(gDecoderEntered);
        auto before = std::chrono::steady_clock::now();
        world.reset();
        closing = std::chrono::steady_clock::now() - before;
    }
    // The decode holds its worker for ten seconds; closing took a fraction of that.
    EXPECT_LT(closing, std::chrono::seconds(5));
    // The worker is still inside slowDecode, so the download outlives its world unfinished. It
    // ends only after the release below.
    EXPECT_FALSE(d->finished());
    gDecoderRelease = true;
    // The worker left behind still ends well and writes only into its own download.
    ASSERT_TRUE(waitFor(*d));
    EXPECT_EQ(d->error(), "not a picture: stopped");
    // The real decoder goes back only after the worker has ended, so the tests that follow decode
    // pictures again.
    ef::setImageDecoder(real);
}

TEST(ImageDownload, SeveralAtOnceEachGetTheirOwnPicture) {
    const std::string png = pngBytes();
    testhttp::LoopbackServer server({{"/a.png", {testhttp::ok(png)}}, {"/b.png", {testhttp::ok(png)}}});
    ef::World world;
    auto a = world.services().downloads().start(server.url("/a.png"));
    // Started before the first is waited for, so both can be under way together. Their names must
    // differ, or the second picture would take the place of the first in the store.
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
        // With a minute allowed, the time limit cannot be what ends this download within the
        // twenty seconds checked below. Only closing the world can.
        limits.timeoutSeconds = 60;
        world.services().downloads().setLimits(limits);
        d = world.services().downloads().start(server.url("/silent.png"));
        // Gives the worker a moment to get going, so that the world closes on a download in
        // progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(d->finished());
    }
    // The world waited for its worker, which gave up at once instead of after the minute.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
    // Checked without waitFor, because closing the world must already have ended the download. The
    // reason has to be the cancel and not a timeout.
    EXPECT_TRUE(d->finished());
    EXPECT_FALSE(d->ok());
    EXPECT_EQ(d->error(), "cancelled");
}

}  // namespace
