#pragma once
// A picture drawn at its object's transform: the look (a name the renderer draws procedurally), its
// size in world units, a tint, and where it sorts among the other sprites.

#include <string>

#include "platform/core/component.h"
#include "platform/core/field_traits.h"
#include "platform/core/math.h"

namespace ef {

template <class T>
class ClassBuilder;

/// Drawing layers, back to front. Scene data names them in lower case.
enum class SortingLayer : int { Background, Terrain, Default, Characters, Effects, Foreground };

/// "background" ... "foreground" -> layer; false for another name.
bool sortingLayerFromName(std::string_view name, SortingLayer& out);
std::string_view sortingLayerName(SortingLayer layer);

template <>
struct FieldTraits<SortingLayer, void> {
    static std::string typeName() {
        return "sorting layer (background|terrain|default|characters|effects|foreground)";
    }
    static std::string read(const nlohmann::json& j, SortingLayer& v, const FieldContext&);
    static nlohmann::ordered_json write(SortingLayer v) { return std::string(sortingLayerName(v)); }
    static void copy(SortingLayer& d, const SortingLayer& s, const CopyMap&) { d = s; }
};

class Sprite : public Component {
  public:
    static void describe(ClassBuilder<Sprite>& c);

    /// Name of the picture ("terrain", "fire_idle", ...); unknown names draw a placeholder.
    std::string look = "default";
    /// Size in world units before the object's scale.
    Vec2 size{1, 1};
    /// Multiplied into the picture's colours (alpha included).
    Color color;
    SortingLayer sortingLayer = SortingLayer::Default;
    /// Order within the sorting layer; higher draws later (in front).
    int order = 0;
    /// Mirrors the picture left to right.
    bool flipX = false;

    /// The look on screen: the current animation state's look when the object's animator has one,
    /// else `look`.
    const std::string& shownLook() const;
};

}  // namespace ef
