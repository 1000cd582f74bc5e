// Stand-ins for the gameplay objects that are still to be written. Each owner
// replaces its function here with the real one.
#include "game/bombs.h"
#include "game/items.h"
#include "game/weapons.h"

const MotionScript* weaponProgram(unsigned, unsigned, unsigned) { return nullptr; }

Sprite* newBombBurst(int16_t, int16_t) { return nullptr; }
Sprite* newMegaBomb(int16_t, int16_t) { return nullptr; }
Sprite* newBombBlast(int16_t, int16_t) { return nullptr; }
Sprite* newBombShard(int16_t, int16_t, uint16_t, bool) { return nullptr; }

void resetItemDrops() {}
