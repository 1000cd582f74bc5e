// Backlight and battery time-outs: stretched while a replay plays.
#pragma once

void savePowerTimeouts();
void applyPowerTimeouts(bool replaying);
void restorePowerTimeouts();
