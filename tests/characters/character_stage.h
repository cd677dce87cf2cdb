#pragma once
// Tiny code-built stages for the character tests: solid blocks, trigger areas, on-screen buttons and the
// real character prefabs, with helpers that read and write component fields by their registered names.
#include <string>

#include <nlohmann/json.hpp>

#include "characters/fire_controller.h"
#include "characters/ice_controller.h"
#include "platform/ui/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/core/world.h"
#include "play/touch_button.h"

namespace chartest {

constexpr double kFrame = 1.0 / 60;

/// Every play flag back to its value at application start.
void resetPlayFlags();

/// Height of a standing character's origin above the surface under it.
constexpr float kStandHeight = 0.6f;

/// The character's rigid body and its vertical velocity.
ef::RigidBody& bodyOf(const ef::Component& c);
float vy(const ef::Component& c);
/// MoveDirection of a character.
ef::Vec2 moveDirection(const ef::Component& c);

/// A registered field's value as the dump shows it.
nlohmann::ordered_json fieldOf(const ef::Component& c, const std::string& name);
/// Sets a registered field from scene JSON; object paths resolve in the component's world.
void setField(ef::Component& c, const std::string& name, const nlohmann::json& value);

struct Stage {
    ef::World world;

    Stage();
    ~Stage();

    /// A static block centred on `center`, `size` wide and high, turned by `rotation` degrees.
    ef::GameObject& block(const std::string& name, ef::Vec2 center, ef::Vec2 size, float rotation = 0,
                          const std::string& tag = "Untagged");
    /// A level floor whose top is y = 0, from x = -30 to 30.
    ef::GameObject& floor() { return block("Floor", {0, -0.5f}, {60, 1}); }
    /// A dynamic box tagged "box" (a pushable box).
    ef::GameObject& pushBox(const std::string& name, ef::Vec2 center, float size);
    /// A static trigger area.
    ef::GameObject& trigger(const std::string& name, ef::Vec2 center, ef::Vec2 size, const std::string& tag);
    /// The characters, from their prefabs, with their origin at `at`.
    FireController& fire(ef::Vec2 at);
    IceController& ice(ef::Vec2 at);
    /// An on-screen button object at the root.
    touchButton& button(const std::string& name);
    /// Binds a character's btnA / btnD / btnW to button objects by name.
    void wireButtons(ef::Component& character, const std::string& left, const std::string& right,
                     const std::string& jump);

    void run(int frames);
    void key(ef::Key k, bool down);
};

}  // namespace chartest
