#pragma once
// SDL's companion libraries, each opened when first needed: the font library when a window first
// draws text, the picture library when a picture is decoded or written. A headless run opens none of
// them. (Sound needs none: the game mixes its own voices on an SDL audio device.)

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/core/shared_library.h"

namespace ef {

#define EF_TTF_FUNCTIONS(X)       \
    X(TTF_WasInit)                \
    X(TTF_Init)                   \
    X(TTF_OpenFont)               \
    X(TTF_CloseFont)              \
    X(TTF_SetFontWrappedAlign)    \
    X(TTF_RenderUTF8_Blended_Wrapped)

#define EF_IMAGE_FUNCTIONS(X) \
    X(IMG_Init)               \
    X(IMG_Load_RW)            \
    X(IMG_LoadTyped_RW)       \
    X(IMG_SavePNG)            \
    X(IMG_Quit)

struct TtfApi {
    EF_TTF_FUNCTIONS(EF_API_POINTER)
};
struct ImageApi {
    EF_IMAGE_FUNCTIONS(EF_API_POINTER)
};

/// Each library's functions, opened on the first call (thread-safe); nullptr when it is not
/// installed, with `error` naming the library. (The libraries' own error texts are SDL_GetError's.)
const TtfApi* ttfApi(std::string& error);
const ImageApi* imageApi(std::string& error);
/// Whether imageApi() has opened the picture library (so there is something to shut down).
bool imageApiOpened();

}  // namespace ef
