/*
 * Flattens packs and their levels into one list of text rows and shows a page of it at a time.
 * Opening rebuilds the list, goes to the first page and swaps the chooser for the panel; the page
 * buttons move the page number and redraw. Drawing and picking both turn a row into an entry as
 * page times rows per page plus row, so they agree on what a row means. An entry refers to its
 * pack by index, which ties the entry list to the pack list it was built from.
 */
#include "frontend/pack_list.h"

#include "platform/core/world.h"
#include "platform/scene/settings.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_widgets.h"

EF_COMPONENT(PackList);

namespace {

void setShown(const ef::ObjectRef& o, bool shown) {
    if (ef::GameObject* g = o.get()) g->setShown(shown);
}

// Cuts to n bytes with the dots included: a 100-byte error with n = 80 keeps 77 bytes and adds
// "...". The subtraction is unsigned, so n must be at least 3.
std::string shortened(const std::string& s, size_t n) {
    return s.size() <= n ? s : s.substr(0, n - 3) + "...";
}

}  // namespace

void PackList::describe(ef::ClassBuilder<PackList>& c) {
    c.field("panel", &PackList::panel);
    c.field("chooser", &PackList::chooser);
    c.field("rows", &PackList::rows);
    c.field("pageLabel", &PackList::pageLabel);
    c.field("nextPage", &PackList::nextPage);
    c.field("previousPage", &PackList::previousPage);
    c.operation("open", &PackList::open);
    c.operation("close", &PackList::close);
    c.operation("showNextPage", &PackList::showNextPage);
    c.operation("showPreviousPage", &PackList::showPreviousPage);
    c.operation("pick", &PackList::pick);
}

// Rebuilds both lists together, because each entry's pack number is a position in packs_.
// Replacing one without the other would make pick choose from the wrong pack.
void PackList::fill() {
    const ef::WorldOptions& o = world().options();
    std::string folder = packs::packsFolderFor(o.settingsPath);
    packs_ = packs::findPacks(folder, o.assetRoot, true);
    entries_.clear();
    const ef::Settings& settings = world().settings();
    const ef::Catalogue& texts = world().catalogue();
    for (size_t p = 0; p < packs_.size(); ++p) {
        const packs::Pack& pack = packs_[p];
        int ip = static_cast<int>(p);
        // A pack with an error gets a single unplayable row and none of its levels; the loop then
        // goes on to the next pack.
        if (!pack.error.empty()) {
            entries_.push_back(
                {texts.format("packs.packBroken", {{"pack", pack.id}, {"error", shortened(pack.error, 80)}}), ip, -1,
                 false});
            continue;
        }
        entries_.push_back(
            {texts.format("packs.byAuthor", {{"name", pack.name}, {"author", pack.author}, {"version", pack.version}}),
             ip, -1, false});
        // The won levels are the first ones of the pack: a count of 2 marks indexes 0 and 1, shown
        // as levels 1 and 2.
        int won = packs::wonCount(settings, pack);
        for (size_t l = 0; l < pack.levels.size(); ++l) {
            const packs::PackLevel& level = pack.levels[l];
            int il = static_cast<int>(l);
            std::string text = "    " + std::to_string(l + 1) + ". " + level.title;
            bool open = packs::unlocked(settings, pack, il);
            // The order decides which note shows: an error hides the locked note, and a locked
            // level is not marked as won.
            if (!level.error.empty())
                text += "  - " + texts.format("packs.levelBroken", {{"error", shortened(level.error, 70)}});
            else if (!open)
                text += "  " + texts.text("packs.locked");
            else if (il < won)
                text += "  " + texts.text("packs.won");
            entries_.push_back({text, ip, il, open && level.error.empty()});
        }
    }
    // Every pack adds at least one row, so the list is empty here only when no pack was found. The
    // notice's -1 indexes are never used, since it isn't playable.
    if (entries_.empty())
        entries_.push_back({folder.empty() ? texts.text("packs.noFolder")
                                           : texts.format("packs.none", {{"folder", shortened(folder, 70)}}),
                            -1, -1, false});
}

void PackList::showPage() {
    const int per = static_cast<int>(rows.size());
    // Rounds up: 23 entries on 10 rows give (23 + 9) / 10 = 3 pages. A list without rows counts as
    // one page, which avoids dividing by zero.
    const int pages = per == 0 ? 1 : (static_cast<int>(entries_.size()) + per - 1) / per;
    // The page buttons change page_ without checking it, so this clamp is what keeps it within the
    // list.
    page_ = std::clamp(page_, 0, std::max(0, pages - 1));
    for (int r = 0; r < per; ++r) {
        size_t at = static_cast<size_t>(page_ * per + r);
        ef::GameObject* row = rows[static_cast<size_t>(r)].get();
        if (!row) continue;
        // Rows past the end of the last page are hidden: with 23 entries on 10 rows, page_ 2 fills
        // rows 0 to 2 only.
        row->setShown(at < entries_.size());
        if (at >= entries_.size()) continue;
        const Entry& e = entries_[at];
        if (ef::GameObject* label = row->child("Label"))
            if (auto* t = label->get<ef::Text>()) {
                t->text = e.text;
                // White marks a playable level, yellow a heading or notice (level -1), grey a
                // locked or broken level.
                t->color = e.playable    ? ef::Color{1, 1, 1, 1}
                           : e.level < 0 ? ef::Color{1, 0.86f, 0.45f, 1}
                                         : ef::Color{0.65f, 0.68f, 0.76f, 1};
            }
    }
    if (ef::GameObject* l = pageLabel.get())
        if (auto* t = l->get<ef::Text>())
            t->text = world().catalogue().format(
                "packs.page", {{"page", std::to_string(page_ + 1)}, {"pages", std::to_string(pages)}});
    setShown(nextPage, page_ + 1 < pages);
    setShown(previousPage, page_ > 0);
}

void PackList::open() {
    fill();
    page_ = 0;
    setShown(chooser, false);
    setShown(panel, true);
    showPage();
}

void PackList::close() {
    setShown(panel, false);
    setShown(chooser, true);
}

void PackList::showNextPage() {
    ++page_;
    showPage();
}

void PackList::showPreviousPage() {
    --page_;
    showPage();
}

// Headings, notices, locked and broken levels are all refused through the playable flag, and a row
// past the last entry by the size check. An error from starting the level goes to the log only.
void PackList::pick(int row) {
    size_t at = static_cast<size_t>(page_ * static_cast<int>(rows.size()) + row);
    if (row < 0 || at >= entries_.size() || !entries_[at].playable) return;
    const Entry& e = entries_[at];
    std::string err = packs::play(world(), packs_[static_cast<size_t>(e.pack)], e.level);
    if (!err.empty()) world().log().write("your levels: " + err);
}

void PackList::onFrame() {
    if (panel && panel->shown() && world().input().wentDown(ef::Key::Escape)) close();
}
