#pragma once
// Text drawn with DejaVu Sans: fonts opened once per pixel size, rendered lines kept as textures
// while they are in use.

#include <map>
#include <string>
#include <tuple>

#include <SDL.h>
#include <SDL_ttf.h>

namespace ef {

struct TtfApi;

class TextCache {
  public:
    TextCache(SDL_Renderer* renderer, std::string fontPath);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// Opens the font library and the font, on the first call (the first text drawn); false when
    /// either is missing (text is then not drawn, said once on stderr).
    bool open();
    bool ok() { return open(); }
    /// A texture of `text` at `pixelSize`, wrapped at `wrapWidth` pixels (0: no wrap), aligned
    /// 0 left / 1 centre / 2 right, white (tint it with colour mod). Owned by the cache.
    SDL_Texture* get(const std::string& text, int pixelSize, int wrapWidth, int align, int& w, int& h);
    /// Frees textures not used since the last call (call once per frame).
    void endFrame();

  private:
    TTF_Font* font(int pixelSize);
    struct Entry {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        bool used = true;
    };
    SDL_Renderer* renderer_;
    std::string path_;
    const TtfApi* ttf_ = nullptr;
    bool opened_ = false;
    bool ok_ = false;
    std::map<int, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, int, int>, Entry> lines_;
};

}  // namespace ef
