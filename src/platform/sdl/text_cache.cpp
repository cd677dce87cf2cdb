/*
 * Turns strings into white textures through SDL_ttf and keeps them while they are being asked for.
 * get() opens the library on first use, looks a line up by text, size, wrap width and alignment,
 * and renders only on a miss. endFrame() then drops the lines that no get() has touched since the
 * previous sweep, while fonts stay open until the destructor.
 */
#include "platform/sdl/text_cache.h"

#include <cstdio>

#include "platform/sdl/sdl_libraries.h"

namespace ef {

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), path_(std::move(fontPath)) {}

bool TextCache::open() {
    // A failed first attempt is remembered too, so later calls return false without retrying or
    // printing again.
    if (opened_) return ok_;
    opened_ = true;
    std::string missing;
    ttf_ = ttfApi(missing);
    if (!ttf_) {
        std::fprintf(stderr, "emberfrost: text disabled: %s\n", missing.c_str());
        return false;
    }
    if (!ttf_->TTF_WasInit() && ttf_->TTF_Init() != 0) {
        std::fprintf(stderr, "emberfrost: text disabled: %s\n", SDL_GetError());
        return false;
    }
    ok_ = font(24) != nullptr;
    if (!ok_)
        std::fprintf(stderr, "emberfrost: text disabled: cannot open %s: %s\n", path_.c_str(),
                     SDL_GetError());
    return ok_;
}

TextCache::~TextCache() {
    for (auto& [k, e] : lines_) SDL_DestroyTexture(e.tex);
    // fonts_ can hold entries only once ttf_ is set, so this loop does not run on a null ttf_.
    for (auto& [s, f] : fonts_) ttf_->TTF_CloseFont(f);
}

TTF_Font* TextCache::font(int pixelSize) {
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = ttf_->TTF_OpenFont(path_.c_str(), pixelSize);
    if (f) fonts_[pixelSize] = f;
    return f;
}

SDL_Texture* TextCache::get(const std::string& text, int pixelSize, int wrapWidth, int align, int& w,
                            int& h) {
    if (text.empty() || pixelSize <= 0 || !open()) return nullptr;
    auto key = std::make_tuple(text, pixelSize, wrapWidth, align);
    auto it = lines_.find(key);
    if (it != lines_.end()) {
        it->second.used = true;
        w = it->second.w, h = it->second.h;
        return it->second.tex;
    }
    TTF_Font* f = font(pixelSize);
    if (!f) return nullptr;
    // Alignment is state of the font, shared by all lines of this size, so it is set before each
    // render.
    ttf_->TTF_SetFontWrappedAlign(f, align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                               : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                            : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* s = ttf_->TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(wrapWidth > 0 ? wrapWidth : 0));
    if (!s) return nullptr;
    Entry e;
    e.tex = SDL_CreateTextureFromSurface(renderer_, s);
    e.w = s->w, e.h = s->h;
    SDL_FreeSurface(s);
    if (!e.tex) return nullptr;
    lines_[key] = e;
    w = e.w, h = e.h;
    return e.tex;
}

void TextCache::endFrame() {
    for (auto it = lines_.begin(); it != lines_.end();) {
        // A line last used in frame 1 is unmarked by that frame's sweep and destroyed by the next
        // one.
        if (!it->second.used) {
            SDL_DestroyTexture(it->second.tex);
            it = lines_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace ef
