// The ad overlay pass of SdlRenderer: the simulated network's banner strip and its full-screen
// interstitial and rewarded-video overlays, over everything else.
#include <cmath>
#include <string>

#include "platform/ads/ads_simulated.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"

namespace ef {

// Asks the simulated network what is showing and paints it in window pixels: the banner first,
// then, while an overlay runs, a dark sheet, moving bands, the label, the countdown and the close
// button, each over the one before. The network's rectangles pass through the letterbox, so they
// follow the window's size. With another kind of network nothing is drawn.
void SdlRenderer::drawAdOverlay(World& world) {
    auto* ads = dynamic_cast<SimulatedAdNetwork*>(&world.ads());
    if (!ads) return;
    const float k = box_.scale();
    const Catalogue& texts = world.catalogue();
    // The corner is a position and goes through toPixels; width and height are lengths, so they
    // only take the scale.
    auto rectPx = [&](Rect r, float& x, float& y, float& w, float& h) {
        Vec2 p = box_.toPixels({r.x, r.y});
        x = p.x, y = p.y, w = r.w * k, h = r.h * k;
    };

    if (ads->bannerShown()) {
        float x, y, w, h;
        rectPx(ads->bannerRect(), x, y, w, h);
        fillRect(x, y, w, h, {0.96f, 0.93f, 0.80f, 1});
        fillRect(x, y, w, h * 0.08f, {0.85f, 0.55f, 0.15f, 1});
        fillRect(x + h * 0.15f, y + h * 0.2f, h * 0.6f, h * 0.6f, {0.95f, 0.45f, 0.15f, 1});
        // Starts 1.15 h from the right edge and is 1.1 h wide, which leaves a margin of 0.05 h.
        drawText(texts.text("ads.badge"), h * 0.22f, x + w - h * 1.15f, y, h * 1.1f, h * 0.35f, 1, {0.4f, 0.4f, 0.4f, 1});
        drawText(texts.text("ads.banner"), h * 0.3f, x + h, y, w - 2 * h, h, 0,
                 {0.15f, 0.15f, 0.2f, 1});
    }

    AdOverlay o = ads->overlay();
    if (o.kind == AdOverlay::None) return;
    fillRect(box_.x, box_.y, box_.w, box_.h, {0.02f, 0.02f, 0.05f, 0.94f});
    // The "video": slow colour bands sliding under the label.
    double t = clock();
    for (int i = 0; i < 8; ++i) {
        // The eight bands sit an eighth of a cycle apart and wrap after 1 / 0.15, about 6.7
        // seconds: at t = 4, band 4 has 0.6 + 0.5 = 1.1, so phase 0.1.
        float phase = static_cast<float>(std::fmod(t * 0.15 + i / 8.0, 1.0));
        float bx = box_.x + box_.w * (0.1f + 0.8f * phase);
        Color c =
            o.kind == AdOverlay::Rewarded ? Color{0.3f, 0.6f, 1.0f, 0.18f} : Color{1.0f, 0.55f, 0.2f, 0.18f};
        fillRect(bx - 60 * k, box_.y + box_.h * 0.25f, 120 * k, box_.h * 0.5f, c);
    }
    drawText(texts.text(o.label), 48 * k, box_.x, box_.y + box_.h * 0.35f, box_.w, 80 * k, 1, {1, 1, 1, 1});
    if (o.remaining > 0) {
        // Rounded up, so 4.2 seconds left shows 5 and the count never shows 0.
        std::string count = std::to_string(static_cast<int>(std::ceil(o.remaining)));
        drawText(count, 36 * k, box_.x, box_.y + box_.h * 0.5f, box_.w, 60 * k, 1, {1, 0.85f, 0.4f, 1});
    }
    if (o.closeButtonShown) {
        float x, y, w, h;
        rectPx(o.closeButton, x, y, w, h);
        LookPlacement at;
        at.centre = {x + w / 2, y + h / 2};
        at.w = w, at.h = h;
        at.sliceScale = k;
        at.tint = {0.9f, 0.9f, 0.95f, 1};
        drawLook(looks_.get("button_ui_disabled"), at, 0);
        drawText("\u2715", h * 0.55f, x, y, w, h, 1, {1, 1, 1, 1});
        // The overlay's only button, so the keys' focus is always on it.
        drawFocusRing(o.closeButton);
    }
}

}  // namespace ef
