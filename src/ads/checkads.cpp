/*
 * Registers the checkads component with the engine, adding no behaviour itself.
 */
#include "ads/checkads.h"

EF_COMPONENT(checkads);
