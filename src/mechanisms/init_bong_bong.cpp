/*
 * Releases bubbles in a repeating cycle driven by the frame handler and one ready flag. A ready
 * frame starts the routine of the current mode, which lowers the flag, waits, raises it again and
 * releases, so the next frame can begin another wait.
 */
#include "mechanisms/init_bong_bong.h"

#include <string>

#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/media/audio_source.h"

void InitBongBong::describe(ef::ClassBuilder<InitBongBong>& c) {
    c.field("pos", &InitBongBong::pos).required();
    c.field("bongBong", &InitBongBong::bongBong).required();
    c.field("lienTuc", &InitBongBong::lienTuc);
    c.field("timeLienTuc", &InitBongBong::timeLienTuc);
    c.field("index2", &InitBongBong::index2);
    c.field("timeXuathien", &InitBongBong::timeXuathien);
    c.field("index", &InitBongBong::index);
    c.field("a", &InitBongBong::a);
    c.field("xuatHien", &InitBongBong::xuatHien);
    c.field("audioNo", &InitBongBong::audioNo);
}
EF_COMPONENT(InitBongBong);

void InitBongBong::onCreate() {
    audioNo = ef::Ref<ef::AudioSource>(object().get<ef::AudioSource>());
}

void InitBongBong::onFrame() {
    // The two tests differ on `lienTuc`, so a frame starts one mode at most; without the ready
    // flag every frame would add another waiting routine.
    if (xuatHien && !lienTuc) startRoutine(init());
    if (lienTuc && xuatHien) startRoutine(init2());
}

ef::Routine InitBongBong::init() {
    // Drawn before the wait and kept in `a` until the release.
    a = world().services().randomInt(0, index2);
    xuatHien = false;
    co_await ef::wait(timeLienTuc);
    xuatHien = true;
    release(a);
}

ef::Routine InitBongBong::init2() {
    xuatHien = false;
    co_await ef::wait(timeXuathien);
    xuatHien = true;
    // An `index` of 2 releases three bubbles, at points 0, 1 and 2; a negative one releases none.
    for (int i = 0; i <= index; ++i) release(i);
}

void InitBongBong::release(int i) {
    if (ef::AudioSource* s = audioNo.get()) s->play();
    ef::GameObject* tmpl = bongBong.get();
    ef::GameObject* at =
        i >= 0 && static_cast<size_t>(i) < pos.size() ? pos[static_cast<size_t>(i)].get() : nullptr;
    // Reached for an index out of range and also for a list entry that is empty.
    if (!at) {
        // Too few points for the mode's index2 / index: say so once rather than fail quietly.
        if (!warned_) log(object().path() + ": InitBongBong.pos has no spawn point " + std::to_string(i));
        warned_ = true;
        return;
    }
    if (!tmpl) return;
    world().spawn(*tmpl, at->position(), at->rotation()).setShown(true);
}
