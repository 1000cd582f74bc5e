/*
 * Defines the hook pointers with constant null initialisers, which take effect before any start-up
 * code can assign them.
 */
#include "game/structures/structure_hooks.h"

namespace structure_hooks {

Sprite* (*newStage1BossA)(int16_t, int16_t) = nullptr;
Sprite* (*newStage6BossA)(int16_t, int16_t) = nullptr;
Sprite* (*newItemCarrier)(int16_t, int16_t, uint16_t, uint16_t) = nullptr;

}  // namespace structure_hooks
