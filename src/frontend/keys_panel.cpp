/*
 * Shows the key and gamepad bindings in a grid of labels and lets the player replace one slot at a
 * time. Capture turns a label index into an action and slot and starts capture_; onFrame then
 * feeds it input until it ends, stores a new binding and writes the outcome into the note.
 * showSlots redraws the labels whenever the bindings or the language have a new generation, so
 * code that changes a binding need not touch the labels itself. The action order of controls and
 * the order of slots must agree, since indexes are computed from both.
 */
#include "frontend/keys_panel.h"

#include <string>

#include "platform/core/world.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_widgets.h"
#include "play/controls.h"

EF_COMPONENT(keysPanel);

namespace {

// A label filled here shows its text as given (the scene's key only names its first look).
void setText(const ef::ObjectRef& o, const std::string& text) {
    // A missing object, or one without a Text, is skipped, so the scene may leave labels out.
    ef::Text* t = o ? o->get<ef::Text>() : nullptr;
    if (!t) return;
    if (!t->key.empty()) t->key.clear();
    if (t->text != text) t->text = text;
}

}  // namespace

void keysPanel::describe(ef::ClassBuilder<keysPanel>& c) {
    c.field("panel", &keysPanel::panel);
    c.field("onePage", &keysPanel::onePage);
    c.field("twoPage", &keysPanel::twoPage);
    c.field("oneTab", &keysPanel::oneTab);
    c.field("twoTab", &keysPanel::twoTab);
    c.field("prompt", &keysPanel::prompt);
    c.field("promptText", &keysPanel::promptText);
    c.field("note", &keysPanel::note);
    c.field("slots", &keysPanel::slots);
    c.operation("Open", &keysPanel::Open);
    c.operation("Close", &keysPanel::Close);
    c.operation("ShowOnePlayer", &keysPanel::ShowOnePlayer);
    c.operation("ShowTwoPlayers", &keysPanel::ShowTwoPlayers);
    c.operation("Capture", &keysPanel::Capture);
    c.operation("ResetDefaults", &keysPanel::ResetDefaults);
}

void keysPanel::setShown(const ef::ObjectRef& o, bool shown) {
    // Compares the object's own flag, not whether it is visible: a page inside the hidden panel
    // can thus be set up before the panel is shown.
    if (o && o->shownSelf() != shown) o->setShown(shown);
}

void keysPanel::Open() {
    controls::declare(world());
    // A capture left from an earlier visit must not take the first key pressed now.
    capture_.cancel();
    setShown(prompt, false);
    setShown(note, false);
    ShowOnePlayer();
    // Forgetting the generation makes showSlots fill the labels again, unless the bindings' own
    // generation is 0; it has to come before the call.
    shownGeneration_ = 0;
    showSlots();
    setShown(panel, true);
}

void keysPanel::Close() {
    capture_.cancel();
    setShown(prompt, false);
    setShown(panel, false);
}

// The slot labels are text objects, so the focus goes to the parent of the action's first label.
// Action 2 starts at label 2 * 4 = 8; a label missing from the scene leaves firstFocus as it was.
void keysPanel::focusFirstSlot(int action) {
    // The tab just picked cannot keep the focus: it goes to the page's first key.
    size_t at = static_cast<size_t>(action * kSlotsPerRow);
    ef::Panel* p = panel ? panel->get<ef::Panel>() : nullptr;
    if (p && at < slots.size() && slots[at] && slots[at]->parent())
        p->firstFocus = ef::ObjectRef(slots[at]->parent());
}

void keysPanel::ShowOnePlayer() {
    focusFirstSlot(controls::Left);
    setShown(onePage, true);
    setShown(twoPage, false);
    // The tab of the page shown is the one that cannot be picked.
    if (ef::Button* b = oneTab ? oneTab->get<ef::Button>() : nullptr) b->interactable = false;
    if (ef::Button* b = twoTab ? twoTab->get<ef::Button>() : nullptr) b->interactable = true;
}

void keysPanel::ShowTwoPlayers() {
    focusFirstSlot(controls::FireLeft);
    setShown(onePage, false);
    setShown(twoPage, true);
    if (ef::Button* b = oneTab ? oneTab->get<ef::Button>() : nullptr) b->interactable = true;
    if (ef::Button* b = twoTab ? twoTab->get<ef::Button>() : nullptr) b->interactable = false;
}

