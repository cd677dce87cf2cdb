#pragma once
// The painted looks uploaded as SDL textures, found by name. An unknown name gets a magenta
// placeholder and one log line. Each look is painted and uploaded the first time it is asked for, so
// start-up and a level pay only for the looks they show.

#include <functional>
#include <memory>
#include <set>
#include <string>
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
    /// The textures are the placeholder's (a picture that could not be shown): not destroyed with it.
    bool borrowed = false;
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
/// Every look's painter. Painting makes no SDL call; a look may be painted again after it was let go.
class LookPainting {
  public:
    LookPainting();
    LookPainting(const LookPainting&) = delete;
    LookPainting& operator=(const LookPainting&) = delete;

    bool has(const std::string& name) const { return painters_.count(name) > 0; }
    /// The look painted and packed; `name` must have a painter (has()).
    PackedLook paint(const std::string& name) const;

  private:
    LookPainters painters_;
};

class LookLibrary {
  public:
    /// Looks for `renderer`, each painted on first use.
    explicit LookLibrary(SDL_Renderer* renderer, std::shared_ptr<LookPainting> painting = nullptr);
    ~LookLibrary();
    LookLibrary(const LookLibrary&) = delete;
    LookLibrary& operator=(const LookLibrary&) = delete;

    bool has(const std::string& name) const;
    /// The look by name, uploaded on first use; the placeholder (logged once per name) when there is none.
    const LookTextures& get(const std::string& name, Log* log = nullptr);
    /// True when `name` has a painter and has not been painted yet.
    bool unpainted(const std::string& name) const { return looks_.count(name) == 0 && painting_->has(name); }
    /// Keeps the named looks and lets every other go (its textures destroyed; drawn again later, it
    /// is painted again). A new scene calls it with the looks it shows, so a long session holds the
    /// current scene's looks, not every scene's. References from get() to a look let go are no
    /// longer valid.
    void keepOnly(const std::vector<std::string>& names);
    /// Paints and uploads the named looks not painted yet, two at a time (a scene's first frame
    /// draws many).
    void paintAhead(const std::vector<const std::string*>& names);
    /// Hands the heap's free room back to the system: the paintings (four times their texels) leave
    /// free room all over it.
    static void releaseFreeHeap();
    /// Looks uploaded now.
    size_t uploaded() const { return looks_.size(); }
    /// Bytes of texels the uploaded looks hold (the placeholder's excluded).
    size_t texelBytes() const;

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
    static void destroy(LookTextures& look);
    /// The placeholder's textures, marked as borrowed, for a picture that cannot be shown.
    LookTextures borrowedPlaceholder() const;

    SDL_Renderer* renderer_;
    std::shared_ptr<LookPainting> painting_;
    std::unordered_map<std::string, LookTextures> looks_;
    LookTextures placeholder_;
    std::set<std::string> warned_;
    const PictureLooks* pictureLooks_ = nullptr;
    std::vector<std::string> pictureNames_;
    std::string decodedFile_;
    Picture decoded_;
    std::string decodeError_;
};

}  // namespace ef
