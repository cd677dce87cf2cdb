#pragma once
// The painted looks uploaded as SDL textures, found by name. An unknown name gets a magenta
// placeholder and one log line.

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "platform/sdl/looks.h"

namespace ef {

class Log;

struct LookTextures {
    LookFit fit = LookFit::Stretch;
    std::vector<SDL_Texture*> frames;
    std::vector<SDL_Texture*> top;
    int width = 0, height = 0;        // frame size in texels
    int topWidth = 0, topHeight = 0;  // surface strip size in texels
    float fps = 0;
    bool loop = true;
    int slice = 0;
    bool additive = false;
    /// The frame shown `seconds` after the look started.
    SDL_Texture* frameAt(double seconds) const;
    /// The frame at a fraction 0..1 of the whole sequence (animation states spread it over their length).
    SDL_Texture* frameAtFraction(double fraction) const;
};

class LookLibrary {
  public:
    /// Paints every look and uploads it to `renderer`'s textures.
    explicit LookLibrary(SDL_Renderer* renderer);
    ~LookLibrary();
    LookLibrary(const LookLibrary&) = delete;
    LookLibrary& operator=(const LookLibrary&) = delete;

    bool has(const std::string& name) const { return looks_.count(name) > 0; }
    /// The look by name; the placeholder (logged once per name) when there is none.
    const LookTextures& get(const std::string& name, Log* log = nullptr);
    size_t size() const { return looks_.size(); }

  private:
    LookTextures upload(const LookSpec& spec);
    SDL_Texture* texture(const paint::Image& img);

    SDL_Renderer* renderer_;
    std::vector<SDL_Texture*> owned_;
    std::unordered_map<std::string, LookTextures> looks_;
    LookTextures placeholder_;
    std::set<std::string> warned_;
};

}  // namespace ef
