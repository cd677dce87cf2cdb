#pragma once
// Draws a world with SDL2: the scene through the main camera (letterboxed to 16:9), the interface
// canvases on top, and the simulated ad overlays above everything.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "platform/core/math.h"
#include "platform/media/renderer.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/look_library.h"
#include "platform/sdl/text_cache.h"

namespace ef {

class World;
class Log;
struct Rect;

/// Where and how one look is drawn, in target pixels.
struct LookPlacement {
    Vec2 centre;
    float w = 0, h = 0;  // on-screen size (positive)
    float angle = 0;     // degrees, clockwise on screen (SDL's sense)
    bool flipX = false, flipY = false;
    Color tint;
    /// World units across and down (tile and pool looks repeat per unit).
    float unitsX = 1, unitsY = 1;
    /// Pixels per texel of a nine-slice border.
    float sliceScale = 1;
    /// When 0..1: the frame at this fraction of the look's frames (an animation state's progress);
    /// negative: frames follow the clock.
    double fraction = -1;
};

class SdlRenderer : public Renderer {
  public:
    /// Opens the font; looks are painted when a scene that shows them starts, or when first drawn.
    /// `sdl` must outlive this renderer.
    explicit SdlRenderer(SDL_Renderer* sdl, const std::string& fontPath = EF_FONT_PATH,
                         std::shared_ptr<LookPainting> painting = nullptr);
    ~SdlRenderer() override;

    /// Draws one frame into the renderer's current target (it is not presented here).
    void draw(World& world) override;

    SDL_Renderer* sdl() const { return sdl_; }
    LookLibrary& looks() { return looks_; }
    TextCache& text() { return text_; }
    /// The game's area in the last frame drawn (the input mapping uses it for the window).
    const Letterbox& letterbox() const { return box_; }
    /// Pixel size of the current render target.
    void targetSize(int& w, int& h) const;

    /// Draws a look at a placement; `seconds` picks the frame and scrolls pools.
    void drawLook(const LookTextures& look, const LookPlacement& at, double seconds);
    /// Fills a rectangle of target pixels with a colour (alpha blended).
    void fillRect(float x, float y, float w, float h, Color c);
    /// Draws text into a target-pixel rectangle: align 0 left / 1 centre / 2 right, centred vertically.
    void drawText(const std::string& text, float pixelSize, float x, float y, float w, float h, int align,
                  Color c);
    /// The last frame drew the backdrop and terrain from their baked picture.
    bool drewBakedStills() const { return drewBaked_; }
    /// Draws a picture made at run time (a downloaded image) over a rectangle of target pixels,
    /// uploading it first when it is new or changed; false when the world has no picture by that name.
    bool drawRuntimePicture(World& world, const std::string& name, float x, float y, float w, float h,
                            Color tint);
    /// The world's real time at the frame being drawn (drives animated looks).
    double clock() const { return clock_; }

  private:
    /// Every painted look the scene's shown objects can show (sprites and all their animation
    /// states, lines, the interface's pictures), each once.
    std::vector<std::string> sceneLooks(World& world) const;
    /// Paints some of the scene's looks not drawn yet, for a few milliseconds.
    void paintPending(World& world);
    void drawWorld(World& world);
    /// Draws the camera's background and the still pictures into bake_; false when the renderer
    /// has no render targets.
    bool bakeStills(const SDL_Rect& area, Color bg, const std::function<void()>& drawStills);
    void drawUi(World& world);
    void drawAdOverlay(World& world);
    /// The keyboard focus: a frame around a rectangle of the reference screen.
    void drawFocusRing(const Rect& r);
    /// Seconds the object has been showing `look` (restarts when its look changes).
    double lookAge(uint64_t serial, const std::string& look);

    SDL_Renderer* sdl_;
    LookLibrary looks_;
    TextCache text_;
    Letterbox box_;
    double clock_ = 0;
    struct Shown {
        std::string look;
        double since = 0;
        uint64_t frame = 0;
    };
    std::unordered_map<uint64_t, Shown> shown_;
    uint64_t frame_ = 0;
    // The baked still pictures: the signature of what was baked, and of the last frame's stills
    // (a picture is baked once it has stayed the same for two frames).
    SDL_Texture* bake_ = nullptr;
    int bakeW_ = 0, bakeH_ = 0;
    uint64_t bakedSig_ = 0, lastSig_ = 0;
    bool drewBaked_ = false;
    uint64_t pictureGeneration_ = 0;
    struct Still {
        const LookTextures* look;
        LookPlacement at;
        bool visible;
    };
    std::vector<Still> stills_;  // this frame's, kept for its capacity
    struct RuntimeTexture {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
    };
    std::unordered_map<std::string, RuntimeTexture> runtime_;
    // The scene the looks were last chosen for.
    const World* sceneWorld_ = nullptr;
    std::string scenePath_;
    std::vector<std::string> pending_;  // the scene's looks not painted yet
    std::vector<const std::string*> paintAhead_;  // kept between frames for its capacity
};

}  // namespace ef