// Splits the index into row and column, then the column into device and slot. With two slots per
// device, index 11 is action 2, column 3, which becomes gamepad slot 1; index 8 is the same
// action's keyboard slot 0.
void keysPanel::Capture(int index) {
    int action = index / kSlotsPerRow, slot = index % kSlotsPerRow;
    // The index itself is tested for being negative because division rounds toward zero: -1 / 4 is
    // 0 and would pass as the first action.
    if (index < 0 || action >= controls::Count) return;
    controls::declare(world());
    ef::Device device = slot < ef::Actions::kSlots ? ef::Device::Keyboard : ef::Device::Gamepad;
    capture_.start(action, device, slot % ef::Actions::kSlots, kCaptureFrames);
    const ef::Catalogue& texts = world().catalogue();
    std::string name = controls::actionName(texts, action);
    setText(promptText, texts.format(device == ef::Device::Keyboard ? "keys.pressKey" : "keys.pressButton",
                                     {{"action", name}}));
    setShown(note, false);
    setShown(prompt, true);
}

void keysPanel::ResetDefaults() {
    // Ended first, so that a pending capture cannot write over the restored defaults on a later
    // frame.
    capture_.cancel();
    setShown(prompt, false);
    controls::resetDefaults(world());
    showNote(world().catalogue().text("keys.resetDone"));
    showSlots();
}

void keysPanel::showNote(const std::string& text) {
    setText(note, text);
    setShown(note, true);
}

void keysPanel::showSlots() {
    const ef::Actions& actions = world().actions();
    const ef::Catalogue& texts = world().catalogue();
    // Runs on each frame the panel is shown, so it returns early unless a binding or the language
    // changed; key names are translated too, which is why both generations count.
    if (shownGeneration_ == actions.generation() && shownLanguage_ == texts.generation()) return;
    shownGeneration_ = actions.generation();
    shownLanguage_ = texts.generation();
    const std::string none = "\u2014";
    for (int a = 0; a < controls::Count && a < actions.size(); ++a) {
        const ef::Actions::Binding& b = actions.at(a).bound;
        for (int s = 0; s < kSlotsPerRow; ++s) {
            size_t at = static_cast<size_t>(a * kSlotsPerRow + s);
            // A scene with fewer labels than bindings ends the fill here rather than reading past
            // the list.
            if (at >= slots.size()) return;
            // Columns 0 and 1 are keys 0 and 1, columns 2 and 3 are pads 0 and 1. An unbound slot
            // shows the dash.
            size_t i = static_cast<size_t>(s % ef::Actions::kSlots);
            if (s < ef::Actions::kSlots)
                setText(slots[at], b.keys[i] ? controls::keyLabel(texts, *b.keys[i]) : none);
            else
                setText(slots[at], b.pads[i] ? controls::padLabel(texts, *b.pads[i]) : none);
        }
    }
}

void keysPanel::onFrame() {
    // While the panel is hidden, a capture is not advanced and labels are not refreshed.
    if (!panel || !panel->shown()) return;
    if (capture_.waiting()) {
        ef::Actions& actions = world().actions();
        ef::BindingCapture::Result r = capture_.update(world().input(), actions);
        const ef::Catalogue& texts = world().catalogue();
        switch (r) {
            case ef::BindingCapture::Result::Bound: {
                // The capture has already changed the bindings held in actions; this call keeps
                // them. The label below is read back from the slot just filled, which is why it is
                // dereferenced without a test.
                controls::store(world());
                const auto& b = actions.at(capture_.action()).bound;
                size_t i = static_cast<size_t>(capture_.slot());
                std::string what = capture_.device() == ef::Device::Keyboard
                                       ? controls::keyLabel(texts, *b.keys[i])
                                       : controls::padLabel(texts, *b.pads[i]);
                showNote(texts.format(
                    "keys.bound",
                    {{"action", controls::actionName(texts, capture_.action())}, {"key", what}}));
                break;
            }
            case ef::BindingCapture::Result::Refused: {
                // A refusal carries either a key or a pad button; without a key, the pad button is
                // taken to be present.
                std::string what = capture_.refusedKey() ? controls::keyLabel(texts, *capture_.refusedKey())
                                                         : controls::padLabel(texts, *capture_.refusedPad());
                // kReserved is not an action index, so it must be sorted out before holder() is
                // used to look up an action's name.
                if (capture_.holder() == ef::Actions::kReserved)
                    showNote(texts.format("keys.kept", {{"key", what}}));
                else
                    showNote(texts.format(
                        "keys.taken",
                        {{"key", what}, {"action", controls::actionName(texts, capture_.holder())}}));
                break;
            }
            case ef::BindingCapture::Result::Cancelled:
                showNote(texts.text("keys.cancelled"));
                break;
            case ef::BindingCapture::Result::TimedOut:
                showNote(texts.text("keys.timedOut"));
                break;
            case ef::BindingCapture::Result::Waiting:
            case ef::BindingCapture::Result::Idle:
                break;
        }
        // Each result that ends the wait closes the prompt here, so the cases above only write
        // their note.
        if (!capture_.waiting()) setShown(prompt, false);
    }
    showSlots();
}
