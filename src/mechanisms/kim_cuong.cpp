#include "mechanisms/kim_cuong.h"

#include "mechanisms/kc_blue_text.h"
#include "platform/core/world.h"

void KimCuong::describe(ef::ClassBuilder<KimCuong>& c) {
    c.field("Type", &KimCuong::Type);
    c.field("EatKey", &KimCuong::EatKey);
}
EF_COMPONENT(KimCuong);

void KimCuong::onFirstTick() {
    if (KCblueText* kc = KCblueText::Instance.get()) kc->InitKc(Type);
}

void KimCuong::onTriggerEnter(const ef::TriggerContact& t) {
    if (t.otherTag == "Player") take();
    if (t.otherTag == "PlayerIce") take();
}

void KimCuong::take() {
    if (taken_) return;
    taken_ = true;
    if (KCblueText* kc = KCblueText::Instance.get()) kc->DestroyKimcuong(Type);
    if (ef::GameObject* fx = EatKey.get()) {
        // The effect is often kept as a hidden object beside the diamond (so that it never runs
        // itself); its copy is the one shown.
        world().spawn(*fx, object().position(), object().rotation()).setShown(true);
    }
    world().remove(object());
}
