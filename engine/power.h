// Backlight and battery time-outs: stretched while a replay plays, which runs
// for minutes without input, and put back afterwards.
#pragma once

#include <cstdint>

// Reads the five values at start-up. Only values read here are ever written back.
void savePowerTimeouts();
// Writes the replay values (backlight 0xEFFF s, the four power time-outs off)
// or the saved ones, and signals the platform to reload them.
void applyPowerTimeouts(bool replaying);
void restorePowerTimeouts();

constexpr uint32_t replayBacklightTimeout = 0xEFFF;
