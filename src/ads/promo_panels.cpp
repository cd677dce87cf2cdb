#include "ads/promo_panels.h"

#include <memory>

#include "platform/core/image_download.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"

EF_COMPONENT(Type1Control);
EF_COMPONENT(Type2Control);
EF_COMPONENT(Type3Control);
EF_COMPONENT(itemMoreGame);

std::vector<Obj1> Type2Control::ObjLoadProfile;

namespace {

// Room left at the two ends of a list, together.
constexpr float kListMargin = 100;

// The fields live in the shared list class; the registration needs them as members of T.
template <class T, class V, class Base>
void listField(ef::ClassBuilder<T>& c, const char* name, V Base::*member) {
    c.field(name, static_cast<V T::*>(member));
}

template <class T>
void describeList(ef::ClassBuilder<T>& c) {
    listField(c, "SizeScrollView", &T::SizeScrollView);
    listField(c, "_rect", &T::_rect);
    listField(c, "_rectContent", &T::_rectContent);
    listField(c, "sizeObj", &T::sizeObj);
    listField(c, "distanceObj", &T::distanceObj);
    listField(c, "ObjProfile", &T::ObjProfile);
    listField(c, "ObjMore", &T::ObjMore);
}

// Shows the entry on a spawned item: its title (its package when it has none) in the item's first
// label, its picture in the image of a child named "Icon".
void fill(ef::GameObject& item, const PromoEntry& entry) {
    if (auto* label = item.getInChildren<ef::Text>()) {
        label->key.clear();  // the template's caption gives way to the game's title (or its package)
        label->text = entry._title.empty() ? entry._package : entry._title;
    }
    if (ef::GameObject* icon = item.find("Icon"))
        if (auto* image = icon->get<ef::Image>(); image && !entry._sprite.look.empty())
            image->picture = entry._sprite.look;
}

}  // namespace

float promoContentLength(int n, float size, float gap) {
    return size * static_cast<float>(n) + gap * static_cast<float>(n - 1) + kListMargin;
}

template <class Entry, bool Vertical>
void PromoList<Entry, Vertical>::onFirstTick() {
    if (SizeScrollView.x * SizeScrollView.x + SizeScrollView.y * SizeScrollView.y >= 1e-10f)
        if (ef::UiRect* view = _rect.get()) view->sizeDelta = SizeScrollView;
    int n = static_cast<int>(ObjProfile.size());
    float length = Vertical ? promoContentLength(n, sizeObj.y, distanceObj.y)
                            : promoContentLength(n, sizeObj.x, distanceObj.x);
    if (ef::UiRect* content = _rectContent.get())
        content->sizeDelta = Vertical ? ef::Vec2{0, length} : ef::Vec2{length, 0};
    for (int i = 0; i < n; ++i) spawnItem(i, &ObjProfile[static_cast<size_t>(i)]);
}

template <class Entry, bool Vertical>
void PromoList<Entry, Vertical>::spawnItem(int i, const Entry* entry) {
    ef::GameObject* original = ObjMore.get();
    if (!original) return;
    ef::UiRect* content = _rectContent.get();
    ef::GameObject* parent = content ? &content->object() : nullptr;
    ef::GameObject& item = world().spawnHidden(*original, parent);
    // Item i sits after i items and i gaps, half the margin in from the list's start.
    if (auto* rect = item.get<ef::UiRect>(); rect && content) {
        float at = kListMargin / 2 + static_cast<float>(i) * (Vertical ? sizeObj.y + distanceObj.y
                                                                        : sizeObj.x + distanceObj.x);
        rect->anchorMin = rect->anchorMax = Vertical ? ef::Vec2{0.5f, 1} : ef::Vec2{0, 0.5f};
        rect->pivot = Vertical ? ef::Vec2{0.5f, 1} : ef::Vec2{0, 0.5f};
        rect->anchoredPosition = Vertical ? ef::Vec2{0, -at} : ef::Vec2{at, 0};
        rect->sizeDelta = sizeObj;
    }
    if (entry) fill(item, *entry);
    item.setShown(true);
}

template class PromoList<Obj, true>;
template class PromoList<Obj1, false>;

void Type1Control::describe(ef::ClassBuilder<Type1Control>& c) {
    describeList(c);
}

void Type2Control::describe(ef::ClassBuilder<Type2Control>& c) {
    describeList(c);
}

ef::Routine Type2Control::img(std::string urlLoad, int index) {
    std::shared_ptr<ef::ImageDownload> download = world().services().downloads().start(urlLoad);
    // The worker hands the picture over on the game thread; look once a frame.
    while (!download->finished()) co_await ef::wait(0);
    if (index < 0 || static_cast<size_t>(index) >= ObjLoadProfile.size()) co_return;
    Obj1& entry = ObjLoadProfile[static_cast<size_t>(index)];
    entry = Obj1{};
    if (download->ok()) {
        const ef::Picture& picture = download->picture();
        entry._sprite = {download->pictureName(), picture.width, picture.height, 0, 0, true};
    }
    spawnItem(index, &entry);
}

void Type3Control::describe(ef::ClassBuilder<Type3Control>& c) {
    c.field("ObjMore", &Type3Control::ObjMore);
    c.operation("ClickMe", &Type3Control::ClickMe);
    c.operation("Close", &Type3Control::Close);
}

void Type3Control::onFirstTick() {
    ef::GameObject* original = ObjMore.get();
    if (!original) return;
    ef::GameObject& item = world().spawnHidden(*original, original->parent());
    item.setShown(true);
}

void Type3Control::ClickMe() {}

void Type3Control::Close() {
    world().services().quit();
}
