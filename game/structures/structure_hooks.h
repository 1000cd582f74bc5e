// Seams to what stands on some structures but is owned elsewhere: the first
// forms of the stage 1 and stage 6 bosses and the item carriers. Each pointer
// is set by its owner at start-up; while one is null the maker gives null and
// the structure is built without that part.
#pragma once

#include <cstdint>

class Sprite;

namespace structure_hooks {

// A new Stage1BossA / Stage6BossA at (x, y), unattached.
extern Sprite* (*newStage1BossA)(int16_t x, int16_t y);
extern Sprite* (*newStage6BossA)(int16_t x, int16_t y);
// A new ItemCarrier at (x, y) paying out itemType, with hitPoints, unattached.
extern Sprite* (*newItemCarrier)(int16_t x, int16_t y, uint16_t itemType, uint16_t hitPoints);

}  // namespace structure_hooks

inline Sprite* makeStage1BossA(int16_t x, int16_t y) {
  return structure_hooks::newStage1BossA ? structure_hooks::newStage1BossA(x, y) : nullptr;
}
inline Sprite* makeStage6BossA(int16_t x, int16_t y) {
  return structure_hooks::newStage6BossA ? structure_hooks::newStage6BossA(x, y) : nullptr;
}
inline Sprite* makeItemCarrier(int16_t x, int16_t y, uint16_t itemType, uint16_t hitPoints) {
  return structure_hooks::newItemCarrier ? structure_hooks::newItemCarrier(x, y, itemType, hitPoints) : nullptr;
}
