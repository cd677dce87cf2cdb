/*
 * Converts sorting layers between their scene names and enum values, lists a sprite's data fields,
 * and chooses which look is shown. Reading and writing share one name table, so a valid layer that
 * is written reads back as the same layer.
 */
#include "platform/media/sprite.h"

#include <array>

#include "platform/media/animator.h"
#include "platform/core/registry.h"

namespace ef {

namespace {
// Indexed by the enum's value, so the order must match SortingLayer: "terrain" at index 1 is
// Terrain.
constexpr std::array<std::string_view, 6> kLayerNames = {"background", "terrain", "default",
                                                         "characters", "effects", "foreground"};
}

bool sortingLayerFromName(std::string_view name, SortingLayer& out) {
    for (size_t i = 0; i < kLayerNames.size(); ++i) {
        if (kLayerNames[i] == name) {
            out = static_cast<SortingLayer>(i);
            return true;
        }
    }
    return false;
}

std::string_view sortingLayerName(SortingLayer layer) {
    auto i = static_cast<size_t>(layer);
    // A value outside the table, such as 6, is named "default".
    return i < kLayerNames.size() ? kLayerNames[i] : "default";
}

std::string FieldTraits<SortingLayer, void>::read(const nlohmann::json& j, SortingLayer& v,
                                                  const FieldContext&) {
    // An empty string means success; on failure v keeps the value it had.
    if (j.is_string() && sortingLayerFromName(j.get<std::string>(), v)) return {};
    return "expected a sorting layer (background, terrain, default, characters, effects, foreground), got " +
           detail::describeJson(j);
}

void Sprite::describe(ClassBuilder<Sprite>& c) {
    c.field("look", &Sprite::look);
    c.field("size", &Sprite::size);
    c.field("color", &Sprite::color);
    c.field("sortingLayer", &Sprite::sortingLayer);
    c.field("order", &Sprite::order);
    c.field("flipX", &Sprite::flipX);
}

const std::string& Sprite::shownLook() const {
    if (auto* anim = object().get<Animator>(); anim && !anim->look().empty()) return anim->look();
    return look;
}

EF_COMPONENT(Sprite);

}  // namespace ef
