/*
 * Loads the font and picture libraries through function-local statics, so each is opened once, on
 * first use, and later calls share that attempt's result; an atomic flag records imageApi() calls.
 */
#include "platform/sdl/sdl_libraries.h"

#include <atomic>

namespace ef {

namespace {

std::atomic<bool> imageOpened{false};

}  // namespace

const TtfApi* ttfApi(std::string& error) {
    static const LoadedApi<TtfApi> loaded = EF_LOAD_API(TtfApi, "libSDL2_ttf-2.0.so.0", EF_TTF_FUNCTIONS);
    return loaded.get(error);
}

const ImageApi* imageApi(std::string& error) {
    static const LoadedApi<ImageApi> loaded = EF_LOAD_API(ImageApi, "libSDL2_image-2.0.so.0", EF_IMAGE_FUNCTIONS);
    imageOpened.store(true);
    return loaded.get(error);
}

bool imageApiOpened() {
    return imageOpened.load();
}

}  // namespace ef
