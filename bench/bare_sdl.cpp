// A bare SDL2 program, linked with SDL2 alone: what any SDL2 game pays, the other side of
// startup_bench and render_bench.
//
//   bare_sdl --quit           starts SDL and quits (the cost of loading SDL2 and starting it)
//   bare_sdl --window FRAMES  opens a 1280 x 720 window and draws FRAMES frames of 500 filled
//                             rectangles and 50 textured quads (a 64-pixel picture drawn at 72 pixels,
//                             linearly filtered as the game's pictures are), then prints one line:
//                             "<first present, CLOCK_MONOTONIC s> <VmHWM kB> <CPU s/frame> <wall s/frame>"
//                             (the per-frame times over the frames after the first 60).
// SDL_RENDER_DRIVER=software picks SDL's software renderer, as for the game.
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fresh_process.h"

namespace {

constexpr int kW = 1280, kH = 720, kWarmFrames = 60;

using bench::clockSeconds;
using bench::peakKb;

int window(int frames) {
    // The game's filtering: pictures drawn larger or smaller are linearly filtered.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError()), 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) return std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError()), 1;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    // As the game does on the offscreen driver: finish each frame, or the driver queues them all.
    void (*finish)() = nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") == 0 && std::strncmp(info.name, "opengl", 6) == 0)
        finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));

    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 64, 64);
    std::vector<Uint32> px(64 * 64);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xff000000u | static_cast<Uint32>(i * 2654435761u >> 8);
    SDL_UpdateTexture(tex, nullptr, px.data(), 64 * 4);

    double first = 0, cpu0 = 0, wall0 = 0;
    for (int f = 0; f < frames; ++f) {
        if (f == kWarmFrames) {
            cpu0 = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
            wall0 = clockSeconds(CLOCK_MONOTONIC);
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(r, 20, 20, 30, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < 500; ++i) {
            SDL_SetRenderDrawColor(r, static_cast<Uint8>(i * 7), static_cast<Uint8>(i * 13),
                                   static_cast<Uint8>(i * 3), 255);
            SDL_Rect rect{(i * 37 + f) % kW, (i * 53) % kH, 40, 30};
            SDL_RenderFillRect(r, &rect);
        }
        for (int i = 0; i < 50; ++i) {
            SDL_Rect dst{(i * 97 + f) % kW, (i * 71) % kH, 72, 72};
            SDL_RenderCopy(r, tex, nullptr, &dst);
        }
        SDL_RenderPresent(r);
        if (finish) finish();
        if (f == 0) first = clockSeconds(CLOCK_MONOTONIC);
    }
    int measured = frames - kWarmFrames;
    double cpu = measured > 0 ? (clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / measured : 0;
    double wall = measured > 0 ? (clockSeconds(CLOCK_MONOTONIC) - wall0) / measured : 0;
    std::printf("%.6f %ld %.9f %.9f\n", first, peakKb(), cpu, wall);
    std::fflush(stdout);
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--quit") == 0) {
        if (SDL_Init(0) != 0) return 1;
        SDL_Quit();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--window") == 0) return window(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: bare_sdl --quit | --window FRAMES\n");
    return 2;
}
