#pragma once
// The drawing backend seen by the world: called once per frame in the drawing phase.

namespace ef {

class World;

class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void draw(World& world) = 0;
};

}  // namespace ef
