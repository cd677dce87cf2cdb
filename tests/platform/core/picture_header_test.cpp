// The kind and size of a picture read from its first bytes, for the formats downloads accept.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/picture_header.h"

namespace {

using ef::PictureKind;

// Highest byte first, as PNG stores its numbers: 640 is 0x280 and becomes 00 00 02 80.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string png(uint32_t w, uint32_t h) {
    // The explicit 16 keeps the zero bytes, at which a plain C string would end. Width then starts
    // at byte 16 and height at byte 20; with the five zeros they make up the 13 (0x0d) bytes the
    // chunk announces.
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(w) + be32(h) + std::string(5, '\0');
}

// JPEG start, then `before` (segments ahead of the frame), then a baseline frame of w x h.
std::string jpeg(uint16_t w, uint16_t h, const std::string& before = "") {
    // The segment length 0x0b counts itself: 2 for the length, 1 for the sample depth, 4 for the
    // size and 4 for the single colour component.
    std::string frame("\xff\xc0\x00\x0b\x08", 5);
    // A JPEG frame stores height before width, the reverse of PNG.
    frame += {static_cast<char>(h >> 8), static_cast<char>(h), static_cast<char>(w >> 8), static_cast<char>(w)};
    frame += std::string("\x01\x01\x11\x00", 4);
    return std::string("\xff\xd8", 2) + before + frame;
}

// Its length of 6 covers the two length bytes and "JFIF", so a reader that skips by length lands
// right on the next marker.
const std::string kApp0("\xff\xe0\x00\x06JFIF", 8);

TEST(PictureHeader, KindAndSizeBeforeDecoding) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        PictureKind kind;
        long w, h;
        const char* error;
    };
    // The cuts are chosen by offset: 20 bytes of PNG hold the width but not the height, and 7
    // bytes of JPEG end just before the height. Setting byte 3 to c2 swaps the baseline frame
    // marker for the progressive one. A segment length of 2 is an empty segment, so "xy" stands
    // where a marker must be, while a length of 0 is less than the length field itself.
    const Case cases[] = {
        {"PNG", png(640, 480), true, PictureKind::Png, 640, 480, ""},
        {"PNG of huge size", png(100000, 3), true, PictureKind::Png, 100000, 3, ""},
        {"JPEG, frame first", jpeg(320, 200), true, PictureKind::Jpeg, 320, 200, ""},
        {"JPEG after an application segment and fill bytes", jpeg(65535, 7, kApp0 + "\xff\xff"), true,
         PictureKind::Jpeg, 65535, 7, ""},
        {"progressive JPEG", [] { std::string b = jpeg(9, 8); b[3] = '\xc2'; return b; }(), true,
         PictureKind::Jpeg, 9, 8, ""},
        {"PNG cut in its header", png(640, 480).substr(0, 20), false, {}, 0, 0, "PNG file without its header"},
        {"PNG of zero width", png(0, 480), false, {}, 0, 0, "size of 0 x 480"},
        {"JPEG whose picture data comes before a frame", std::string("\xff\xd8\xff\xda\x00\x02", 6), false, {}, 0, 0,
         "without its size"},
        {"JPEG cut in a segment", jpeg(320, 200).substr(0, 7), false, {}, 0, 0, "without its size"},
        {"JPEG with garbage between segments", std::string("\xff\xd8\xff\xe0\x00\x02xy", 8), false, {}, 0, 0,
         "broken segment"},
        {"JPEG with a zero-length segment", std::string("\xff\xd8\xff\xe0\x00\x00", 6), false, {}, 0, 0,
         "broken segment"},
        {"GIF", "GIF89a\x10\x00\x10\x00", false, {}, 0, 0, "only PNG and JPEG"},
        {"BMP", "BM\x36\x00\x00\x00", false, {}, 0, 0, "only PNG and JPEG"},
        {"SVG", "<svg width=\"99999\" height=\"99999\"/>", false, {}, 0, 0, "only PNG and JPEG"},
        {"empty", "", false, {}, 0, 0, "only PNG and JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ef::PictureHeader h;
        std::string error;
        ASSERT_EQ(ef::readPictureHeader(c.bytes, h, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(h.kind, c.kind);
            EXPECT_EQ(h.width, c.w);
            EXPECT_EQ(h.height, c.h);
        } else {
            // Only a fragment is compared, so the rest of the message may change without breaking
            // the case.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

}  // namespace
