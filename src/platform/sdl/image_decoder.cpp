// The picture decoder of downloaded images: SDL_image, on the download workers. It makes surfaces
// only (no window, no renderer), which SDL allows on any thread.
#include <SDL.h>

#include <cstring>

#include "platform/core/image_download.h"
#include "platform/core/picture_header.h"
#include "platform/sdl/sdl_libraries.h"

namespace ef {

namespace {

void prepare() {
    // Opens the picture library and its format libraries once, here on the game thread, rather than
    // racing on the workers.
    std::string missing;
    if (const ImageApi* img = imageApi(missing)) img->IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

bool decode(const std::string& bytes, Picture& out, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return false;
    }
    // Only the two formats whose size the download read from the header; SDL_image would otherwise
    // guess among every format it knows (SVG, GIF, BMP... decoded before any size check).
    PictureHeader header;
    if (!readPictureHeader(bytes, header, error)) return false;
    const ImageApi* img = imageApi(error);
    if (!img) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? img->IMG_LoadTyped_RW(rw, 1, header.kind == PictureKind::Png ? "PNG" : "JPG") : nullptr;
    if (!loaded) {
        error = SDL_GetError();
        return false;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        error = SDL_GetError();
        return false;
    }
    out.width = argb->w;
    out.height = argb->h;
    out.argb.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(out.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(argb->w),
                    static_cast<const char*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch,
                    static_cast<size_t>(argb->w) * 4);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}

// A failed decode leaves SDL's error text in storage of the worker thread, which SDL frees only here.
void workerDone() {
    SDL_TLSCleanup();
}

[[maybe_unused]] const bool kInstalled = setImageDecoder({&prepare, &decode, &workerDone});

}  // namespace

}  // namespace ef
