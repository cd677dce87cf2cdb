#include "characters/character_controller.h"

#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/ui/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/core/world.h"
#include "play/controls.h"
#include "play/input_manager.h"
#include "play/players.h"

namespace {
constexpr float kJumpSpeed = 6.5f;
/// Below this vertical speed a touching surface counts as stood on (contact persists).
constexpr float kSettledSpeed = 0.1f;
/// A box or the other character sets the running direction only when touched this far below the
/// origin, so brushing its side does not.
constexpr float kStandDepth = 0.5f;
constexpr float kReviveReach = 5000.0f;
constexpr float kLaserGraceSeconds = 2.0f;

bool runPressed(const ef::Ref<touchButton>& b) {
    return b && (b->CurrentState == ButtonState::PressedDown || b->CurrentState == ButtonState::Held);
}

bool isWallNormal(ef::Vec2 n) {
    return n.x == 1.0f || n.x == -1.0f;
}
}  // namespace

// --- Lifecycle -------------------------------------------------------------------------------------

void CharacterController::onCreate() {
    playerSpeed = 3.0f;
    jumped = true;
    // The character rides what it stands on by becoming its child; it must never go with it.
    object().setRider(true);
}

void CharacterController::onFirstTick() {
    *rules_.dieLaze = false;
    *rules_.Die = false;
    faceRight = true;
    anim = ef::Ref<ef::Animator>(object().get<ef::Animator>());
    rb = ef::Ref<ef::RigidBody>(object().get<ef::RigidBody>());
    col = ef::Ref<ef::Collider>(object().get<ef::Collider>());
    audioJump = ef::Ref<ef::AudioSource>(object().get<ef::AudioSource>());
    *rules_.canMove = true;
    *rules_.canJump = true;
    laserGrace_ = false;
}

// --- Frame tick --------------------------------------------------------------------------------------

bool CharacterController::twoPlayerLevel() const {
    InputManager* m = InputManager::manager.get();
    return m && m->twoPlayer();
}

bool CharacterController::underControl() const {
    return twoPlayerLevel() || InputManager::fire == rules_.controlledWhenFire;
}

void CharacterController::useTouchButtons(ef::Ref<touchButton> left, ef::Ref<touchButton> right,
                                          ef::Ref<touchButton> jump) {
    btnA = std::move(left);
    btnD = std::move(right);
    btnW = std::move(jump);
}

void CharacterController::hideTouchButtons() {
    for (const auto* b : {&btnA, &btnD, &btnW})
        if (touchButton* t = b->get()) t->object().setShown(false);
}

void CharacterController::onFrame() {
    readRunInput();
    if (*rules_.canJump && underControl() && jumpRequested() && jumped) Jump();
    float vy = rb ? rb->velocity().y : 0.0f;
    if (vy == 0.0f || ground) jumped = true;
    if (anim) anim->setFloat("rbY", vy);
    if (lasersKill() && *rules_.dieLaze && !laserGrace_) {
        if (rules_.logsLaserDeath) log("die");
        deathSteps();
        *rules_.dieLaze = false;
    }
}

void CharacterController::readRunInput() {
    bool left = controls::held(world(), controls::Left), right = controls::held(world(), controls::Right);
    if (twoPlayerLevel()) {
        players::Steer s = players::steer(world(), rules_.controlledWhenFire);
        left = s.left;
        right = s.right;
    }
    if (!*rules_.canMove || !underControl()) {
        move = {0, 0};
        setBool("isRun", false);
    } else if (runPressed(btnA) || left) {
        move = {-1, 0};
        setBool("isRun", true);
        if (faceRight) flip();
    } else if (runPressed(btnD) || right) {
        move = {1, 0};
        setBool("isRun", true);
        if (!faceRight) flip();
    } else {
        move = {0, 0};
        setBool("isRun", false);
    }
}

