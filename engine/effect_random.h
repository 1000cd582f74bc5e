// The generator behind effects drawn only for looks (the random transition,
// flames, streaks). Gameplay keeps its own seeded generator, so nothing drawn
// here can change a replay.
#pragma once

#include "engine/carry_over.h"
#include "engine/random.h"

extern CarryOver<Random> effectRandom;
