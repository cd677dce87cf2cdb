/*
 * Each component hands its own object to the world's keepAlive on creation.
 */
#include "frontend/ddol.h"

#include "platform/core/world.h"

EF_COMPONENT(DDOL);
EF_COMPONENT(DDOL2);

void DDOL::onCreate() {
    world().keepAlive(object());
}

void DDOL2::onCreate() {
    world().keepAlive(object());
}