bool CharacterController::jumpRequested() const {
    // Only Held: the press's first frame (PressedDown) does not jump.
    bool key = twoPlayerLevel() ? players::steer(world(), rules_.controlledWhenFire).jump
                                : controls::held(world(), controls::Jump);
    return (btnW && btnW->CurrentState == ButtonState::Held) || key;
}

void CharacterController::flip() {
    faceRight = !faceRight;
    ef::Vec3 s = object().localScale();
    s.x = -s.x;
    object().setLocalScale(s);
}

void CharacterController::Jump() {
    if (!ground) return;
    if (audioJump) audioJump->play();
    jumped = false;
    ground = false;
    object().setParent(nullptr, true);
    if (rb) rb->setVelocity({0, kJumpSpeed});
    setBool("isRun", false);
}

// --- Movement ------------------------------------------------------------------------------------------

void CharacterController::onPhysicsStep() {
    Movement(move);
}

void CharacterController::Movement(ef::Vec2 input) {
    float m = input.x;
    if (m == 0) return;
    if (ObjCan) {
        float s = m >= 0 ? 1.0f : -1.0f;
        float t = ObjCan->position().x - object().position().x >= 0 ? 1.0f : -1.0f;
        if (s == t) return;  // pushing into the blocking object
        displace(m);
        ObjCan.reset();
        return;
    }
    displace(m);
}

void CharacterController::displace(float m) {
    // The smoothed frame time, not the step length: every step between two frames moves as far.
    float d = m * playerSpeed * world().time().smoothDeltaTime();
    ef::Vec3 p = object().position();
    if (ground)
        p = {p.x + d * MoveDirection.y, p.y - d * MoveDirection.x, p.z};  // along the surface
    else
        p = {p.x + d, p.y, p.z};
    object().setPosition(p);
}

// --- Contacts ------------------------------------------------------------------------------------------

bool CharacterController::isOtherCharacterOrBox(std::string_view tag) const {
    return tag == "box" || tag == rules_.otherCharacterTag;
}

void CharacterController::attachTo(const ef::Contact& c) {
    if (c.otherTag != rules_.noRideTag && c.other && object().parent() != c.other)
        object().setParent(c.other, true);
}

void CharacterController::groundBranch(const ef::Contact& c) {
    ground = true;
    MoveDirection = c.points[0].normal;
    attachTo(c);
}

void CharacterController::onContactBegin(const ef::Contact& c) {
    float y = object().position().y;
    const ef::ContactPoint& p0 = c.points[0];
    if (c.enabled && !isOtherCharacterOrBox(c.otherTag)) {
        if (c.pointCount == 1) {
            if (p0.point.y < y) {
                if (!isWallNormal(p0.normal))
                    groundBranch(c);
                else
                    ObjCan = ef::ObjectRef(c.other);
            }
        } else if (c.pointCount == 2) {
            if (p0.point.y != c.points[1].point.y)
                ObjCan = ef::ObjectRef(c.other);
            else if (p0.point.y < y)
                groundBranch(c);
        }
    }
    // Boxes and the other character: stood on, never ridden.
    if (isOtherCharacterOrBox(c.otherTag) && c.pointCount == 1 && p0.point.y < y) {
        ground = true;
        if (y - p0.point.y >= kStandDepth) MoveDirection = p0.normal;
    }
}

void CharacterController::onContactPersist(const ef::Contact& c) {
    float y = object().position().y;
    float vy = rb ? rb->velocity().y : 0.0f;
    const ef::ContactPoint& p0 = c.points[0];
    bool general = c.enabled && !isOtherCharacterOrBox(c.otherTag) && c.otherTag != rules_.deadlyTag &&
                   c.otherTag != "black";
    if (general) {
        if (c.pointCount == 1 && p0.point.y < y) {
            hs = {p0.point.x, p0.point.y + 1, 0};
            if (vy <= kSettledSpeed) {
                if (!isWallNormal(p0.normal)) {
                    MoveDirection = p0.normal;
                    attachTo(c);
                } else {
                    ObjCan = ef::ObjectRef(c.other);
                }
            }
        } else if (c.pointCount == 2 && p0.point.y == c.points[1].point.y) {
            if (vy <= kSettledSpeed) {
                if (p0.point.y < y) {
                    hs = {p0.point.x, p0.point.y + 1, 0};
                    MoveDirection = p0.normal;
                    attachTo(c);
                }
            } else {
                ObjCan = ef::ObjectRef(c.other);
            }
        }
    }
    if (c.otherTag == "box" && c.pointCount == 1 && p0.point.y < y && y - p0.point.y >= kStandDepth)
        MoveDirection = p0.normal;
}

