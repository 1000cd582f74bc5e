#include "game/bosses/boss_kinds_b.h"

#include <new>

#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/gauge.h"
#include "engine/sprites/screen_tint.h"
#include "engine/sprites/text_sprite.h"
#include "engine/transition_scene.h"
#include "engine/vibration.h"
#include "game/bosses/stage4_battleship.h"
#include "game/bosses/stage5_boss.h"
#include "game/game_random.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "screens/stage_result_scene.h"

namespace boss_b_hooks {
Sprite* (*newItem)(int16_t x, int16_t y, uint16_t direction, int type) = nullptr;
Sprite* (*newItemCarrier)(int16_t x, int16_t y, int type, uint16_t hitPoints) = nullptr;
}  // namespace boss_b_hooks

void dropBossItem(int16_t x, int16_t y, int type) {
  if (!boss_b_hooks::newItem) return;
  Sprite* effects = boss_b::list(11);
  if (!effects) return;
  if (Sprite* item = boss_b_hooks::newItem(x, y, 270, type)) effects->addChildFront(item);
}

void registerBossKindsB() {
  registerObjectKind(46, createBattleship);
  registerObjectKind(49, createStage5BossA);
}

void registerBossProgramsB() {}

namespace boss_b {

const int16_t quakeWords[23] = {6, 0, 6, 3, 6, 101, 0, 5, 1, 101, 180, 5, 2, 101, 0, 5, 1, 8, 0, 5, 3, 0, 22};

namespace {
const MotionScript quakeProgram{quakeWords, 23};

uint16_t heading(int b) {
  int d = b & 511;
  return static_cast<uint16_t>(d >= 360 ? d - 360 : d);
}
}  // namespace

Sprite* list(int n) { return currentScene ? currentScene->layer(static_cast<std::size_t>(n)) : nullptr; }

bool phasePassed(uint16_t& phase, uint16_t hitPoints, const uint16_t* thresholds) {
  if (phase > 3 || hitPoints >= thresholds[3 - phase]) return false;
  ++phase;
  return true;
}

void flashScreen() {
  if (ScreenTint* t = GameScene::instance()->tint) t->play(TintScript::WhiteFlash);
}

void cancelBullets(int n) {
  Sprite* l = list(n);
  if (!l || !l->firstChild) return;
  Sprite* effects = list(11);
  Sprite* c = l->firstChild;
  do {
    if (c->collisionLayer == CollisionLayer::EnemyShot && effects)
      if (Sprite* gem = spawnObject(20, c->x, c->y, 0, 0, 0, 15, 0)) effects->addChildFront(gem);
    c = c->next;
  } while (c != l->firstChild);
  while (Sprite* f = l->firstChild) delete f;  // each deletion hands firstChild on
}

void phaseExplosion(Sprite& boss, int16_t x, int16_t y) {
  if (Sprite* e = spawnObject(22, x, y, 0, 0, 0, 46, 0)) boss.addChildFront(e);
}

void phaseSmokeAndExplosion(Sprite& boss, int16_t x, int16_t y) {
  if (auto* smoke = new (std::nothrow) Emitter(x, y, 0, 0, 17, 0, Emitter::ownChildren)) boss.addChildFront(smoke);
  phaseExplosion(boss, x, y);
}

void quake(Sprite& boss) { boss.setScript(&quakeProgram); }

void phaseVibration(uint16_t newPhase) { vibrate(newPhase == 4 ? 5 : 1, 250, 20); }

namespace {
void throwExplosions(Sprite& boss, uint16_t t, int side, Sprite* into, bool viaAddChild) {
  auto attach = [into, viaAddChild](Sprite* e) {
    if (!e) return;
    if (!into)
      delete e;
    else if (viaAddChild)
      into->addChild(e, 1);
    else
      into->addChildFront(e);
  };
  if ((t & 3) == 1) {
    int a = gameRand(), b = gameRand(), c = gameRand(), d = gameRand();
    attach(spawnObject(22, boss.x, boss.y + (d & 15) - 7, a & 3, heading(b), 0, 46, c & 31));
  }
  if (t & 1) {
    for (int s : {-side, side}) {
      int a = gameRand(), b = gameRand(), c = gameRand(), d = gameRand();
      attach(spawnObject(22, boss.x + s, boss.y + (d & 31) - 15, a & 7, heading(b), 0, 46, c & 7));
    }
  }
}

}  // namespace

void defeatExplosions(Sprite& boss, uint16_t t, int side, Sprite* into) { throwExplosions(boss, t, side, into, false); }
void sinkingExplosions(Sprite& boss, uint16_t t, int side, Sprite* into) { throwExplosions(boss, t, side, into, true); }

void handOver(Sprite* secondForm, uint16_t backgroundExtra) {
  if (Sprite* ground = list(1)) ground->setScriptId(19);
  if (Sprite* background = spawnObject(18, 0, 0, 26, 100, 21, 12, backgroundExtra)) {
    if (Sprite* l = list(6))
      l->addChildBack(background);
    else
      delete background;
  }
  if (secondForm) {
    if (Sprite* l = list(9))
      l->addChild(secondForm, 0);
    else
      delete secondForm;
  }
  addWarningBanner();
  vibrate(16, 250, 20);
}

bool defeatOver(Sprite& boss, int16_t count, int16_t bottom) {
  int16_t before = boss.waitCount;
  boss.waitCount = static_cast<int16_t>(before + 1);
  return before == count || boss.y >= bottom;
}

void clearStage(uint16_t& phase, uint16_t bonus) {
  ++phase;
  scoreCounter = static_cast<uint16_t>(scoreCounter + bonus);
  pendingScene = TransitionScene::start(GameScene::instance(), StageResultScene::instance(), 38);
}

SegmentGauge* addGauge(const uint16_t* thresholds, Sprite* owner) {
  Sprite* effects = list(11);
  if (!effects) return nullptr;
  auto* g = new (std::nothrow) SegmentGauge(thresholds, 5, owner);
  if (g) effects->addChild(g, 0);
  return g;
}

void addWarningBanner() {
  Sprite* effects = list(11);
  if (!effects) return;
  if (auto* banner = new (std::nothrow) TextSprite(120, 80, 0, 0, 22, 33, 0)) effects->addChildFront(banner);
}

}  // namespace boss_b
