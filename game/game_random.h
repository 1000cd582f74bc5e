// The one random sequence of gameplay. Every draw a stage makes comes from it,
// and it is reseeded with 2210 when a stage starts, so a replay repeats itself.
#pragma once

#include "engine/random.h"

extern Random gameRandom;

// 0..32767, like the C library's rand().
inline int gameRand() { return gameRandom.next(); }
inline void seedGameRand(uint32_t seed) { gameRandom.seed(seed); }
