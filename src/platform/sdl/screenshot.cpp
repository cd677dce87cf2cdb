/*
 * Draws a world into memory with SDL's software renderer and saves the pixels as a PNG. The
 * screenshot call chains the two steps, returns the first error text it meets and frees the
 * surface whether or not saving worked.
 */
#include "platform/sdl/screenshot.h"

#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/sdl_renderer.h"

namespace ef {

SDL_Surface* renderToSurface(World& world, int width, int height, std::string& error) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = std::string("cannot make a surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        error = std::string("cannot make a software renderer: ") + SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    {
        // Scoped so that this wrapper is gone before the SDL renderer it draws through is
        // destroyed.
        SdlRenderer renderer(sdl);
        renderer.draw(world);
        // SDL may queue draw calls; presenting flushes them into the surface.
        SDL_RenderPresent(sdl);
    }
    // The surface outlives its renderer and passes to the caller.
    SDL_DestroyRenderer(sdl);
    return surface;
}

std::string savePng(SDL_Surface* surface, const std::string& path) {
    std::string missing;
    const ImageApi* img = imageApi(missing);
    if (!img) return "cannot write " + path + ": " + missing;
    if (img->IMG_SavePNG(surface, path.c_str()) != 0) return "cannot write " + path + ": " + SDL_GetError();
    return {};
}

std::string renderScreenshot(World& world, const std::string& path) {
    std::string error;
    SDL_Surface* s = renderToSurface(world, 1280, 720, error);
    if (!s) return error;
    error = savePng(s, path);
    SDL_FreeSurface(s);
    return error;
}

}  // namespace ef
