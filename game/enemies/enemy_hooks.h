// Seams to objects that other parts of the game own: item drops, the ship's
// gem pay-out and the mine. Each pointer is set
// by its owner at start-up; while one is null the call does nothing (and the
// makers give null), so enemies run on their own in tests.
#pragma once

#include <cstdint>

class Sprite;

namespace enemy_hooks {

// dropItem(type, from): type 0 lets the stage and time choose.
extern void (*dropItem)(int type, Sprite* from);
// PlayerShip::addItemScore(n) on the ship a gem touched.
extern void (*addItemScore)(Sprite* ship, int n);
// A new Mine(x, y, speed, direction, imageSetId), unattached.
extern Sprite* (*newMine)(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t imageSetId);

}  // namespace enemy_hooks

// Null-safe callers.
inline void requestItemDrop(int type, Sprite* from) {
  if (enemy_hooks::dropItem) enemy_hooks::dropItem(type, from);
}
