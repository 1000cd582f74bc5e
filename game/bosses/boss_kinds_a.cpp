/*
 * Connects numeric ids to the creators and motion scripts of these bosses, so that the registry
 * can find them by number; registration has to run before any such lookup.
 */
#include "game/bosses/boss_kinds_a.h"

#include <new>

#include "engine/registry.h"
#include "game/bosses/boss_common.h"
#include "game/bosses/stage1_boss.h"
#include "game/bosses/stage2_boss.h"
#include "game/bosses/stage3_bosses.h"

void registerBossKindsA() {
  registerObjectKind(29, createTwinArmBoss);
  registerObjectKind(42, createStage3MidBoss);
  registerObjectKind(44, createStage3Boss);
}

void registerBossProgramsA() {
  using namespace stage1_programs;
  registerMotionScript(19, &boss::scrollerSlideScript);
  registerMotionScript(20, &risingImage);
  registerMotionScript(31, &gunBurst);
  registerMotionScript(32, &gunFans);
  registerMotionScript(33, &gunRings);
  registerMotionScript(34, &gunSpiral);
  registerMotionScript(35, &gunWideFans);
  // The centre gun and jet scripts have no id, since Stage1BossB reaches them by address.
  registerMotionScript(55, &secondEntrance);
}

Sprite* newStage1BossA(int16_t x, int16_t y) { return new (std::nothrow) Stage1BossA(x, y, 32); }
