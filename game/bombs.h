// The player's bombs and the shards of the released super shot. Each returns
// null when the object cannot be made; the caller attaches what it gets.
#pragma once

#include <cstdint>

class Sprite;

Sprite* newBombBurst(int16_t x, int16_t y);  // weapon kind 0: becomes the ship's first child
Sprite* newMegaBomb(int16_t x, int16_t y);   // weapon kind 1: goes into list 11
Sprite* newBombBlast(int16_t x, int16_t y);  // the maximum-power bonus of weapon kind 1
// Speed 12, no script, image set 51; big shards hit harder.
Sprite* newBombShard(int16_t x, int16_t y, uint16_t direction, bool big);
