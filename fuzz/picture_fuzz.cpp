// The picture path of downloads on any bytes: the header reader, then, for a picture of accepted
// size, the decoder. Nothing may crash, leak or hang, and a decoded picture has exactly the size
// its header stated (the size checks rely on it).
#include <cstdlib>
#include <string>

#include "platform/core/image_download.h"
#include "platform/core/picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ef::ImageDecoder decoder = [] {
        ef::ImageDecoder d = ef::imageDecoder();
        if (!d.decode) std::abort();
        if (d.prepare) d.prepare();
        return d;
    }();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ef::PictureHeader header;
    std::string error;
    if (!ef::readPictureHeader(bytes, header, error)) return 0;
    const ef::DownloadLimits limits;
    if (header.width > limits.maxSide || header.height > limits.maxSide) return 0;
    ef::Picture picture;
    bool decoded = decoder.decode(bytes, picture, error);
    if (decoder.workerDone) decoder.workerDone();
    if (decoded && (picture.width != header.width || picture.height != header.height)) std::abort();
    return 0;
}
