#include "game/bosses/boss_kinds_b.h"

#include "engine/registry.h"
#include "engine/sprite.h"
#include "game/bosses/boss_common.h"
#include "game/bosses/stage4_battleship.h"
#include "game/bosses/stage5_boss.h"
#include "game/bosses/stage6_boss.h"
#include "game/structures/structure_hooks.h"

namespace boss_b_hooks {
Sprite* (*newItem)(int16_t x, int16_t y, uint16_t direction, int type) = nullptr;
}  // namespace boss_b_hooks

void dropBossItem(int16_t x, int16_t y, int type) {
  if (!boss_b_hooks::newItem) return;
  Sprite* effects = boss::list(11);
  if (!effects) return;
  if (Sprite* item = boss_b_hooks::newItem(x, y, 270, type)) effects->addChildFront(item);
}

void registerBossKindsB() {
  registerObjectKind(46, createBattleship);
  registerObjectKind(49, createStage5BossA);
  structure_hooks::newStage6BossA = [](int16_t x, int16_t y) { return newStage6BossA(x, y, 71); };
}

void registerBossProgramsB() {}
