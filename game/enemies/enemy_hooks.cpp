/*
 * Holds the hook pointers, null from constant initialisation, so start-up code can assign them in
 * any order.
 */
#include "game/enemies/enemy_hooks.h"

namespace enemy_hooks {

void (*dropItem)(int, Sprite*) = nullptr;
void (*addItemScore)(Sprite*, int) = nullptr;
Sprite* (*newMine)(int16_t, int16_t, int16_t, uint16_t, uint16_t) = nullptr;

}  // namespace enemy_hooks
