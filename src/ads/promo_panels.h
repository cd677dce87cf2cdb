#pragma once
// Cross-promotion panels: a vertical list (`Type1Control`), a horizontal list with a picture download
// (`Type2Control`) and a single item with a quit button (`Type3Control`). Each list sizes its scroll
// content for its entries and spawns one copy of its item template per entry, laid out along the
// list inside the content and showing the entry's package and picture.

#include <string>
#include <vector>

#include "ads/promo_records.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace ef {
class UiRect;
}

/// Shared by both lists; `Vertical` picks the axis.
template <class Entry, bool Vertical>
class PromoList : public ef::Component {
  public:
    /// Size for the scroll view's rectangle; (0, 0) leaves it unchanged (scene).
    ef::Vec2 SizeScrollView;
    /// The scroll view's rectangle and the scroll content's (scene).
    ef::Ref<ef::UiRect> _rect;
    ef::Ref<ef::UiRect> _rectContent;
    /// Size of one item and gap between two; only the list's own axis is used (scene).
    ef::Vec2 sizeObj;
    ef::Vec2 distanceObj;
    /// The entries (scene); their number sizes the content.
    std::vector<Entry> ObjProfile;
    /// The item template spawned once per entry (scene).
    ef::ObjectRef ObjMore;

    void onFirstTick() override;

  protected:
    /// Spawns one item and, when it is laid out in the content, places it as item `i` with `entry`.
    void spawnItem(int i, const Entry* entry);
};

class Type1Control : public PromoList<Obj, true> {
  public:
    static void describe(ef::ClassBuilder<Type1Control>& c);
};

class Type2Control : public PromoList<Obj1, false> {
  public:
    /// Entries filled by img, one per index. Nothing creates it: img stores only where it holds `index`.
    static std::vector<Obj1> ObjLoadProfile;

    static void describe(ef::ClassBuilder<Type2Control>& c);

    /// Waiting routine: downloads the picture at `urlLoad` (the platform's download service: time-out,
    /// size cap, http and https only) and, when ObjLoadProfile holds `index`, puts a new entry there
    /// with that picture and spawns an item showing it. Started by whoever wants it
    /// (startRoutine(panel.img(url, i))); a failed download gives an entry without a picture.
    ef::Routine img(std::string urlLoad, int index);
};

class Type3Control : public ef::Component {
  public:
    /// The item template (scene).
    ef::ObjectRef ObjMore;

    static void describe(ef::ClassBuilder<Type3Control>& c);

    void onFirstTick() override;
    /// Does nothing.
    void ClickMe();
    /// Quits the application.
    void Close();
};

/// Marks a promotion item; no fields, no behaviour.
class itemMoreGame : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<itemMoreGame>&) {}
};

/// Content size for n items of `size` with gaps of `gap`, plus 100 units: n * size + (n - 1) * gap + 100.
float promoContentLength(int n, float size, float gap);
