#include "engine/power.h"

// Placeholder until power time-outs land.
void savePowerTimeouts() {}
void applyPowerTimeouts(bool) {}
void restorePowerTimeouts() {}
