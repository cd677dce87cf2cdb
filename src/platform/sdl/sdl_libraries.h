#pragma once
// SDL's companion libraries, each opened when first needed: the mixer when a window opens its sound,
// the font library when a window first draws text, the picture library when a picture is decoded or
// written. A headless run opens none of them.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/core/shared_library.h"

namespace ef {

#define EF_MIXER_FUNCTIONS(X) \
    X(Mix_OpenAudio)          \
    X(Mix_QuerySpec)          \
    X(Mix_AllocateChannels)   \
    X(Mix_QuickLoad_RAW)      \
    X(Mix_FreeChunk)          \
    X(Mix_PlayChannel)        \
    X(Mix_HaltChannel)        \
    X(Mix_Playing)            \
    X(Mix_Volume)             \
    X(Mix_CloseAudio)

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

struct MixerApi {
    EF_MIXER_FUNCTIONS(EF_API_POINTER)
};
struct TtfApi {
    EF_TTF_FUNCTIONS(EF_API_POINTER)
};
struct ImageApi {
    EF_IMAGE_FUNCTIONS(EF_API_POINTER)
};

/// Each library's functions, opened on the first call (thread-safe); nullptr when it is not
/// installed, with `error` naming the library. (The libraries' own error texts are SDL_GetError's.)
const MixerApi* mixerApi(std::string& error);
const TtfApi* ttfApi(std::string& error);
const ImageApi* imageApi(std::string& error);
/// Whether imageApi() has opened the picture library (so there is something to shut down).
bool imageApiOpened();

}  // namespace ef