void CharacterController::onContactEnd(const ef::Contact& c) {
    if (c.enabled && c.other && c.other == object().parent()) {
        object().setParent(nullptr, true);
        setBool("isRun", false);
    }
    // Pressed against a wall, the feet's contact ends while the body's goes on: the wall stays the
    // blocking object until no collider of the character touches it.
    if (c.other == ObjCan.get() && !(c.other && world().physics().touching(object(), *c.other))) ObjCan.reset();
    if (rules_.snowRearmsJump) {
        if (c.otherTag == "snow") {
            playerSpeed = 3.0f;
            *rules_.canJump = true;
        }
        if (c.otherTag == "freeze") {
            playerSpeed = 3.0f;
            *rules_.canJump = true;
        }
    }
}

void CharacterController::onTriggerEnter(const ef::TriggerContact& t) {
    // The death switches every collider off, so a pool entered by both colliders kills once: the
    // engine drops the events of colliders disabled since they were queued.
    if (t.otherTag == rules_.deadlyTag) deathSteps();
    if (t.otherTag == "black") deathSteps();
}

// --- Death and revival -----------------------------------------------------------------------------

void CharacterController::deathSteps() {
    *rules_.Die = true;
    if (sang) sang->setShown(false);
    if (anim) {
        anim->setEnabled(true);
        anim->setBool("isDie", true);
    }
    *rules_.canMove = false;
    *rules_.canJump = false;
    setCollidersEnabled(false);
    if (audioDie) audioDie->play();
    if (rb) {
        rb->setVelocity({0, 0.1f});
        rb->setKinematic(true);
    }
}

void CharacterController::setCollidersEnabled(bool enabled) {
    if (col) col->setEnabled(enabled);
    for (auto& c : object().components())
        if (auto* other = dynamic_cast<ef::Collider*>(c.get())) other->setEnabled(enabled);
}

void CharacterController::pDie() {
    if (InputManager::manager) InputManager::manager->die();
}

void CharacterController::pVic() {
    object().setShown(false);
    InputManager* m = InputManager::manager.get();
    if (!m) return;
    const ef::ObjectRef& other = m->*rules_.otherInManager;
    // With two players each keeps their own character: nothing to hand over.
    if (other && other->shown() && !twoPlayerLevel()) InputManager::fire = !rules_.controlledWhenFire;
}

void CharacterController::hoisinh() {
    world().time().setClockRate(1);
    *rules_.Die = false;
    if (popHS) popHS->setShown(false);
    if (anim) {
        anim->setBool("isDie", false);
        anim->play(std::string(rules_.idleState));
    }
    object().setPosition(ef::moveTowards(object().position(), hs, kReviveReach));
    if (sang) sang->setShown(true);
    *rules_.canMove = true;
    *rules_.canJump = true;
    setCollidersEnabled(true);
    if (rb) {
        rb->setVelocity({0, 0});
        rb->setKinematic(false);
    }
    if (lasersKill()) startRoutine(hsCanDie());
}

ef::Routine CharacterController::hsCanDie() {
    // A grace period after the revival: the laser still raises `dieLaze` while the character stands in
    // the beam, but those hits do not count. At the end the pending hit is dropped, so only hits after
    // the grace period kill.
    laserGrace_ = true;
    co_await ef::wait(kLaserGraceSeconds);
    laserGrace_ = false;
    *rules_.dieLaze = false;
}

void CharacterController::setBool(const char* name, bool value) {
    if (anim) anim->setBool(name, value);
}
