// Vibration as pulses of the notification LED, played by a thread of its own.
#pragma once

#include <cstdint>

void vibrate(uint16_t pulses, uint16_t onMs, uint16_t offMs);
