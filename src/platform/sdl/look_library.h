#pragma once
// The painted looks uploaded as SDL textures, found by name. An unknown name gets a magenta
// placeholder and one log line. Each look is painted and uploaded the first time it is asked for, so
// start-up and a level pay only for the looks they show.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "platform/core/pictures.h"
#include "platform/sdl/looks.h"

namespace ef {

class Log;
class PictureLooks;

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
    /// Every texel fully opaque: drawn without blending unless tinted translucent.
    bool opaque = false;
    /// Stretched a little past its rectangle, so neighbouring tiles of a picture show no seam.
    bool padded = false;
    /// The frame shown `seconds` after the look started.
    SDL_Texture* frameAt(double seconds) const;
    /// The frame at a fraction 0..1 of the whole sequence (animation states spread it over their length).
    SDL_Texture* frameAtFraction(double fraction) const;
};

/// A painted look packed as texels (a quarter of the painting's size), ready to upload.
struct PackedLook {
    struct Picture {
        int width = 0, height = 0;
        std::vector<uint32_t> argb;
    };
    LookFit fit = LookFit::Stretch;
    std::vector<Picture> frames, top;
    float fps = 0;
    bool loop = true;
    int slice = 0;
    bool additive = false;
};
/// Every look's painter, painted on demand or ahead of need on worker threads (`start`): whoever
/// asks for a look first, a worker or the game thread, paints it; the other waits for that painting.
/// Painting makes no SDL call.
class LookPainting {
  public:
    LookPainting();
    /// Stops the workers after the look each is painting.
    ~LookPainting();
    LookPainting(const LookPainting&) = delete;
    LookPainting& operator=(const LookPainting&) = delete;

    /// Starts `workers` threads painting every look in turn.
    void start(unsigned workers);
    bool has(const std::string& name) const { return entries_.count(name) > 0; }
    /// The look painted and packed (painted now unless a worker did it); once per name.
    PackedLook take(const std::string& name);

  private:
    struct Entry {
        std::function<LookSpec()> paint;
        std::once_flag once;
        PackedLook packed;
    };
    static void paint(Entry& e);

    std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;  // fixed once built
    std::vector<Entry*> order_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};

class LookLibrary {
  public:
    /// Looks for `renderer`, painted on first use or taken from `painting` when its workers got there
    /// first.
    explicit LookLibrary(SDL_Renderer* renderer, std::shared_ptr<LookPainting> painting = nullptr);
    ~LookLibrary();
    LookLibrary(const LookLibrary&) = delete;
    LookLibrary& operator=(const LookLibrary&) = delete;

    bool has(const std::string& name) const;
    /// The look by name, uploaded on first use; the placeholder (logged once per name) when there is none.
    const LookTextures& get(const std::string& name, Log* log = nullptr);
    /// True when `name` has a painter and has not been painted yet.
    bool unpainted(const std::string& name) const { return looks_.count(name) == 0 && painting_->has(name); }
    /// Paints the named looks not painted yet side by side on worker threads (the painting is plain
    /// arithmetic on images of our own), then uploads them here. A scene's first frame shows many.
    void paintAhead(const std::vector<const std::string*>& names);
    /// Looks uploaded so far.
    size_t uploaded() const { return looks_.size(); }

    /// Where names of level pictures ("picture:...") are looked up; nullptr for none.
    void setPictureLooks(const PictureLooks* looks) { pictureLooks_ = looks; }
    /// Forgets the level pictures uploaded (their files may have changed); true when there were any.
    bool dropPictures();
    /// Lets go of the picture file decoded this frame.
    void endFrame();

  private:
    /// Decodes the picture's file (once a frame for all its looks) and uploads its rectangle.
    LookTextures uploadPicture(const std::string& name, const PictureLook& look, Log* log);
    LookTextures upload(const PackedLook& look);
    /// Uploads a picture; clears `opaque` when any texel is not fully opaque.
    SDL_Texture* texture(const PackedLook::Picture& picture, bool& opaque);

    SDL_Renderer* renderer_;
    std::vector<SDL_Texture*> owned_;
    std::shared_ptr<LookPainting> painting_;
    std::unordered_map<std::string, LookTextures> looks_;
    LookTextures placeholder_;
    std::set<std::string> warned_;
    const PictureLooks* pictureLooks_ = nullptr;
    std::vector<std::string> pictureNames_;
    std::vector<SDL_Texture*> pictureTextures_;
    std::string decodedFile_;
    Picture decoded_;
    std::string decodeError_;
};

}  // namespace ef
