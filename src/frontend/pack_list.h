#pragma once
// The menu's "Your levels": every level pack in the user's data folder (levels/<pack>/ beside the
// settings file) and its levels, in pages of rows. A pack's levels unlock in order as they are won;
// a broken pack or map is listed with its error and the rest play on. Picking an unlocked level
// plays it (play/level_pack.h).

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "play/level_pack.h"

class PackList : public ef::Component {
  public:
    /// The panel it fills, and the track chooser it came from (scene).
    ef::ObjectRef panel;
    ef::ObjectRef chooser;
    /// The rows of a page: each an object with a Button and a child "Label" with a Text (scene).
    std::vector<ef::ObjectRef> rows;
    /// "Page 1 of 2" and the page buttons (scene).
    ef::ObjectRef pageLabel;
    ef::ObjectRef nextPage;
    ef::ObjectRef previousPage;

    static void describe(ef::ClassBuilder<PackList>& c);

    /// Reads the packs again and shows the panel at its first page, the chooser hidden.
    void open();
    /// Hides the panel and shows the chooser again.
    void close();
    void showNextPage();
    void showPreviousPage();
    /// Plays the level on row `row` of the page shown, when it is unlocked and loads.
    void pick(int row);

    void onFrame() override;

    struct Entry {
        std::string text;
        int pack = -1;
        int level = -1;  // -1: the pack's heading (or a notice)
        bool playable = false;
    };
    /// What the list holds, one entry a row (tests read it).
    const std::vector<Entry>& entries() const { return entries_; }
    int page() const { return page_; }

  private:
    void fill();
    void showPage();

    std::vector<packs::Pack> packs_;
    std::vector<Entry> entries_;
    int page_ = 0;
};
