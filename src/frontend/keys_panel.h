#pragma once
// The options panel's Keys page: each action's two keys and two gamepad buttons, one page for one
// player and one for two. Picking a slot waits for the next key (or button) pressed: it takes the
// slot, unless another action of the same play already has it (then a note says which); Escape or
// kCaptureFrames without a press leave the slot as it was. "Back to the first keys" restores the
// defaults. Every change is applied and stored at once (play/controls.h).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/actions.h"

namespace ef {
class Text;
}

class keysPanel : public ef::Component {
  public:
    /// Five seconds to press a key.
    static constexpr int kCaptureFrames = 300;
    /// Slots a row shows: key 1, key 2, pad 1, pad 2.
    static constexpr int kSlotsPerRow = 4;

    /// The panel itself (hidden while closed), its two pages and their tabs, and the prompt shown
    /// while a key is awaited (scene).
    ef::ObjectRef panel;
    ef::ObjectRef onePage, twoPage, oneTab, twoTab;
    ef::ObjectRef prompt;
    ef::ObjectRef promptText;
    /// The note under the rows (refused, nothing pressed, bound).
    ef::ObjectRef note;
    /// The text objects of every slot, kSlotsPerRow per action in the order of controls::Action.
    std::vector<ef::ObjectRef> slots;

    static void describe(ef::ClassBuilder<keysPanel>& c);
    void Open();
    void Close();
    void ShowOnePlayer();
    void ShowTwoPlayers();
    /// Waits for a key for slot `index` (action * kSlotsPerRow + slot).
    void Capture(int index);
    void ResetDefaults();
    /// A key is being awaited.
    bool capturing() const { return capture_.waiting(); }

    void onFrame() override;

  private:
    void showSlots();
    void focusFirstSlot(int action);
    void showNote(const std::string& text);
    void setShown(const ef::ObjectRef& o, bool shown);
    ef::BindingCapture capture_;
    unsigned shownGeneration_ = 0, shownLanguage_ = 0;
};
