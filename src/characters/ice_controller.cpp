/*
 * Sets up the ice character on top of the shared controller, which holds all the behaviour. The
 * rule table points at this class's static flags and names the tags, idle state and switches that
 * differ; the constructor passes it to the base, and describe registers the fields, flags and
 * operations by name.
 */
#include "characters/ice_controller.h"

#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "play/input_manager.h"

EF_COMPONENT(IceController);

// Separate variables from the fire character's flags, so one character can be dead or barred from
// moving while the other plays on.
bool IceController::canMove = false;
bool IceController::canJump = false;
bool IceController::Die = false;
bool IceController::dieLaze = false;

namespace {
// Designated initialisers must follow the declaration order in CharacterRules, so a rule inserted
// there takes the same place here.
constexpr CharacterRules kIceRules{
    .canMove = &IceController::canMove,
    .canJump = &IceController::canJump,
    .Die = &IceController::Die,
    .dieLaze = &IceController::dieLaze,
    .controlledWhenFire = false,
    .otherCharacterTag = "Player",
    .deadlyTag = "Fire",
    .noRideTag = "watter",
    .idleState = "IceIdle",
    .otherInManager = &InputManager::Pfire,
    .logsLaserDeath = true,
    .snowRearmsJump = true,
};
}  // namespace

IceController::IceController() : CharacterController(kIceRules) {}

void IceController::describe(ef::ClassBuilder<IceController>& c) {
    using I = IceController;
    c.field<float>("playerSpeed", &I::playerSpeed);
    c.field<ef::Ref<ef::AudioSource>>("audioJump", &I::audioJump);
    c.field<ef::Ref<ef::AudioSource>>("audioDie", &I::audioDie);
    c.field<bool>("ground", &I::ground);
    c.field<ef::Ref<ef::RigidBody>>("rb", &I::rb);
    c.field<bool>("faceRight", &I::faceRight);
    c.field<ef::ObjectRef>("arrow", &I::arrow);
    c.field<ef::ObjectRef>("sang", &I::sang);
    c.field<ef::Ref<ef::Animator>>("anim", &I::anim);
    c.field<ef::Vec2>("MoveDirection", &I::MoveDirection);
    c.field<ef::Ref<touchButton>>("btnA", &I::btnA);
    c.field<ef::Ref<touchButton>>("btnD", &I::btnD);
    c.field<ef::Ref<touchButton>>("btnW", &I::btnW);
    c.field<bool>("jumped", &I::jumped);
    c.field<ef::ObjectRef>("ObjCan", &I::ObjCan);
    c.field<ef::ObjectRef>("popHS", &I::popHS);
    c.field<ef::Vec2>("move", &I::move);
    c.field<ef::Vec3>("hs", &I::hs);
    c.field<ef::Ref<ef::Collider>>("col", &I::col);
    // Spelled coLaze here but colaze in FireController, in the registered name too; lasersKill()
    // hides the difference from the base class.
    c.field<bool>("coLaze", &I::coLaze);
    c.staticField("canMove", &I::canMove);
    c.staticField("canJump", &I::canJump);
    c.staticField("Die", &I::Die);
    c.staticField("dieLaze", &I::dieLaze);
    c.operation("hoisinh", &I::hoisinh);
    c.operation("pDie", &I::pDie);
    c.operation("pVic", &I::pVic);
}
