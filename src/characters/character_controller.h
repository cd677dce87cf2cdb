#pragma once
// What the fire and the ice character share: running along the surface stood on and riding it, being
// stopped by walls, jumping, the ground tests of contacts, dying and being revived. FireController and
// IceController are this with their own play flags, tags and field lists (CharacterRules).

#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "play/touch_button.h"

namespace ef {
class AudioSource;
class RigidBody;
class Animator;
class Collider;
}  // namespace ef

class InputManager;

/// Where the two characters differ.
struct CharacterRules {
    // The character's own play flags.
    bool* canMove;
    bool* canJump;
    bool* Die;
    bool* dieLaze;
    /// The value of `InputManager::fire` under which this character takes input.
    bool controlledWhenFire;
    /// The other character's tag: stood on like a box.
    std::string_view otherCharacterTag;
    /// The trigger tag deadly to this character alone; no revival point is recorded on it.
    std::string_view deadlyTag;
    /// Surfaces with this tag are stood on without being ridden.
    std::string_view noRideTag;
    /// The animation state the revival plays.
    std::string_view idleState;
    /// The other character's object on the level controller (read by `pVic`).
    ef::ObjectRef InputManager::*otherInManager;
    /// A laser death writes "die" to the debug log first.
    bool logsLaserDeath;
    /// A contact with "snow" or "freeze" ending allows jumping again.
    bool snowRearmsJump;
};

class CharacterController : public ef::Component {
  public:
    /// Played at death.
    ef::Ref<ef::AudioSource> audioDie;
    /// Standing: set when a contact begins under the character, cleared only by a jump.
    bool ground = false;
    /// The glow: hidden at death, shown at revival.
    ef::ObjectRef sang;
    /// Marker over the character under control; shown and hidden by the level controller only.
    ef::ObjectRef arrow;
    /// The blocking object: a wall the character touches sideways. Empty: none, or since removed.
    ef::ObjectRef ObjCan;
    /// The revival offer panel; hidden by the revival.
    ef::ObjectRef popHS;

    /// Revives the character at its revival point (the level controller, after a rewarded video).
    void hoisinh();
    /// End of the death animation (animation event): reports the death to the level controller.
    void pDie();
    /// End of the victory animation (animation event): hides the character and hands control over
    /// (in one-player play).
    void pVic();
    /// Two-player touch play: this character's own left, right and jump buttons.
    void useTouchButtons(ef::Ref<touchButton> left, ef::Ref<touchButton> right, ef::Ref<touchButton> jump);
    /// Hides the one-player buttons this character reads.
    void hideTouchButtons();

    void onCreate() override;
    void onFirstTick() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onContactBegin(const ef::Contact& c) override;
    void onContactPersist(const ef::Contact& c) override;
    void onContactEnd(const ef::Contact& c) override;
    void onTriggerEnter(const ef::TriggerContact& t) override;

  protected:
    explicit CharacterController(const CharacterRules& rules) : rules_(rules) {}
    /// The level has lasers: a laser hit kills only while this is true (`colaze` / `coLaze`).
    virtual bool lasersKill() const = 0;

    /// Played at each jump; taken on the first tick.
    ef::Ref<ef::AudioSource> audioJump;
    /// Running speed, world units per second.
    float playerSpeed = 3.0f;
    ef::Ref<ef::RigidBody> rb;
    bool faceRight = true;
    ef::Ref<ef::Animator> anim;
    /// Left, right and jump buttons.
    ef::Ref<touchButton> btnA;
    ef::Ref<touchButton> btnD;
    ef::Ref<touchButton> btnW;
    /// Contact normal of the surface stood on; running moves at right angles to it.
    ef::Vec2 MoveDirection;
    /// Jump latch: cleared by a jump, set again by the frame tick.
    bool jumped = true;
    /// Last frame's input: (-1, 0), (1, 0) or (0, 0).
    ef::Vec2 move;
    /// The character's collider (the first of its own; disabling it takes every one of them out).
    ef::Ref<ef::Collider> col;
    /// The revival point.
    ef::Vec3 hs;

  private:
    bool underControl() const;
    /// The level is played by two, each steering one character.
    bool twoPlayerLevel() const;
    void readRunInput();
    bool jumpRequested() const;
    void flip();
    void Jump();
    void Movement(ef::Vec2 input);
    void displace(float m);
    void groundBranch(const ef::Contact& c);
    void attachTo(const ef::Contact& c);
    bool isOtherCharacterOrBox(std::string_view tag) const;
    void deathSteps();
    void setCollidersEnabled(bool enabled);
    ef::Routine hsCanDie();
    void setBool(const char* name, bool value);

    const CharacterRules& rules_;
    /// While the revival's grace period runs, laser hits do not count.
    bool laserGrace_ = false;
};
