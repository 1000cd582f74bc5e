/*
 * Supplies the phase, defeat and hand-over steps that boss classes call from their own updates,
 * with a Recipe choosing the variant. A boss calls passThreshold with its phase and hit points,
 * and on true calls changePhase for the effects. At defeatPhase it either calls runDefeat each
 * update or combines throwDefeatExplosions and clearStage itself. The phase counter belongs to the
 * boss and is passed by reference; clearStage raises it past defeatPhase, which stops runDefeat
 * from paying twice.
 */
#include "game/bosses/boss_common.h"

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
#include "game/game_random.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/scene_exits.h"

namespace boss {

const uint16_t stage1BossBThresholds[5] = {200, 700, 1200, 1600, 2000};
const uint16_t twinArmThresholds[5] = {600, 1000, 1400, 1700, 2000};
const uint16_t stage3BossThresholds[5] = {400, 800, 1200, 1600, 2000};
const uint16_t stage4BossBThresholds[5] = {400, 750, 1200, 1600, 2000};
const uint16_t stage5BossBThresholds[5] = {100, 600, 1300, 2000, 2500};
const uint16_t stage6BossBThresholds[5] = {40, 600, 1200, 1600, 2000};
// Three entries only, so it suits passThreshold from phase 1 on; at phase 0 that function reads
// entry 3.
const uint16_t stage6BossBThirdLife[3] = {1200, 1600, 2000};

//                                  list range  mod   bias x, y  cancel shake score defeat side count  limit past  bonus
const Recipe stage1BossBRecipe = {10, 64, false, 32, 50, false, false, 10, -1, 22, 0, 32767, false, 50};
const Recipe twinArmRecipe = {4, 32, false, 16, 16, true, true, 12, 4, 10, 150, 320, true, 120};
const Recipe stage3BossRecipe = {4, 48, true, 24, 24, true, true, 12, 4, 10, 150, 320, false, 160};
const Recipe stage4BossBRecipe = {10, 64, false, 32, 32, false, false, 20, 4, 10, 150, 320, false, 180};
// Offset range 0 means no smoke, and no random numbers drawn for a position.
const Recipe stage5BossBRecipe = {10, 0, false, 0, 0, true, false, 12, -1, 10, 100, 320, false, 200};
const Recipe stage6BossBRecipe = {10, 0, false, 0, 0, true, false, 12, 10, 10, 150, 320, false, 320};

namespace {

constexpr int16_t quakeWords[] = {6, 0, 6, 3, 6, 101, 0, 5, 1, 101, 180, 5, 2, 101, 0, 5, 1, 8, 0, 5, 3, 0, 22};
constexpr int16_t scrollerQuakeWords[] = {6, 0, 6,   3, 6, 101, 6, 5, 1, 101, 174, 5, 2,
                                          101, 6, 5, 1, 8, 0, 5, 3, 1, 101, 90, 22};
// Twelve 4-frame shakes at speed 10, ten at speed 8 along a wider angle, then
// down from speed 4 gaining 1 every 10 frames, 120 frames more, and gone.
constexpr int16_t scrollerSlideWords[] = {
    3, 10, 6, 0, 12, 101, 10, 5, 1, 101, 170, 5, 2, 101, 10, 5, 1, 8, 0, 5,  //
    3, 8, 6, 0, 10, 101, 20, 5, 1, 101, 160, 5, 2, 101, 20, 5, 1, 8, 0, 25,  //
    101, 90, 3, 4, 6, 0, 10, 5, 10, 4, 1, 8, 0, 47, 5, 120, 1};

using script::view;

// Each offset draws one number, x first.
int16_t offsetDraw(const Recipe& r, int16_t bias) {
  // The mask works only for a power of two, which is why range 48 uses the modulo. Range 64 with
  // bias 32 gives -32 to 31. The range must not be 0 here; the caller checks.
  int v = gameRand();
  v = r.offsetModulo ? v % r.offsetRange : v & (r.offsetRange - 1);
  return static_cast<int16_t>(v - bias);
}

// Smoke and blast share one position. Added in this order, the blast ends up last under a core, or
// first under the boss, ahead of the smoke.
void smokeAndBlast(Sprite& boss, const Recipe& r, Sprite* core) {
  Sprite& host = core ? *core : boss;
  int16_t px = host.x, py = host.y;
  Sprite* smoke = nullptr;
  if (r.offsetRange) {
    px = static_cast<int16_t>(px + offsetDraw(r, r.offsetBiasX));
    py = static_cast<int16_t>(py + offsetDraw(r, r.offsetBiasY));
    smoke = new (std::nothrow) Emitter(px, py, 0, 0, 17, 0, Emitter::ownChildren);
  }
  Sprite* blast = spawnObject(22, px, py, 0, 0, 0, 46, 0);
  for (Sprite* s : {smoke, blast}) {
    if (!s) continue;
    if (core)
      core->addChildBack(s);
    else
      boss.addChildFront(s);
  }
}

// Folds nine random bits into 0-359: 400 becomes 40. Directions 0-151 come up twice as often as
// the others.
uint16_t defeatDirection(int b) {
  int d = b & 511;
  return static_cast<uint16_t>(d >= 360 ? d - 360 : d);
}

}  // namespace

const MotionScript quakeScript = view(quakeWords);
const MotionScript scrollerQuakeScript = view(scrollerQuakeWords);
const MotionScript scrollerSlideScript = view(scrollerSlideWords);

// A negative n would turn into a huge index in the cast, so callers test for it first, as
// runDefeat does.
Sprite* list(int n) { return currentScene ? currentScene->layer(static_cast<std::size_t>(n)) : nullptr; }

// Phase 0 tests entry 3, phase 3 tests entry 0. With 1600 in entry 3, 1600 hit points do not pass
// and 1599 do. The caller's hit points are left as they are.
bool passThreshold(uint16_t& phase, uint16_t hp, const uint16_t* thresholds) {
  if (phase > 3 || hp >= thresholds[3 - phase]) return false;
  ++phase;
  return true;
}

void flashScreen() {
  if (ScreenTint* tint = GameScene::instance()->tint) tint->play(TintScript::WhiteFlash);
}

// Two passes over the circular child list: gems first, while the positions can still be read, then
// deletion. Gems go to list 11, so n must be another list or they would join the ring being
// emptied.
void cancelBullets(int n) {
  Sprite* l = list(n);
  if (!l || !l->firstChild) return;
  Sprite* first = l->firstChild;
  Sprite* c = first;
  do {
    // One a sweep already made a gem of gives none; one going because it hit
    // the ship the frame before is still a bullet on screen and gives its gem.
    if (c->collisionLayer == CollisionLayer::EnemyShot && !c->swept) {
      if (Sprite* gem = spawnObject(20, c->x, c->y, 0, 0, 0, 15, 0)) {
        if (Sprite* effects = list(11))
          effects->addChild(gem, 1);
        else
          delete gem;
      }
    }
    c = c->next;
  } while (c != first);
  // Unlinked before deleting, so no destructor walks a half-torn ring.
  l->firstChild = nullptr;
  c = first;
  for (;;) {
    // The neighbour is read before the delete; a node that is its own neighbour is the last one.
    Sprite* nx = c->next;
    bool last = nx == c;
    c->prev->next = nx;
    nx->prev = c->prev;
    c->prev = c->next = c;
    c->parent = nullptr;
    delete c;
    if (last) break;
    c = nx;
  }
}

// Call it after the phase has been raised: newPhase only selects the vibration. Guns, hit points
// and collision layer stay the caller's job. Without shakeScroller the boss's running script is
// replaced by the quake.
void changePhase(Sprite& boss, const Recipe& r, uint16_t newPhase, Sprite* core) {
  flashScreen();
  if (r.cancelFirst) {
    cancelBullets(r.bulletList);
    smokeAndBlast(boss, r, core);
  } else {
    smokeAndBlast(boss, r, core);
    cancelBullets(r.bulletList);
  }
  if (r.shakeScroller) {
    if (Sprite* map = list(1)) map->setScript(&scrollerQuakeScript);
  } else {
    boss.setScript(&quakeScript);
  }
  vibrate(newPhase == defeatPhase ? 5 : 1, 250, 20);
  scoreCounter = static_cast<uint16_t>(scoreCounter + r.phaseScore);
}

// Over four clock values five explosions appear: three when t % 4 is 1, two when it is 3, none on
// even values.
void throwDefeatExplosions(Sprite& boss, uint16_t t, int16_t side, Sprite* into) {
  auto attach = [&](Sprite* e) {
    if (!e) return;
    if (into)
      into->addChild(e, 1);
    else
      boss.addChildFront(e);
  };
  if ((t & 3) == 1) {
    // Drawn into locals because C++ does not fix the order in which arguments are evaluated, and
    // the sequence of random numbers would depend on it.
    int a = gameRand(), b = gameRand(), c = gameRand(), d = gameRand();
    attach(spawnObject(22, boss.x, boss.y + (d & 15) - 7, a & 3, defeatDirection(b), 0, 46, c & 31));
  }
  if (t & 1) {
    for (int s : {-side, static_cast<int>(side)}) {
      int a = gameRand(), b = gameRand(), c = gameRand(), d = gameRand();
      attach(spawnObject(22, boss.x + s, boss.y + (d & 31) - 15, a & 7, defeatDirection(b), 0, 46, c & 7));
    }
  }
}

// Compares the count before raising it, so from waitCount 0 a defeatCount of 150 is met on the
// 151st call. Reaching the bottom limit ends the defeat earlier.
bool defeatOver(Sprite& boss, const Recipe& r) {
  int16_t before = boss.waitCount;
  boss.waitCount = static_cast<int16_t>(boss.waitCount + 1);
  bool atBottom = r.bottomPastOnly ? boss.y > r.bottomLimit : boss.y >= r.bottomLimit;
  return before == static_cast<int16_t>(r.defeatCount) || atBottom;
}

void clearStage(uint16_t& phase, uint16_t bonus) {
  ++phase;
  scoreCounter = static_cast<uint16_t>(scoreCounter + bonus);
  pendingScene = TransitionScene::start(GameScene::instance(), stageResultScene(), 38);
}

void runDefeat(Sprite& boss, uint16_t& phase, const Recipe& r, uint16_t t) {
  if (phase != defeatPhase) return;
  // A negative list number and a missing list both give null, which makes the explosions the
  // boss's children.
  throwDefeatExplosions(boss, t, r.side, r.defeatList < 0 ? nullptr : list(r.defeatList));
  if (defeatOver(boss, r)) clearStage(phase, r.bonus);
}

// The list owns the gauge; the returned pointer is only for use while it lives there. Null means
// none was attached.
SegmentGauge* addGauge(const uint16_t* thresholds, uint16_t count, Sprite* owner) {
  auto* g = new (std::nothrow) SegmentGauge(thresholds, count, owner);
  if (!g) return nullptr;
  if (Sprite* l = list(11)) {
    l->addChild(g, 0);
    return g;
  }
  delete g;
  return nullptr;
}

void addWarningBanner() {
  Sprite* l = list(11);
  if (!l) return;
  if (auto* banner = new (std::nothrow) TextSprite(120, 80, 0, 0, 22, 33, 0)) l->addChildFront(banner);
}

// Takes ownership of secondForm, which may be null: it joins list 9 or is deleted, so the caller
// must not keep it to free later.
void handOver(Sprite* secondForm, uint16_t backgroundExtra) {
  if (Sprite* map = list(1)) map->setScript(&scrollerSlideScript);
  if (Sprite* bg = spawnObject(18, 0, 0, 26, 100, 21, 12, backgroundExtra)) {
    if (Sprite* l = list(6))
      l->addChildBack(bg);
    else
      delete bg;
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

}  // namespace boss
