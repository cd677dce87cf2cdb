#include "platform/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/pictures.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/media/animator.h"
#include "platform/media/camera.h"
#include "platform/media/line_renderer.h"
#include "platform/media/sprite.h"
#include "platform/core/world.h"
#include "platform/scene/scenes.h"
#include "platform/ui/ui_widgets.h"

namespace ef {

namespace {

Uint8 byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

void tint(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, byte(c.r), byte(c.g), byte(c.b));
    SDL_SetTextureAlphaMod(t, byte(c.a));
}

// What the world pass draws, in drawing order once sorted.
struct Drawable {
    int layer, order;
    float z;
    uint64_t serial;
    int index;
    const Sprite* sprite;
    const LineRenderer* line;
};

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* sdl, const std::string& fontPath, std::shared_ptr<LookPainting> painting)
    : sdl_(sdl), looks_(sdl, std::move(painting)), text_(sdl, fontPath) {}

SdlRenderer::~SdlRenderer() {
    if (bake_) SDL_DestroyTexture(bake_);
    for (auto& [name, t] : runtime_)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

void SdlRenderer::targetSize(int& w, int& h) const {
    if (SDL_Texture* t = SDL_GetRenderTarget(sdl_))
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    else
        SDL_GetRendererOutputSize(sdl_, &w, &h);
}

std::vector<std::string> SdlRenderer::sceneLooks(World& world) const {
    std::vector<std::string> out;
    auto add = [&](const std::string& name) {
        if (!name.empty() && looks_.has(name)) out.push_back(name);
    };
    // A button shows its picture's pressed and disabled variants where they are painted.
    auto addButton = [&](const std::string& picture) {
        add(picture);
        add(picture + "_pressed");
        add(picture + "_disabled");
    };
    for (GameObject* obj : world.objects()) {
        // What is hidden at the start (closed panels, later stages) is painted when first drawn.
        if (!obj->shown()) continue;
        const bool button = obj->get<Button>() != nullptr;
        bool background = false;
        for (auto& c : obj->components()) {
            const Component* p = c.get();
            if (auto* s = dynamic_cast<const Sprite*>(p)) {
                add(s->look);
            } else if (auto* a = dynamic_cast<const Animator*>(p)) {
                for (const AnimState& st : a->controller.states) add(st.look);
            } else if (auto* l = dynamic_cast<const LineRenderer*>(p)) {
                add(l->look);
            } else if (auto* panel = dynamic_cast<const Panel*>(p)) {
                button ? addButton(panel->picture) : add(panel->picture);
                background = true;
            } else if (auto* image = dynamic_cast<const Image*>(p)) {
                button ? addButton(image->picture) : add(image->picture);
                background = true;
            } else if (dynamic_cast<const Slider*>(p)) {
                for (const char* n : {"slider_track", "slider_fill", "slider_knob"}) add(n);
            }
        }
        if (button && !background) addButton("button_ui");
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void SdlRenderer::draw(World& world) {
    clock_ = world.time().realTime();
    ++frame_;
    // A new scene keeps the looks it shows and lets the last scene's others go. Those it draws are
    // painted as it draws them; the rest it shows (its animations' other states) a few each frame
    // from the next, before they are needed.
    bool newScene = false;
    if (&world != sceneWorld_ || world.scenes().currentPath() != scenePath_) {
        newScene = true;
        sceneWorld_ = &world;
        scenePath_ = world.scenes().currentPath();
        pending_ = sceneLooks(world);
        looks_.keepOnly(pending_);
        // A look let go may come back at the same address with other texels: bake afresh.
        bakedSig_ = lastSig_ = 0;
    }
    const PictureLooks& pictures = world.services().pictureLooks();
    looks_.setPictureLooks(&pictures);
    if (pictures.generation() != pictureGeneration_) {
        pictureGeneration_ = pictures.generation();
        // A level's picture changed: decode it again, and bake the stills afresh (a new look may
        // land where the old one lay).
        if (looks_.dropPictures()) bakedSig_ = lastSig_ = 0;
    }
    int w = 0, h = 0;
    targetSize(w, h);
    box_ = Letterbox::fit(w, h);
    SDL_RenderSetViewport(sdl_, nullptr);
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    SDL_Rect area{static_cast<int>(std::lround(box_.x)), static_cast<int>(std::lround(box_.y)),
                  static_cast<int>(std::lround(box_.w)), static_cast<int>(std::lround(box_.h))};
    SDL_RenderSetClipRect(sdl_, &area);
    drawWorld(world);
    drawUi(world);
    drawAdOverlay(world);
    SDL_RenderSetClipRect(sdl_, nullptr);
    text_.endFrame();
    looks_.endFrame();
    // A scene's first frame paints what it draws and no more: the rest waits until it is shown.
    if (!newScene) paintPending(world);
    // Forget objects not drawn this frame, so a removed object's serial leaves no entry behind.
    for (auto it = shown_.begin(); it != shown_.end();)
        it = it->second.frame + 1 < frame_ ? shown_.erase(it) : std::next(it);
}

void SdlRenderer::paintPending(World& world) {
    if (pending_.empty()) return;
    // About a quarter of a frame's time at 60 Hz, and at least one look.
    const Uint64 start = SDL_GetPerformanceCounter(), budget = SDL_GetPerformanceFrequency() / 250;
    do {
        looks_.get(pending_.back(), &world.log());
        pending_.pop_back();
    } while (!pending_.empty() && SDL_GetPerformanceCounter() - start < budget);
    if (pending_.empty()) {
        pending_.shrink_to_fit();
        LookLibrary::releaseFreeHeap();
    }
}

double SdlRenderer::lookAge(uint64_t serial, const std::string& look) {
    Shown& s = shown_[serial];
    if (s.frame == 0 || s.look != look) {
        s.look = look;
        s.since = clock_;
    }
    s.frame = frame_;
    return clock_ - s.since;
}

void SdlRenderer::drawWorld(World& world) {
    Camera* cam = Camera::main(world);
    Color bg = cam ? cam->backgroundColor : Color{0.1f, 0.11f, 0.16f, 1};
    bg.a = 1;
    auto fillBackground = [&] { fillRect(box_.x, box_.y, box_.w, box_.h, bg); };
    if (!cam) return fillBackground();

    std::vector<Drawable> items;
    for (GameObject* obj : world.objects()) {
        if (!obj->shown()) continue;
        int index = 0;
        for (auto& c : obj->components()) {
            ++index;
            if (!c->active()) continue;
            if (auto* s = dynamic_cast<const Sprite*>(c.get()))
                items.push_back({static_cast<int>(s->sortingLayer), s->order, obj->position().z,
                                 obj->serial(), index, s, nullptr});
            else if (auto* l = dynamic_cast<const LineRenderer*>(c.get()))
                items.push_back({static_cast<int>(SortingLayer::Effects), 0, obj->position().z, obj->serial(),
                                 index, nullptr, l});
        }
    }
    // Looks drawn for the first time (a scene's first frame draws many) are painted two at a time.
    paintAhead_.clear();
    for (const Drawable& d : items) {
        const std::string& name = d.sprite ? d.sprite->shownLook() : d.line->look;
        if (looks_.unpainted(name)) paintAhead_.push_back(&name);
    }
    if (!paintAhead_.empty()) looks_.paintAhead(paintAhead_);
    // Layer, then order, then depth (farther, higher z, first), then creation.
    std::sort(items.begin(), items.end(), [](const Drawable& a, const Drawable& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        if (a.serial != b.serial) return a.serial < b.serial;
        return a.index < b.index;
    });

    float ppu = cam->pixelsPerUnit() * box_.scale();
    auto toPixels = [&](Vec2 w) { return box_.toPixels(cam->worldToScreen(w)); };
    // Where a sprite lands this frame; false when it lies wholly outside the view.
    auto placeSprite = [&](const Sprite& s, const LookTextures*& look, LookPlacement& at) {
        const GameObject& obj = s.object();
        look = &looks_.get(s.shownLook(), &world.log());
        Vec3 scale = obj.lossyScale();
        at.centre = toPixels(obj.position().xy());
        at.unitsX = std::fabs(s.size.x * scale.x);
        at.unitsY = std::fabs(s.size.y * scale.y);
        at.w = at.unitsX * ppu;
        at.h = at.unitsY * ppu;
        at.angle = -obj.rotation();
        at.flipX = (scale.x < 0) != s.flipX;
        at.flipY = scale.y < 0;
        at.tint = s.color;
        at.sliceScale = ppu / 64;
        // A generous bound covers rotation.
        float reach = (at.w + at.h) * 0.75f;
        return !(at.centre.x + reach < box_.x || at.centre.x - reach > box_.x + box_.w ||
                 at.centre.y + reach < box_.y || at.centre.y - reach > box_.y + box_.h);
    };

    // The still pictures at the bottom of the drawing order (the backdrop and the terrain, up to the
    // first thing that moves or animates) are baked into one picture while they stay put, and that is
    // drawn in one opaque copy instead of hundreds of blended tiles.
    drewBaked_ = false;
    std::vector<Still>& stills = stills_;
    stills.clear();
    size_t first = 0;
    uint64_t sig = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t n) {
        for (size_t i = 0; i < n; ++i) sig = (sig ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    };
    auto mixFloats = [&](std::initializer_list<float> fs) {
        for (float f : fs) mix(&f, sizeof f);
    };
    mixFloats({box_.x, box_.y, box_.w, box_.h, bg.r, bg.g, bg.b});
    for (; first < items.size(); ++first) {
        const Drawable& d = items[first];
        if (!d.sprite || d.layer > static_cast<int>(SortingLayer::Terrain)) break;
        if (const Animator* anim = d.sprite->object().get<Animator>(); anim && anim->active()) break;
        Still st{};
        st.visible = placeSprite(*d.sprite, st.look, st.at);
        if (st.look->frames.size() != 1 || st.look->fit == LookFit::Pool) break;
        const LookPlacement& a = st.at;
        mix(&d.serial, sizeof d.serial);
        mix(&st.look, sizeof st.look);
        mixFloats({a.centre.x, a.centre.y, a.w, a.h, a.angle, a.tint.r, a.tint.g, a.tint.b, a.tint.a, a.unitsX,
                   a.unitsY, a.sliceScale, a.flipX ? 1.0f : 0.0f, a.flipY ? 1.0f : 0.0f, st.visible ? 1.0f : 0.0f});
        stills.push_back(st);
    }
    if (!stills.empty()) {
        SDL_Rect area{static_cast<int>(std::lround(box_.x)), static_cast<int>(std::lround(box_.y)),
                      static_cast<int>(std::lround(box_.w)), static_cast<int>(std::lround(box_.h))};
        auto drawStills = [&] {
            for (const Still& st : stills)
                if (st.visible) drawLook(*st.look, st.at, clock_);
        };
        bool baked = bake_ && sig == bakedSig_;
        if (!baked && sig == lastSig_) baked = bakeStills(area, bg, drawStills);
        if (baked) {
            SDL_SetTextureBlendMode(bake_, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(sdl_, bake_, &area, &area);
            bakedSig_ = sig;
            drewBaked_ = true;
        } else {
            fillBackground();
            drawStills();
        }
        lastSig_ = sig;
    } else {
        fillBackground();
    }

    for (size_t n = first; n < items.size(); ++n) {
        const Drawable& d = items[n];
        if (d.sprite) {
            const Sprite& s = *d.sprite;
            const GameObject& obj = s.object();
            const LookTextures* lookPtr = nullptr;
            LookPlacement at;
            if (!placeSprite(s, lookPtr, at)) continue;
            const LookTextures& look = *lookPtr;
            const std::string& name = s.shownLook();
            double seconds = look.loop ? clock_ : lookAge(obj.serial(), name);
            // A look shown by a state that plays once spreads its frames over the state's length.
            if (const Animator* anim = obj.get<Animator>();
                anim && anim->active() && &anim->look() == &name) {
                int st = anim->controller.findState(anim->currentState());
                const AnimState* state =
                    st >= 0 ? &anim->controller.states[static_cast<size_t>(st)] : nullptr;
                if (state && !state->loop && state->length > 0)
                    at.fraction = std::clamp(anim->stateTime() / state->length, 0.0f, 0.9999f);
            }
            drawLook(look, at, seconds);
        } else {
            const LineRenderer& l = *d.line;
            const LookTextures& look = looks_.get(l.look, &world.log());
            for (int i = 0; i + 1 < l.pointCount(); ++i) {
                Vec2 a = toPixels(l.worldPoint(i)), b = toPixels(l.worldPoint(i + 1));
                Vec2 dir = b - a;
                float len = dir.length();
                if (len < 0.5f) continue;
                LookPlacement at;
                at.centre = (a + b) * 0.5f;
                at.w = len;
                // The beam's picture is a glow around a core; the core is the line's width.
                at.h = std::max(2.0f, l.width * ppu * 2.5f);
                at.angle = std::atan2(dir.y, dir.x) / kDegToRad;
                at.tint = l.color;
                drawLook(look, at, clock_);
            }
        }
    }
}

bool SdlRenderer::bakeStills(const SDL_Rect& area, Color bg, const std::function<void()>& drawStills) {
    int w = 0, h = 0;
    targetSize(w, h);
    if (bake_ && (bakeW_ != w || bakeH_ != h)) {
        SDL_DestroyTexture(bake_);
        bake_ = nullptr;
    }
    if (!bake_) {
        bake_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!bake_) return false;  // no render targets here: draw the pieces each frame
        // Drawn pixel for pixel: filtering would give the same picture at a higher cost per pixel.
        SDL_SetTextureScaleMode(bake_, SDL_ScaleModeNearest);
        bakeW_ = w, bakeH_ = h;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
    if (SDL_SetRenderTarget(sdl_, bake_) != 0) return false;
    SDL_RenderSetClipRect(sdl_, &area);
    fillRect(box_.x, box_.y, box_.w, box_.h, bg);
    drawStills();
    SDL_SetRenderTarget(sdl_, previous);
    SDL_RenderSetClipRect(sdl_, &area);
    return true;
}

void SdlRenderer::fillRect(float x, float y, float w, float h, Color c) {
    // An opaque fill needs no blending (the same pixels, less work for the rasteriser).
    SDL_SetRenderDrawBlendMode(sdl_, c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    SDL_FRect r{x, y, w, h};
    SDL_RenderFillRectF(sdl_, &r);
}

void SdlRenderer::drawText(const std::string& s, float pixelSize, float x, float y, float w, float h,
                           int align, Color c) {
    int tw = 0, th = 0;
    SDL_Texture* t =
        text_.get(s, static_cast<int>(std::lround(pixelSize)), static_cast<int>(w), align, tw, th);
    if (!t) return;
    tint(t, c);
    float tx = align == 0 ? x : align == 1 ? x + (w - tw) / 2 : x + w - tw;
    SDL_FRect dst{std::round(tx), std::round(y + (h - th) / 2), static_cast<float>(tw),
                  static_cast<float>(th)};
    SDL_RenderCopyF(sdl_, t, nullptr, &dst);
}

void SdlRenderer::drawLook(const LookTextures& look, const LookPlacement& at, double seconds) {
    SDL_Texture* tex = at.fraction >= 0 ? look.frameAtFraction(at.fraction) : look.frameAt(seconds);
    if (!tex || at.w <= 0 || at.h <= 0) return;
    int flip = (at.flipX ? SDL_FLIP_HORIZONTAL : 0) | (at.flipY ? SDL_FLIP_VERTICAL : 0);
    // Opaque pictures drawn opaque and upright skip blending: the same pixels, less work for the
    // rasteriser. (Turned, the software renderer's rotated copy has transparent corners.)
    SDL_BlendMode blend = look.additive                                      ? SDL_BLENDMODE_ADD
                          : look.opaque && at.tint.a >= 1 && at.angle == 0.0f ? SDL_BLENDMODE_NONE
                                                                             : SDL_BLENDMODE_BLEND;
    auto copy = [&](SDL_Texture* t, const SDL_Rect* src, Vec2 centre, float w, float h) {
        tint(t, at.tint);
        SDL_SetTextureBlendMode(t, blend);
        SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
        SDL_RenderCopyExF(sdl_, t, src, &dst, at.angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    };
    float rad = at.angle * kDegToRad, c = std::cos(rad), s = std::sin(rad);
    // A point given relative to the rectangle's centre, unrotated -> target pixels.
    auto place = [&](float dx, float dy) {
        return Vec2{at.centre.x + dx * c - dy * s, at.centre.y + dx * s + dy * c};
    };

    switch (look.fit) {
        case LookFit::Stretch:
            if (look.padded)
                copy(tex, nullptr, at.centre, at.w + 0.5f, at.h + 0.5f);
            else
                copy(tex, nullptr, at.centre, at.w, at.h);
            return;
        case LookFit::Tile: {
            int cols = std::max(1, static_cast<int>(std::lround(at.unitsX)));
            // Thin looks (ledges, platforms) stretch to the height; blocks repeat down.
            int rows = look.height < look.width ? 1 : std::max(1, static_cast<int>(std::lround(at.unitsY)));
            float tw = at.w / cols, th = at.h / rows;
            for (int j = 0; j < rows; ++j) {
                SDL_Texture* t = (j == 0 && !look.top.empty()) ? look.top[0] : tex;
                for (int i = 0; i < cols; ++i) {
                    Vec2 centre = place(-at.w / 2 + (i + 0.5f) * tw, -at.h / 2 + (j + 0.5f) * th);
                    // Tiles of a large upright piece (a backdrop wider than the view) that fall
                    // outside the view are skipped.
                    if (at.angle == 0.0f && (centre.x + tw < box_.x || centre.x - tw > box_.x + box_.w ||
                                             centre.y + th < box_.y || centre.y - th > box_.y + box_.h))
                        continue;
                    // Half a pixel of overlap hides seams between neighbours.
                    copy(t, nullptr, centre, tw + 0.5f, th + 0.5f);
                }
            }
            return;
        }
        case LookFit::Pool: {
            // The surface strip is a third of a unit tall (or the whole pool when shallower).
            float unit = at.w / std::max(at.unitsX, 0.01f);
            float crest = std::min(at.h, unit / 3 * 1.5f);
            copy(tex, nullptr, place(0, crest * 0.2f), at.w, at.h - crest * 0.4f);
            if (look.top.empty()) return;
            SDL_Rect oldClip;
            SDL_RenderGetClipRect(sdl_, &oldClip);
            bool hadClip = SDL_RenderIsClipEnabled(sdl_);
            SDL_Rect clip{static_cast<int>(at.centre.x - at.w / 2),
                          static_cast<int>(at.centre.y - at.h / 2 - 1), static_cast<int>(std::ceil(at.w)),
                          static_cast<int>(std::ceil(at.h)) + 2};
            if (hadClip) SDL_IntersectRect(&clip, &oldClip, &clip);
            SDL_RenderSetClipRect(sdl_, &clip);
            float offset = static_cast<float>(std::fmod(seconds * 0.6, 1.0)) * unit;
            int cols = static_cast<int>(std::ceil(at.w / unit)) + 1;
            for (int i = -1; i < cols; ++i)
                copy(
                    look.top[0], nullptr,
                    {at.centre.x - at.w / 2 + (i + 0.5f) * unit + offset, at.centre.y - at.h / 2 + crest / 2},
                    unit + 0.5f, crest);
            SDL_RenderSetClipRect(sdl_, hadClip ? &oldClip : nullptr);
            return;
        }
        case LookFit::NineSlice: {
            int sl = look.slice, tw = look.width, th = look.height;
            float b = std::min({sl * at.sliceScale, at.w / 2, at.h / 2});
            float xs[4] = {-at.w / 2, -at.w / 2 + b, at.w / 2 - b, at.w / 2};
            float ys[4] = {-at.h / 2, -at.h / 2 + b, at.h / 2 - b, at.h / 2};
            int sx[4] = {0, sl, tw - sl, tw}, sy[4] = {0, sl, th - sl, th};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
                    if (w <= 0 || h <= 0) continue;
                    SDL_Rect src{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
                    copy(tex, &src, place((xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2), w + 0.3f,
                         h + 0.3f);
                }
            return;
        }
    }
}

}  // namespace ef
