/*
 * Points the inherited press logic at static flags, so whichever button handles a touch writes the
 * same memory, and the first tick of each button clears it for all.
 */
#include "mechanisms/controller_rope.h"

bool controllerRope::down = false;
bool controllerRope::down1 = false;
bool controllerRope::down2 = false;
bool controllerRope::down3 = false;

controllerRope::controllerRope() : PressureButton({&down, &down1, &down2, &down3}) {}

void controllerRope::describe(ef::ClassBuilder<controllerRope>& c) {
    using C = controllerRope;
    describeShared(c);
    c.staticField("down", &C::down);
    c.staticField("down1", &C::down1);
    c.staticField("down2", &C::down2);
    c.staticField("down3", &C::down3);
}
EF_COMPONENT(controllerRope);
