/*
 * Builds a world from the repository's assets and fills it with plain colliders and character
 * prefabs, so a test can play a scene frame by frame. Objects are created first, then wired by
 * name through the class registry, then moved on by running frames. The characters and the level
 * controller keep their play flags in statics that outlive a world, so Stage resets them both when
 * it is built and when it is destroyed. A test must therefore set such flags after constructing
 * its Stage.
 */
#include "characters/character_stage.h"

#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/shape_colliders.h"
#include "play/input_manager.h"

namespace chartest {

namespace {
// Resolves object paths in field JSON against one world. It holds only a reference, so it must not
// outlive that world.
class WorldPaths : public ef::FieldContext {
  public:
    explicit WorldPaths(ef::World& w) : world_(w) {}
    ef::GameObject* resolve(std::string_view path, std::string& error) const override {
        ef::GameObject* o = world_.find(path);
        if (!o) error = "no object '" + std::string(path) + "'";
        return o;
    }

  private:
    ef::World& world_;
};

ef::WorldOptions repoAssets() {
    ef::WorldOptions o;
    o.assetRoot = EF_SOURCE_DIR "/assets";
    return o;
}

// ASSERT_* cannot be used in a function returning a value, and there is no character to refer to
// on failure, so a missing prefab or component aborts the whole test program.
template <class T>
T& spawnCharacter(ef::World& world, const char* prefab, ef::Vec2 at) {
    ef::GameObject* tmpl = world.prefab(prefab);
    EXPECT_NE(tmpl, nullptr) << prefab;
    if (!tmpl) std::abort();
    ef::GameObject& obj = world.spawn(*tmpl, {at.x, at.y, 0}, 0);
    T* c = obj.get<T>();
    EXPECT_NE(c, nullptr) << prefab;
    if (!c) std::abort();
    return *c;
}
}  // namespace

void resetPlayFlags() {
    InputManager::manager.reset();
    InputManager::fire = false;
    InputManager::inGame = false;
    FireController::canMove = FireController::canJump = FireController::Die = FireController::dieLaze = false;
    IceController::canMove = IceController::canJump = IceController::Die = IceController::dieLaze = false;
}

// An unknown name fails the test but returns null JSON, so the caller carries on.
nlohmann::ordered_json fieldOf(const ef::Component& c, const std::string& name) {
    const ef::FieldInfo* f = c.classInfo().field(name);
    EXPECT_NE(f, nullptr) << c.classInfo().name << "." << name;
    return f ? f->write(c) : nlohmann::ordered_json();
}

// The ASSERT leaves only this function, not the calling test. An empty string from read means
// success.
void setField(ef::Component& c, const std::string& name, const nlohmann::json& value) {
    const ef::FieldInfo* f = c.classInfo().field(name);
    ASSERT_NE(f, nullptr) << c.classInfo().name << "." << name;
    WorldPaths paths(c.world());
    EXPECT_EQ(f->read(c, value, paths), "") << name;
}

ef::RigidBody& bodyOf(const ef::Component& c) {
    return *c.object().get<ef::RigidBody>();
}

float vy(const ef::Component& c) {
    return bodyOf(c).velocity().y;
}

ef::Vec2 moveDirection(const ef::Component& c) {
    auto j = fieldOf(c, "MoveDirection");
    return {j[0].get<float>(), j[1].get<float>()};
}

Stage::Stage() : world(repoAssets()) {
    resetPlayFlags();
}

Stage::~Stage() {
    resetPlayFlags();
}

ef::GameObject& Stage::block(const std::string& name, ef::Vec2 center, ef::Vec2 size, float rotation,
                             const std::string& tag) {
    auto& o = world.createObject(name);
    o.setTag(tag);
    o.setPosition({center.x, center.y, 0});
    o.setRotation(rotation);
    o.add<ef::BoxCollider>().size = size;
    return o;
}

// With rotation fixed the box slides when pushed instead of tipping over.
ef::GameObject& Stage::pushBox(const std::string& name, ef::Vec2 center, float size) {
    auto& o = block(name, center, {size, size}, 0, "box");
    o.add<ef::RigidBody>().fixedRotation = true;
    return o;
}

ef::GameObject& Stage::trigger(const std::string& name, ef::Vec2 center, ef::Vec2 size,
                               const std::string& tag) {
    auto& o = world.createObject(name);
    o.setTag(tag);
    o.setPosition({center.x, center.y, 0});
    auto& c = o.add<ef::BoxCollider>();
    c.size = size;
    c.isTrigger = true;
    return o;
}

FireController& Stage::fire(ef::Vec2 at) {
    return spawnCharacter<FireController>(world, "prefabs/fire.json", at);
}

IceController& Stage::ice(ef::Vec2 at) {
    return spawnCharacter<IceController>(world, "prefabs/ice.json", at);
}

touchButton& Stage::button(const std::string& name) {
    return world.createObject(name).add<touchButton>();
}

// The names are resolved at once, so the buttons must already exist.
void Stage::wireButtons(ef::Component& character, const std::string& left, const std::string& right,
                        const std::string& jump) {
    setField(character, "btnA", left);
    setField(character, "btnD", right);
    setField(character, "btnW", jump);
}

void Stage::run(int frames) {
    for (int i = 0; i < frames; ++i) world.runFrame(kFrame);
}

// Only queues the event, so a later run() has to process it. One down event holds the key until an
// up event is queued.
void Stage::key(ef::Key k, bool down) {
    world.input().queueKey(k, down);
}

}  // namespace chartest
