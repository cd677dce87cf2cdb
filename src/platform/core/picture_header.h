#pragma once
// The kind and size of a downloaded picture, read from its first bytes before anything decodes it.
// Only PNG and JPEG are accepted: their headers state the size plainly, so a small file that would
// unpack to a huge picture is refused without decoding a pixel. Linear in the bytes, never throws.

#include <string>

namespace ef {

enum class PictureKind { Png, Jpeg };

struct PictureHeader {
    PictureKind kind = PictureKind::Png;
    long width = 0;   ///< pixels, as the header states
    long height = 0;  ///< pixels, as the header states
};

/// Reads the kind and size of a PNG or JPEG file; false and a reason for anything else (another
/// format, a cut or malformed header, a zero size).
bool readPictureHeader(const std::string& bytes, PictureHeader& out, std::string& error);

}  // namespace ef
