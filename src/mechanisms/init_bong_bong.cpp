#include "mechanisms/init_bong_bong.h"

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
    if (xuatHien && !lienTuc) startRoutine(init());
    if (lienTuc && xuatHien) startRoutine(init2());
}

ef::Routine InitBongBong::init() {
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
    for (int i = 0; i <= index; ++i) release(i);
}

void InitBongBong::release(int i) {
    if (ef::AudioSource* s = audioNo.get()) s->play();
    ef::GameObject* tmpl = bongBong.get();
    if (!tmpl || i < 0 || static_cast<size_t>(i) >= pos.size()) return;
    ef::GameObject* at = pos[static_cast<size_t>(i)].get();
    if (!at) return;
    world().spawn(*tmpl, at->position(), at->rotation()).setShown(true);
}
