/*
 * Defines one set of press flags for the whole class and hands their addresses to PressureButton,
 * whose trigger and frame handlers then read and write them through those pointers.
 */
#include "mechanisms/controll_rope3.h"

bool ControllRope3::down = false;
bool ControllRope3::down1 = false;
bool ControllRope3::down2 = false;
bool ControllRope3::down3 = false;

ControllRope3::ControllRope3() : PressureButton({&down, &down1, &down2, &down3}) {}

void ControllRope3::describe(ef::ClassBuilder<ControllRope3>& c) {
    using C = ControllRope3;
    describeShared(c);
    c.staticField("down", &C::down);
    c.staticField("down1", &C::down1);
    c.staticField("down2", &C::down2);
    c.staticField("down3", &C::down3);
}
EF_COMPONENT(ControllRope3);
