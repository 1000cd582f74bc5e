/*
 * Registers two boss creators by number and places dropped items in the effects list.
 */
#include "game/bosses/boss_kinds_b.h"

#include <new>

#include "engine/registry.h"
#include "engine/sprite.h"
#include "game/bosses/boss_common.h"
#include "game/bosses/stage4_battleship.h"
#include "game/bosses/stage5_boss.h"
#include "game/bosses/stage6_boss.h"
#include "game/item_objects.h"

void dropBossItem(int16_t x, int16_t y, int type) {
  // Looked up before the item is made, so without a list there is nothing to free.
  Sprite* effects = boss::list(11);
  if (!effects) return;
  if (Sprite* item = new (std::nothrow) Item(x, y, 270, type)) effects->addChildFront(item);
}

void registerBossKindsB() {
  registerObjectKind(46, createBattleship);
  registerObjectKind(49, createStage5BossA);
}

void registerBossProgramsB() {}
