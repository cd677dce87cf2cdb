/*
 * Supplies what the shared controller needs to act as the fire character: storage for its static
 * play flags, a constant rule table, and the fields and operations it registers. The constructor
 * hands the table to CharacterController, which keeps a reference to it and reaches the flags
 * through the pointers inside. A write through the table and a write to FireController::canMove
 * therefore change the same variable.
 */
#include "characters/fire_controller.h"

#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "play/input_manager.h"

EF_COMPONENT(FireController);

// Being static, the flags outlive any one character object and keep their last value until code
// writes them again.
bool FireController::canMove = false;
bool FireController::canJump = false;
bool FireController::Die = false;
bool FireController::dieLaze = false;

namespace {
// The base class stores a reference, not a copy, so this table must have static lifetime.
constexpr CharacterRules kFireRules{
    .canMove = &FireController::canMove,
    .canJump = &FireController::canJump,
    .Die = &FireController::Die,
    .dieLaze = &FireController::dieLaze,
    .controlledWhenFire = true,
    .otherCharacterTag = "PlayerIce",
    .deadlyTag = "watter",
    .noRideTag = "Fire",
    .idleState = "FireIdle",
    .otherInManager = &InputManager::Pwater,
    .logsLaserDeath = false,
    .snowRearmsJump = false,
};
}  // namespace

FireController::FireController() : CharacterController(kFireRules) {}

void FireController::describe(ef::ClassBuilder<FireController>& c) {
    using F = FireController;
    // Protected members have to be named through the derived class here:
    // &CharacterController::audioJump would not compile.
    c.field<ef::Ref<ef::AudioSource>>("audioJump", &F::audioJump);
    c.field<ef::Ref<ef::AudioSource>>("audioDie", &F::audioDie);
    c.field<float>("playerSpeed", &F::playerSpeed);
    c.field<bool>("ground", &F::ground);
    c.field<ef::Ref<ef::RigidBody>>("rb", &F::rb);
    c.field<bool>("faceRight", &F::faceRight);
    c.field<ef::ObjectRef>("sang", &F::sang);
    c.field<ef::ObjectRef>("arrow", &F::arrow);
    c.field<ef::Ref<ef::Animator>>("anim", &F::anim);
    c.field<ef::Ref<touchButton>>("btnA", &F::btnA);
    c.field<ef::Ref<touchButton>>("btnD", &F::btnD);
    c.field<ef::Ref<touchButton>>("btnW", &F::btnW);
    c.field<ef::Vec2>("MoveDirection", &F::MoveDirection);
    c.field<bool>("jumped", &F::jumped);
    c.field<ef::ObjectRef>("ObjCan", &F::ObjCan);
    c.field<ef::Vec2>("move", &F::move);
    c.field<ef::Ref<ef::Collider>>("col", &F::col);
    c.field<ef::Vec3>("hs", &F::hs);
    c.field<ef::ObjectRef>("popHS", &F::popHS);
    c.field<bool>("colaze", &F::colaze);
    c.staticField("canMove", &F::canMove);
    c.staticField("canJump", &F::canJump);
    c.staticField("Die", &F::Die);
    c.staticField("dieLaze", &F::dieLaze);
    c.operation("hoisinh", &F::hoisinh);
    c.operation("pDie", &F::pDie);
    c.operation("pVic", &F::pVic);
}
