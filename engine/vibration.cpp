#include "engine/vibration.h"

// Placeholder until vibration lands.
void vibrate(uint16_t, uint16_t, uint16_t) {}
