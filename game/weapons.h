// The player's weapon programs, by ship type, weapon kind and power.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"

// The program of the ship's weapon Emitter; null for values outside the table
// (a replay file can bring any of them).
const MotionScript* weaponProgram(unsigned shipType, unsigned weaponKind, unsigned power);
