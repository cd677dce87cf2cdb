#pragma once
// Interface widgets: labels, images, panels, buttons, press / release bindings, sliders and scroll
// areas. Each sits on a UI object with a UiRect under a Canvas; the UI (ui.h) delivers pointer events
// to them and the renderer draws them from these fields.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_traits.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace ef {

/// Horizontal alignment of a text label; reads "left", "center" or "right" from scenes.
enum class TextAlign { Left, Center, Right };

template <>
struct FieldTraits<TextAlign> {
    static std::string typeName() { return "alignment \"left\" | \"center\" | \"right\""; }
    static std::string read(const nlohmann::json& j, TextAlign& v, const FieldContext&);
    static nlohmann::ordered_json write(TextAlign v);
    static void copy(TextAlign& d, const TextAlign& s, const CopyMap&) { d = s; }
};

/// A text label.
class Text final : public Component {
  public:
    /// What the label shows. With a `key`, the catalogue's text for it in the shown language.
    std::string text;
    /// A catalogue key ("menu.play"); empty for a label whose text is set as it is (numbers, names).
    std::string key;
    /// Glyph height in pixels at the reference resolution.
    float fontSize = 24;
    /// Glyph colour.
    Color color{1, 1, 1, 1};
    /// Horizontal placement of the lines in the rectangle.
    TextAlign alignment = TextAlign::Left;
    /// Takes pointers (and hides what lies under it from them). Off by default for labels.
    bool raycastTarget = false;
    static void describe(ClassBuilder<Text>& c);
    void onEnable() override;
    void onFrame() override;

  private:
    /// Looks the key up again when it or the shown language changed.
    void translate();
    std::string shownKey_;
    unsigned shownGeneration_ = 0;
    bool translated_ = false;
};

/// A picture stretched over the object's rectangle.
class Image final : public Component {
  public:
    /// The look (picture name) to draw; empty draws a plain rectangle in `color`.
    std::string picture;
    /// Tint multiplied with the picture.
    Color color{1, 1, 1, 1};
    /// Takes pointers (and hides what lies under it from them).
    bool raycastTarget = true;
    static void describe(ClassBuilder<Image>& c);
};

/// A background panel (a coloured or pictured rectangle that takes the pointers over it).
class Panel final : public Component {
  public:
    /// Fill colour (tints the picture when there is one).
    Color color{1, 1, 1, 1};
    /// Optional picture (a look name).
    std::string picture;
    /// Takes pointers (and hides what lies under it from them).
    bool raycastTarget = true;
    /// The button the keyboard focus starts on each time the panel opens (empty: its largest
    /// button). Pick the safe choice (stay, play) where the largest would act at once.
    ObjectRef firstFocus;
    static void describe(ClassBuilder<Panel>& c);
};

/// A push button: click on a pointer released over the button it went down on.
class Button final : public Component {
  public:
    /// A button that is not interactable draws as disabled and gets no click (nor the selection).
    bool interactable = true;
    /// Scene bindings called on each click, before the C++ listeners.
    std::vector<Binding> onClick;

    static void describe(ClassBuilder<Button>& c);

    /// Adds a click listener (game code). Listeners live as long as the button.
    void addListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    /// Held down by a pointer (or a key binding): draw as pressed.
    bool pressed() const { return pressCount_ > 0; }
    /// Runs the click bindings and listeners when interactable; returns whether it clicked.
    bool click();

    // Called by the UI's event delivery.
    /// A pointer (or key) went down on the button.
    void pointerDown() { ++pressCount_; }
    /// That pointer (or key) came up.
    void pointerUp() {
        if (pressCount_ > 0) --pressCount_;
    }
    void onDisable() override { pressCount_ = 0; }

  private:
    std::vector<std::function<void()>> listeners_;
    int pressCount_ = 0;
};

/// Press and release bindings: pointer down on the object, and up again (wherever the pointer is).
class PressRelease final : public Component {
  public:
    /// Called when a pointer (or key, or script) goes down on the object.
    std::vector<Binding> onPress;
    /// Called when that pointer comes up again.
    std::vector<Binding> onRelease;
    static void describe(ClassBuilder<PressRelease>& c);
    /// Runs the press bindings.
    void press();
    /// Runs the release bindings.
    void release();
};

/// A horizontal slider from minValue (left) to maxValue (right); dragging a pointer sets the value.
class Slider final : public Component {
  public:
    /// Value at the right end.
    float maxValue = 1;
    /// Current value, within [minValue, maxValue].
    float value = 0;
    /// Value at the left end.
    float minValue = 0;
    static void describe(ClassBuilder<Slider>& c);
    /// Sets the value, clamped to [minValue, maxValue].
    void setValue(float v);
    /// The value under a reference-screen point (the pointer's x across the slider's rectangle).
    void dragTo(Vec2 screen);
};

/// A scroll area: dragging a pointer over it moves the content rectangle, kept covering the area.
class ScrollArea final : public Component {
  public:
    /// The object whose UiRect scrolls (usually a child).
    ObjectRef content;
    /// Drags move the content sideways.
    bool horizontal = true;
    /// Drags move the content up and down.
    bool vertical = true;
    static void describe(ClassBuilder<ScrollArea>& c);
    /// Moves the content by a reference-screen offset (y down) along the allowed axes.
    void scrollBy(Vec2 screenDelta);
};

}  // namespace ef
