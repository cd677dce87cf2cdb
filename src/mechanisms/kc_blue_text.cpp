/*
 * Keeps a running count that diamonds raise on their first tick and lower when taken, and latches
 * `keyOK` at zero for the door to poll.
 */
#include "mechanisms/kc_blue_text.h"

#include <string>

ef::Ref<KCblueText> KCblueText::Instance;

void KCblueText::describe(ef::ClassBuilder<KCblueText>& c) {
    c.field("keyOK", &KCblueText::keyOK);
    c.field("key", &KCblueText::key);
    c.field("textkey", &KCblueText::textkey);
    c.staticField("Instance", &KCblueText::Instance);
    c.operation("InitKc", &KCblueText::InitKc);
    c.operation("DestroyKimcuong", &KCblueText::DestroyKimcuong);
}
EF_COMPONENT(KCblueText);

void KCblueText::onCreate() {
    // Creation runs before any first tick, so every diamond finds the counter.
    Instance = this;
}

void KCblueText::onFirstTick() {
    keyOK = false;
}

void KCblueText::InitKc(int index) {
    if (index != 0) return;
    ++key;
    showCount();
}

void KCblueText::DestroyKimcuong(int index) {
    if (index == 0) {
        --key;
        showCount();
    }
    // Tests for exactly zero, so a scene value of 2 with three diamonds would count from 5 down to
    // 2 and never raise the key.
    if (key == 0) keyOK = true;
}

bool KCblueText::levelKeyOK() {
    KCblueText* kc = Instance.get();
    return kc && kc->keyOK;
}

void KCblueText::showCount() {
    if (ef::Text* t = textkey.get()) t->text = " " + std::to_string(key);
}
