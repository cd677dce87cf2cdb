// Pictures made while the game runs (downloaded images), uploaded as textures on the game thread the
// first time they are drawn and again when they change.
#include "platform/core/pictures.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/sdl/sdl_renderer.h"

namespace ef {

bool SdlRenderer::drawRuntimePicture(World& world, const std::string& name, float x, float y, float w, float h,
                                     Color tint) {
    const Pictures& pictures = world.services().pictures();
    const Picture* pic = pictures.find(name);
    if (!pic || pic->width <= 0 || pic->height <= 0) return false;
    RuntimeTexture& t = runtime_[name];
    uint64_t version = pictures.version(name);
    if (!t.texture || t.version != version) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        t.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pic->width,
                                      pic->height);
        t.version = version;
        if (!t.texture) return false;
        SDL_UpdateTexture(t.texture, nullptr, pic->argb.data(), pic->width * 4);
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    }
    auto byte = [](float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5f); };
    SDL_SetTextureColorMod(t.texture, byte(tint.r), byte(tint.g), byte(tint.b));
    SDL_SetTextureAlphaMod(t.texture, byte(tint.a));
    SDL_FRect dst{x, y, w, h};
    SDL_RenderCopyF(sdl_, t.texture, nullptr, &dst);
    return true;
}

}  // namespace ef
