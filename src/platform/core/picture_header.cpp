/*
 * Reads a picture's format and pixel size straight from its leading bytes. The signature picks the
 * PNG or JPEG reader, which fills the result or sets an error text, and a size that is not
 * positive is refused last, whichever reader produced it. Bounds are checked in the readers, since
 * the byte helpers index without checking.
 */
#include "platform/core/picture_header.h"

#include <algorithm>
#include <cstddef>

namespace ef {

namespace {

// The unsigned cast keeps bytes from 0x80 up from turning negative where char is signed.
unsigned byteAt(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b[at]);
}

long be16(const std::string& b, size_t at) {
    return static_cast<long>(byteAt(b, at) << 8 | byteAt(b, at + 1));
}

// Where long has 32 bits, values from 0x80000000 up come out negative, and the final size check
// refuses them.
long be32(const std::string& b, size_t at) {
    long v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<long>(byteAt(b, at + i));
    return v;
}

bool startsWith(const std::string& b, const char* magic, size_t n) {
    return b.size() >= n && std::equal(magic, magic + n, b.data());
}

// PNG: the signature, then the IHDR chunk first of all, holding width and height.
bool readPng(const std::string& b, PictureHeader& out, std::string& error) {
    // 24 bytes cover the 8-byte signature, chunk length, the type at 12, width at 16 and height at
    // 20.
    if (b.size() < 24 || b.compare(12, 4, "IHDR") != 0) {
        error = "PNG file without its header";
        return false;
    }
    out.kind = PictureKind::Png;
    out.width = be32(b, 16);
    out.height = be32(b, 20);
    return true;
}

// JPEG: segments after the start marker until a start-of-frame segment, which holds the size.
bool readJpeg(const std::string& b, PictureHeader& out, std::string& error) {
    size_t at = 2;
    while (at + 1 < b.size()) {
        if (byteAt(b, at) != 0xff) {
            error = "JPEG file with a broken segment";
            return false;
        }
        unsigned marker = byteAt(b, at + 1);
        if (marker == 0xff) {  // fill byte before a marker
            ++at;
            continue;
        }
        at += 2;
        // Markers without a length: restart markers, TEM.
        if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) continue;
        if (marker == 0xd9 || marker == 0xda) break;  // end of image, start of scan: no size came first
        if (at + 2 > b.size()) break;
        long length = be16(b, at);
        if (length < 2) {
            error = "JPEG file with a broken segment";
            return false;
        }
        // The three codes left out lie in the same range but mark tables or a reserved segment,
        // not a frame.
        bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // Seven bytes hold the length (2), sample precision (1), height (2) and width (2),
            // height first.
            if (length < 7 || at + 7 > b.size()) break;
            out.kind = PictureKind::Jpeg;
            out.height = be16(b, at + 3);
            out.width = be16(b, at + 5);
            return true;
        }
        // The length counts its own two bytes, so with at = 4 and length 16 the next marker is
        // expected at 20. The minimum of 2 checked above keeps the loop moving forward.
        at += static_cast<size_t>(length);
    }
    error = "JPEG file without its size before the picture data";
    return false;
}

}  // namespace

bool readPictureHeader(const std::string& bytes, PictureHeader& out, std::string& error) {
    bool read = false;
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8))
        read = readPng(bytes, out, error);
    else if (startsWith(bytes, "\xff\xd8\xff", 3))
        read = readJpeg(bytes, out, error);
    else
        error = "only PNG and JPEG pictures are accepted";
    // The output already holds the refused size here, so callers must go by the return value.
    if (read && (out.width <= 0 || out.height <= 0)) {
        error = "picture header states a size of " + std::to_string(out.width) + " x " +
                std::to_string(out.height) + " pixels";
        return false;
    }
    return read;
}

}  // namespace ef
