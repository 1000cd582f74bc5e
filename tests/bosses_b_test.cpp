// The bosses of stages 4-6 on a small game-like scene: the battleship's parts,
// the second forms' entrances, phases and defeats, the stage 6 lives, and a
// fight replayed from the same seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/registry.h"
#include "engine/sprites/bullet.h"
#include "engine/sprites/gauge.h"
#include "engine/sprites/text_sprite.h"
#include "game/bosses/boss_common.h"
#include "game/bosses/boss_kinds_b.h"
#include "game/bosses/stage4_battleship.h"
#include "game/bosses/stage5_boss.h"
#include "game/bosses/stage6_boss.h"
#include "game/enemies/boss_projectiles.h"
#include "game/enemies/more_kinds.h"
#include "game/enemies/rockets.h"
#include "game/item_objects.h"
#include "platform/headless/headless.h"
#include "game/game_state.h"
#include "tests/enemies_fixture.h"
#include "tests/support/motor.h"

using namespace enemies_test;

namespace {

// The motor's pulses since the last look; every boss pulses 250 ms on, 20 off.
int motorPulses() { return testing_support::playedMotorPulses(250, 20); }

class BossesB : public EnemyTest {
 protected:
  void SetUp() override {
    savedDifficulty = difficulty;  // the enemy fixture sets NORMAL
    EnemyTest::SetUp();
    renderTarget = nullptr;  // bullets never leave by the screen's edge
    pendingScene = nullptr;
    serpentCount = 0;
    serpentDeathTime = 0;
  }
  void TearDown() override {
    difficulty = savedDifficulty;
    pendingScene = nullptr;
    EnemyTest::TearDown();
  }
  // Frames until `done` holds, at most `limit`; returns how many ran.
  template <class F>
  int runUntil(F done, int limit = 2000) {
    int n = 0;
    while (!done() && n < limit) {
      frame();
      ++n;
    }
    return n;
  }
  int shots(int list, int layer = CollisionLayer::EnemyShot) {
    int n = 0;
    for (Sprite* s : children(lists[list])) n += s->collisionLayer == layer;
    return n;
  }
  int gems() { return static_cast<int>(childrenOf<ScoreGem>(lists[11]).size()); }
  // The items the bosses let go: the real ones, in the effects list.
  std::vector<Item*> items() { return childrenOf<Item>(lists[11]); }
  // Frames run, counting the items that came down during them.
  int itemsMadeOver(int frames) {
    int made = 0;
    for (int i = 0; i < frames; ++i) {
      frame();
      for (Item* item : items()) made += item->age == 1;
    }
    return made;
  }
  int rockets(const Sprite* s) { return static_cast<int>(childrenOf<Rocket>(s).size()); }

  testing_support::QuietMotor motor;
  uint8_t savedDifficulty = 1;
};

// ---- the battleship ----------------------------------------------------------------------

TEST_F(BossesB, BattleshipPartsAndTheirStrengthByDifficulty) {
  for (uint8_t d = 0; d < 3; ++d) {
    difficulty = d;
    Sprite* made = spawnObject(46, 120, -331, 2, 90, 0, 72, 0);
    auto* ship = dynamic_cast<Battleship*>(made);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->collisionLayer, CollisionLayer::Inert);
    EXPECT_EQ(ship->hitPoints, 4);
    EXPECT_EQ(ship->width, 449);
    auto hatches = childrenOf<BattleshipHatch>(ship);
    auto cannons = childrenOf<BattleshipCannon>(ship);
    auto cores = childrenOf<BattleshipCore>(ship);
    ASSERT_EQ(hatches.size(), 18u);
    ASSERT_EQ(cannons.size(), 4u);
    ASSERT_EQ(cores.size(), 1u);
    EXPECT_EQ(childCount(ship), 24);
    // The carrier went in last, so it is first: the extra ship with 20 hit points.
    auto* carrier = dynamic_cast<ItemCarrier*>(ship->firstChild);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->type, 5);
    EXPECT_EQ(carrier->hitPoints, 20);
    EXPECT_EQ(carrier->x, 340);
    EXPECT_EQ(carrier->y, -391);
    int type0 = 0;
    for (BattleshipHatch* h : hatches) {
      EXPECT_EQ(h->hitPoints, (h->type == 1 ? 50 : 30) + 16 * d);
      EXPECT_EQ(h->frame, h->type);
      EXPECT_EQ(h->collisionLayer, CollisionLayer::Inert);
      type0 += h->type == 0;
    }
    EXPECT_EQ(type0, 10);
    for (BattleshipCannon* c : cannons) {
      EXPECT_EQ(c->hitPoints, 120 + 16 * d);
      EXPECT_EQ(c->collisionLayer, CollisionLayer::Ground);
    }
    EXPECT_EQ(cores[0]->x, 120);
    EXPECT_EQ(cores[0]->y, -331 - 47);
    EXPECT_EQ(cores[0]->hitPoints, 300);
    delete ship;
  }
}

TEST_F(BossesB, HatchIsHittableOnlyWhileFullyOpen) {
  auto* hatch = place(new BattleshipHatch(120, 100, 0, 230, 180, 5), 9);
  std::vector<int> open;
  for (int f = 1; f <= 5 + 200; ++f) {
    frame();
    if (hatch->collisionLayer == CollisionLayer::Ground) open.push_back(f);
  }
  // Five frames of delay; then the counter runs 1, 2, ... and the hatch is open
  // from counter 8 until it has closed 8 frames past the open limit.
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(open.front(), 5 + 8);
  EXPECT_EQ(open.back(), 5 + 180);
  EXPECT_EQ(static_cast<int>(open.size()), 180 - 8 + 1);
  EXPECT_LT(hatch->opening, 0);  // shut until the counter wraps
  EXPECT_GT(shots(10), 0);
  // Hatches give no score.
  hatch->damage = 1000;
  frame(2);
  EXPECT_EQ(scoreCounter, 0);
}

TEST_F(BossesB, HatchOpensAgainAfterItsCycle) {
  auto* hatch = place(new BattleshipHatch(120, 100, 1, 220, 200, 0), 9);
  frame(221);
  EXPECT_EQ(hatch->counter, 0);  // wrapped after reaching the cycle
  frame(8);
  EXPECT_EQ(hatch->collisionLayer, CollisionLayer::Ground);
}

TEST_F(BossesB, CoreWaitsForTheFourCannonsThenSinksTheShipAndReleasesTheSecondFormOnce) {
  auto* ship = place(new Battleship(120, 400, 0, 90, 72), 9);
  ship->setScript(nullptr);  // stays put while the parts are shot
  BattleshipCore* core = childrenOf<BattleshipCore>(ship)[0];
  auto cannons = childrenOf<BattleshipCannon>(ship);
  // A player's shot over the core finds nothing to hit while a cannon stands.
  Sprite shot(core->x, core->y, 0, 0, 0, 0);
  shot.setImageSet(shipSet);
  shot.collisionLayer = CollisionLayer::PlayerShot;
  for (size_t k = 0; k < cannons.size(); ++k) {
    EXPECT_FALSE(core->collide(&shot));
    cannons[k]->damage = 1000;
    frame(2);
    EXPECT_EQ(ship->hitPoints, 3 - k);
    if (k < 3) {
      EXPECT_EQ(core->collisionLayer, CollisionLayer::Inert);
    }
  }
  EXPECT_EQ(scoreCounter, 0);  // cannons give no score
  EXPECT_EQ(childrenOf<BattleshipCannon>(ship).size(), 0u);
  EXPECT_EQ(core->collisionLayer, CollisionLayer::Ground);
  shot.x = core->x;
  shot.y = core->y;
  EXPECT_TRUE(core->collide(&shot));
  core->damage = 1000;
  frame();
  EXPECT_EQ(ship->state, Battleship::sinking);
  EXPECT_EQ(ship->script, &battleship_programs::sinking);
  EXPECT_EQ(scoreCounter, 50);
  EXPECT_EQ(childrenOf<TextSprite>(lists[11]).size(), 1u);  // the warning banner
  EXPECT_EQ(motorPulses(), 3);

  int released = 0;
  bool removed = false;
  for (int f = 0; f < 400 && !removed; ++f) {
    const int top = ship->y - ship->height / 2;
    frame();
    removed = childrenOf<Battleship>(lists[9]).empty();
    const int now = static_cast<int>(childrenOf<Stage4BossB>(lists[9]).size());
    if (now != released) {
      EXPECT_GT(top, 149);  // released on the update that found the top past 149
    }
    released = now;
  }
  EXPECT_TRUE(removed);
  EXPECT_EQ(released, 1);
}

TEST_F(BossesB, RocketRowsRiseWhileTheShipIsLow) {
  auto* ship = place(new Battleship(120, 501, 0, 90, 72), 9);
  ship->setScript(nullptr);
  scene->time = 1023;  // the next frame is a multiple of 32
  frame();
  auto row = childrenOf<Rocket>(ship);
  ASSERT_EQ(row.size(), 13u);
  EXPECT_EQ(row.front()->x, 120 + 40 * 12 - 240);  // the last made is the first child
  EXPECT_EQ(row.back()->x, 120 - 240);
  for (Rocket* r : row) {
    EXPECT_EQ(r->direction, 270);
    EXPECT_EQ(r->imageSet, getImageSet(73));
  }
  frame(31);
  const int before = rockets(ship);
  EXPECT_LE(before, 13);
  frame();
  EXPECT_EQ(rockets(ship), before + 13);
  ship->y = 500;
  const int later = rockets(ship);
  frame(32);
  EXPECT_LE(rockets(ship), later);
}

TEST_F(BossesB, CannonTurnsOneDegreeTowardTheShipAndHoldsWhenItIsBehind) {
  struct Case {
    uint16_t heading;
    int shipX, shipY;
    uint16_t expect;
  } cases[] = {
      {90, 120, 300, 91},   // on target: flickers
      {0, 120, 300, 1},     // ship below, heading right: turns clockwise
      {180, 120, 300, 179}, // heading left: turns back
      {270, 120, 300, 270}, // ship straight behind: holds
      {0, 120, 0, 359},     // ship above
  };
  for (const Case& c : cases) {
    ship->x = static_cast<int16_t>(c.shipX);
    ship->y = static_cast<int16_t>(c.shipY);
    auto* cannon = place(new BattleshipCannon(120, 100, 63), 9);
    cannon->direction = c.heading;
    frame();
    EXPECT_EQ(cannon->direction, c.expect) << c.heading;
    clearList(9);
  }
}

TEST_F(BossesB, CannonFiresNineBulletsOnItsPhase) {
  place(new BattleshipCannon(120, 100, 31), 9);
  scene->time = 1024 + 30;
  frame();
  EXPECT_EQ(shots(10), 9);
  frame(63);
  EXPECT_EQ(shots(10), 9);
  frame();
  EXPECT_EQ(shots(10), 18);
}

// ---- stage 4 second form ---------------------------------------------------------------

TEST_F(BossesB, AGaugeAndItsBossMayGoInEitherOrder) {
  auto* boss = place(new Stage4BossB, 9);
  SegmentGauge* gauge = boss->gauge.get();
  ASSERT_NE(gauge, nullptr);
  runUntil([&] { return boss->collisionLayer == CollisionLayer::Air; });
  delete boss;  // gone before the stage is left
  EXPECT_EQ(gauge->owner.get(), nullptr);
  renderTarget = &screen;
  frame(3);
  gauge->draw();  // reads nothing of the boss
  renderTarget = nullptr;

  auto* next = place(new Stage4BossB, 9);
  ASSERT_NE(next->gauge.get(), nullptr);
  delete next->gauge.get();
  EXPECT_EQ(next->gauge.get(), nullptr);
  runUntil([&] { return next->collisionLayer == CollisionLayer::Air; });
  frame(20);
  clearList(9);
}


TEST_F(BossesB, Stage4SecondFormEntersThenPassesPhasesWithItsHitPointsClamped) {
  auto* boss = place(new Stage4BossB, 9);
  ASSERT_NE(boss->gauge.get(), nullptr);
  EXPECT_EQ(boss->gauge->owner.get(), boss);
  const int entrance = runUntil([&] { return boss->collisionLayer == CollisionLayer::Air; });
  EXPECT_EQ(entrance, 70 + 100 + 40 + 20 + 20 + 1);
  // Satellites stayed silent until the entrance was over.
  EXPECT_EQ(shots(10), 0);
  frame(4);
  EXPECT_GT(shots(10), 0);
  const int16_t restX = boss->x, restY = boss->y;

  // A blow far past the first threshold: one phase, hit points back to 1600.
  place(new Sprite(50, 60, 0, 0, 0, 0), 10)->collisionLayer = CollisionLayer::Air;  // a mine: no gem
  boss->damage = 1500;
  frame();
  const int bullets = shots(10);
  frame();
  EXPECT_EQ(boss->phase, 1);
  EXPECT_EQ(boss->hitPoints, 1600);
  EXPECT_EQ(scoreCounter, 20);
  EXPECT_EQ(motorPulses(), 1);
  EXPECT_EQ(gems(), bullets);
  EXPECT_EQ(boss->script, &battleship_programs::secondFormSway);
  for (int want : {2, 3}) {
    boss->damage = 2000;
    frame();
    const int16_t atChangeX = boss->x, atChangeY = boss->y;
    frame();
    EXPECT_EQ(boss->phase, want);
    EXPECT_EQ(motorPulses(), 1) << "into phase " << want;
    frame(30);  // the shake replaced the sway and ends where it began, stopped
    EXPECT_NEAR(boss->x, atChangeX, 1);
    EXPECT_EQ(boss->y, atChangeY);
    EXPECT_EQ(boss->speed, 0);
  }
  EXPECT_EQ(boss->hitPoints, 750);
  EXPECT_EQ(scoreCounter, 60);
  (void)restX;
  (void)restY;
}

TEST_F(BossesB, Stage4PhaseTwoStreamsFireFourAFrameForSixteenFramesOfEach64) {
  auto* boss = place(new Stage4BossB, 9);
  runUntil([&] { return boss->collisionLayer == CollisionLayer::Air; });
  boss->phase = 2;
  boss->hitPoints = 1200;
  clearList(10);
  boss->counter = 3 * 64 - 1;  // the next update counts c = 192: the fan's frame
  // Stream bullets are the only BlinkBullets without a size change: the fan's
  // bursts shrink theirs and the satellites fire SpinBullets.
  auto streams = [&] {
    int n = 0;
    for (auto* b : childrenOf<BlinkBullet>(lists[10])) n += b->growW == 0;
    return n;
  };
  std::vector<int> perFrame, want(64, 0);
  for (int e = 0; e < 16; ++e) want[32 + e] = 4;
  for (int i = 0; i < 64; ++i) {
    const int before = streams();
    frame();
    perFrame.push_back(streams() - before);
  }
  EXPECT_EQ(boss->phase, 2);
  EXPECT_EQ(perFrame, want) << "c & 63 = 32 (e = 0) renews the aim and fires too";
}

TEST_F(BossesB, Stage4DefeatClearsOnThe169thUpdateOnce) {
  auto* boss = place(new Stage4BossB, 9);
  runUntil([&] { return boss->collisionLayer == CollisionLayer::Air; });
  boss->phase = 3;
  boss->hitPoints = 399;
  const uint16_t before = scoreCounter;
  const int16_t startX = boss->x;
  int updates = 0;
  while (!pendingScene && updates < 400) {
    frame();
    ++updates;
  }
  EXPECT_EQ(updates, 169);
  EXPECT_EQ(motorPulses(), 5);  // into the defeat
  EXPECT_EQ(boss->phase, 5);
  EXPECT_EQ(boss->collisionLayer, CollisionLayer::Inert);
  EXPECT_GE(boss->x, startX + 16);  // the defeat shake drifts right (18 pixels give or take the step rounding)
  EXPECT_LE(boss->x, startX + 19);
  EXPECT_EQ(scoreCounter, before + 20 + 180);
  EXPECT_GT(childCount(lists[4]), 0);  // the explosions went to list 4
  pendingScene = nullptr;
  frame(100);
  EXPECT_EQ(pendingScene, nullptr);
  EXPECT_EQ(scoreCounter, before + 200);
}

// ---- stage 5 ---------------------------------------------------------------------------

TEST_F(BossesB, Stage5FirstFormDropsItsShieldOnceAndNeverOnHard) {
  for (uint8_t d = 0; d < 3; ++d) {
    difficulty = d;
    drops.clear();
    auto* boss = dynamic_cast<Stage5BossA*>(spawnObject(49, 0, 0, 0, 0, 0, 85, 0));
    ASSERT_NE(boss, nullptr);
    place(boss, 5);
    EXPECT_EQ(boss->x, 120);
    EXPECT_EQ(boss->y, -110);
    const int entrance = runUntil([&] { return boss->collisionLayer == CollisionLayer::Air; });
    EXPECT_EQ(entrance, 81);  // 40 growth steps of 2 frames, then the layer
    EXPECT_EQ(boss->growW, 0);
    EXPECT_EQ(boss->growH, 0);
    EXPECT_NEAR(boss->y, 50, 3);
    boss->damage = 520;  // to 1480: pattern B without its volley
    frame(3);
    EXPECT_EQ(boss->script, &stage5_programs::firstFormSway);
    std::vector<int> want;
    if (d == 0) want = {4};
    if (d == 1) want = {3};
    ASSERT_EQ(items().size(), want.size());
    if (!want.empty()) {
      EXPECT_EQ(items()[0]->type, want[0]);
      EXPECT_EQ(items()[0]->direction, 270);
    }
    EXPECT_EQ(itemsMadeOver(200), 0);
    clearList(5);
    clearList(10);
  }
}

TEST_F(BossesB, Stage5SevenGunVolleyWaitsFor1450) {
  auto* boss = place(new Stage5BossA(85), 5);
  runUntil([&] { return boss->collisionLayer == CollisionLayer::Air; });
  ship->x = 500;  // the aimed bursts are told apart by image and speed below
  boss->damage = 549;  // 1451
  frame(2);
  auto volleys = [&] {
    int n = 0;
    for (Sprite* s : children(lists[10])) n += s->direction == 90 && s->speed >= 12 && s->blitMode == 2;
    return n;
  };
  frame(128);
  EXPECT_EQ(volleys(), 0);
  boss->damage = 1;
  frame(128);
  EXPECT_GT(volleys(), 0);
  EXPECT_EQ(volleys() % 7, 0);
}

TEST_F(BossesB, Stage5HeavyBlowSkipsPatternBAndHandsOverAfterTheShrink) {
  auto* boss = place(new Stage5BossA(85), 5);
  runUntil([&] { return boss->collisionLayer == CollisionLayer::Air; });
  boss->damage = 1100;  // 2000 -> 900
  frame(2);
  EXPECT_EQ(boss->collisionLayer, CollisionLayer::Inert);
  EXPECT_EQ(childrenOf<BigExplosion>(lists[11]).size(), 1u);
  const int shrink = runUntil([&] { return childrenOf<Stage5BossA>(lists[5]).empty(); });
  EXPECT_GE(shrink, 52);
  EXPECT_LE(shrink, 55);
  ASSERT_EQ(items().size(), 1u);  // no shield: only the weapon item
  EXPECT_EQ(items()[0]->type, 1);
  auto seconds = childrenOf<Stage5BossB>(lists[7]);
  ASSERT_EQ(seconds.size(), 1u);
  EXPECT_EQ(seconds[0]->x, 120);
  EXPECT_EQ(seconds[0]->y, -112);
  EXPECT_EQ(childrenOf<TextSprite>(lists[11]).size(), 1u);
}

TEST_F(BossesB, Stage5SecondFormCountsOnlyOnLayer4AndResetsItsSpinEachPhase) {
  auto* boss = place(new Stage5BossB(120, -112), 7);
  EXPECT_EQ(boss->growW, 150);
  const int entrance = runUntil([&] { return boss->collisionLayer == CollisionLayer::Air; });
  EXPECT_EQ(boss->counter, 0);
  EXPECT_NEAR(boss->y, 68, 3);
  EXPECT_EQ(boss->growW, 150 - 6 * 30 + 6 * 5);
  EXPECT_GT(entrance, 300);
  frame();
  EXPECT_EQ(boss->counter, 1);
  // Phase 3's double spiral starts at heading 0 after the change.
  boss->phase = 2;
  boss->hitPoints = 599;
  boss->spinAngle = 123;
  boss->counter = 0;
  const int before = shots(10);
  frame();
  EXPECT_EQ(boss->phase, 3);
  EXPECT_EQ(gems(), before);
  std::vector<uint16_t> dirs;
  for (Sprite* s : children(lists[10])) dirs.push_back(s->direction);
  ASSERT_EQ(dirs.size(), 6u);
  EXPECT_EQ(dirs.back(), 0);  // the first shot is the last child
  EXPECT_EQ(boss->spinAngle, 32);
}

TEST_F(BossesB, Stage5DefeatStaysHittableAndClearsOnThe119thUpdate) {
  auto* boss = place(new Stage5BossB(120, -112), 7);
  runUntil([&] { return boss->collisionLayer == CollisionLayer::Air; });
  boss->phase = 3;
  boss->hitPoints = 99;
  int updates = 0;
  while (!pendingScene && updates < 400) {
    frame();
    ++updates;
  }
  EXPECT_EQ(updates, 119);
  EXPECT_EQ(boss->collisionLayer, CollisionLayer::Air);
  EXPECT_EQ(scoreCounter, 12 + 200);
}

// ---- stage 6 ---------------------------------------------------------------------------

TEST_F(BossesB, Stage6FirstFormStopsTheGroundOnlyBelow51AndHandsOverOnce) {
  auto* ground = new Sprite(0, 0, 1, 90, 0, 0);
  static constexpr int16_t drift[] = {2};
  static const MotionScript driftProgram{drift, 1};
  ground->setScript(&driftProgram);
  delete lists[1];
  lists[1] = ground;
  scene->setLayer(ground, 1);
  auto* boss = place(new Stage6BossA(120, 40, 71), 3);
  boss->damage = 100;
  frame();
  EXPECT_EQ(ground->speed, 1);  // still scrolling, but the boss was hit
  EXPECT_EQ(boss->hitPoints, 1500);
  boss->y = 52;
  frame();
  EXPECT_EQ(ground->speed, 0);
  EXPECT_EQ(ground->script, nullptr);

  place(new Sprite(10, 10, 0, 0, 0, 0), 4)->collisionLayer = CollisionLayer::EnemyShot;
  boss->hitPoints = 199;
  frame();
  EXPECT_EQ(boss->collisionLayer, CollisionLayer::Inert);
  EXPECT_EQ(childrenOf<Stage6BossB>(lists[9]).size(), 1u);
  EXPECT_EQ(childrenOf<TextSprite>(lists[11]).size(), 1u);
  EXPECT_EQ(gems(), 1);
  EXPECT_EQ(ground->script, &boss::scrollerSlideScript);
  EXPECT_EQ(motorPulses(), 16);
  frame(20);
  EXPECT_EQ(childrenOf<Stage6BossB>(lists[9]).size(), 1u);
  EXPECT_GT(childCount(lists[4]), 0);  // the sinking explosions
}

class Stage6Second : public BossesB {
 protected:
  Stage6BossB* enter() {
    auto* boss = place(new Stage6BossB, 9);
    runUntil([&] { return boss->collisionLayer == CollisionLayer::Air; });
    return boss;
  }
};

TEST_F(Stage6Second, EntranceTakes380FramesOffLayer0) {
  auto* boss = place(new Stage6BossB, 9);
  const int n = runUntil([&] { return boss->collisionLayer == CollisionLayer::Air; });
  EXPECT_GE(n, 370);
  EXPECT_LE(n, 390);
  EXPECT_EQ(boss->y, 60);
  EXPECT_EQ(boss->hitPoints, 2000);
}

TEST_F(Stage6Second, ZeroHitPointsStartsTheNextLifeAtOnce) {
  auto* boss = enter();
  boss->damage = 500;  // phase 1
  frame(2);
  EXPECT_EQ(boss->phase, 1);
  EXPECT_EQ(boss->counter, 0);
  EXPECT_EQ(boss->hitPoints, 1500);  // kept, not clamped
  frame();
  EXPECT_EQ(boss->counter, 1);
  boss->damage = 5000;
  frame(2);
  EXPECT_EQ(boss->life, 1);
  EXPECT_EQ(boss->phase, 0);
  EXPECT_EQ(boss->hitPoints, 2000);
  EXPECT_EQ(boss->counter, 0);
}

TEST_F(Stage6Second, LastStandFiresNothingAndFallsIntoTheNextLife) {
  auto* boss = enter();
  boss->phase = 3;
  boss->hitPoints = 39;
  frame();
  EXPECT_EQ(boss->phase, 4);
  clearList(10);
  frame(200);
  EXPECT_EQ(childCount(lists[10]), 0);
  boss->damage = 39;
  frame(2);
  EXPECT_EQ(boss->life, 1);
}

TEST_F(Stage6Second, ThirdLifeHasTwoSegmentsAndIsDefeatedAtPhase2) {
  auto* boss = enter();
  boss->life = 1;
  boss->phase = 4;
  boss->hitPoints = 0;
  frame();
  EXPECT_EQ(boss->life, 2);
  EXPECT_EQ(boss->gauge->count, 3);
  EXPECT_EQ(boss->counter, 0);
  EXPECT_EQ(boss->speed, 0);
  frame();
  EXPECT_EQ(boss->speed, 1);  // the drift starts on the next update, downward
  EXPECT_EQ(boss->direction, 90);
  // Mines of the drift are the boss's own: a phase change leaves them.
  frame(40);
  const auto mines = childrenOf<BurstMine>(boss).size();
  EXPECT_EQ(mines, 12u);  // at counts 1 and 33
  boss->damage = 401;
  frame(2);
  EXPECT_EQ(boss->phase, 1);
  // List 10 was emptied; only phase 1's first cross mine is there now.
  EXPECT_EQ(childCount(lists[10]), 1);
  EXPECT_EQ(childrenOf<CrossMine>(lists[10]).size(), 1u);
  EXPECT_EQ(childrenOf<BurstMine>(boss).size(), mines);
  boss->damage = 400;
  frame(2);
  EXPECT_EQ(boss->phase, 2);
  const uint16_t hp = boss->hitPoints;
  boss->damage = 5000;
  frame(2);
  EXPECT_EQ(boss->phase, 2);
  EXPECT_EQ(boss->life, 2);
  EXPECT_LT(boss->hitPoints, hp);
  int updates = 3;
  while (!pendingScene && updates < 400) {
    frame();
    ++updates;
  }
  EXPECT_EQ(updates, 169);
  EXPECT_EQ(boss->phase, 3);
}

TEST_F(Stage6Second, GlowShowsOnOddCounts) {
  auto* boss = enter();
  Surface screenPic;
  screenPic.create(240, 320);
  renderTarget = &screenPic;
  auto glowAt = [&] {
    screenPic.fill(0);
    boss->draw();
    uint32_t sum = 0;
    for (int i = 0; i < 240 * 320; ++i) sum += screenPic.pixels[i];
    return sum;
  };
  boss->counter = 1;
  const uint32_t odd = glowAt();
  boss->counter = 2;
  const uint32_t even = glowAt();
  EXPECT_GT(odd, even);
  renderTarget = nullptr;
  screenPic.freePixels();
}

// The same seed gives the same fight twice.
TEST_F(Stage6Second, SameSeedSameFight) {
  auto fight = [&] {
    seedGameRand(2210);
    scene->time = 1000;
    auto* boss = enter();
    uint32_t hash = 0;
    for (int f = 0; f < 1500; ++f) {
      if (f % 150 == 0) boss->damage = 380;
      frame();
      for (Sprite* s : children(lists[10])) hash = hash * 31 + static_cast<uint16_t>(s->x * 7 + s->y + s->direction);
      hash = hash * 31 + boss->hitPoints + boss->phase * 3 + boss->life * 5;
    }
    while (Sprite* c = lists[11]->firstChild) delete c;  // the gauge first: it watches the boss
    clearList(9);
    clearList(10);
    return hash;
  };
  const uint32_t first = fight();
  EXPECT_EQ(first, fight());
}

// Each boss drawn with its real pictures after a few hundred frames of its
// fight; one frame of each is saved for a person to look at.
TEST_F(BossesB, BossesDrawWithTheirPictures) {
  renderTarget = &screen;
  struct Shot {
    const char* name;
    Sprite* (*make)();
    int list;
  };
  const Shot shots[] = {
      {"stage4-battleship", [] { return static_cast<Sprite*>(new Battleship(120, 200, 0, 90, 72)); }, 9},
      {"stage4-second-form", [] { return static_cast<Sprite*>(new Stage4BossB); }, 9},
      {"stage5-first-form", [] { return static_cast<Sprite*>(new Stage5BossA(85)); }, 5},
      {"stage5-second-form", [] { return static_cast<Sprite*>(new Stage5BossB(120, -112)); }, 7},
      {"stage6-second-form", [] { return static_cast<Sprite*>(new Stage6BossB); }, 9},
  };
  for (const Shot& s : shots) {
    Sprite* b = place(s.make(), s.list);
    if (auto* ship = dynamic_cast<Battleship*>(b)) ship->setScript(nullptr);
    int drawn = 0;
    for (int f = 0; f < 420; ++f) {
      frame();
      if (f % 10 == 0 || f == 419) {
        screen.fill(0x2104);
        scene->draw();
      }
    }
    for (int i = 0; i < 240 * 320; ++i) drawn += screen.pixels[i] != 0x2104;
    EXPECT_GT(drawn, 240 * 320 / 50) << s.name;
    auto path = testing_support::outputDir() / (std::string("bosses-") + s.name + ".png");
    EXPECT_TRUE(platform::headless::savePng(path, screen.pixels, screen.width, screen.height));
    while (Sprite* c = lists[11]->firstChild) delete c;  // the gauge watches the boss
    for (int n : {4, 5, 7, 9, 10}) clearList(n);
  }
  renderTarget = nullptr;
}

TEST_F(BossesB, HullIsDrawnTwiceMirrored) {
  renderTarget = &screen;
  auto* ship = place(new Battleship(120, 160, 0, 90, 72), 9);
  while (Sprite* c = ship->firstChild) delete c;  // the hull alone
  screen.fill(0);
  ship->draw();
  int differ = 0, shown = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 120; ++x) {
      const uint16_t left = screen.pixels[y * 240 + 119 - x], right = screen.pixels[y * 240 + 120 + x];
      shown += left != 0;
      differ += left != right;
    }
  EXPECT_GT(shown, 1000);
  EXPECT_EQ(differ, 0);
  renderTarget = nullptr;
}

// The whole stage 4 fight from the battleship's arrival to the stage clear,
// twice from the same seed: the same frames, the same bullets, the same end.
TEST_F(BossesB, Stage4FightFromSpawnToClearRepeatsItself) {
  auto fight = [&] {
    seedGameRand(2210);
    scene->time = 1000;
    scoreCounter = 0;
    pendingScene = nullptr;
    place(spawnObject(46, 120, -331, 2, 90, 0, 72, 0), 9);
    uint32_t hash = 0;
    int f = 0;
    for (; f < 6000 && !pendingScene; ++f) {
      if (f % 40 == 0) {
        // Shoot whatever part on the screen can be hit: cannons, then the core, then the second form.
        for (Sprite* s : children(lists[9])) {
          if (auto* ship = dynamic_cast<Battleship*>(s)) {
            for (Sprite* part : children(ship))
              if (part->collisionLayer == CollisionLayer::Ground && part->y >= 0 && part->y < 320 &&
                  (dynamic_cast<BattleshipCannon*>(part) || dynamic_cast<BattleshipCore*>(part))) {
                part->damage = 100;
                break;
              }
          } else if (s->collisionLayer == CollisionLayer::Air) {
            s->damage = 250;
          }
        }
      }
      frame();
      for (Sprite* s : children(lists[10])) hash = hash * 31 + static_cast<uint16_t>(s->x * 7 + s->y + s->direction);
      for (Sprite* s : children(lists[9])) hash = hash * 31 + static_cast<uint16_t>(s->x + s->y * 3 + s->hitPoints);
    }
    EXPECT_NE(pendingScene, nullptr);
    const uint32_t result = hash * 31 + scoreCounter + static_cast<uint32_t>(f);
    while (Sprite* c = lists[11]->firstChild) delete c;
    for (int n : {4, 9, 10}) clearList(n);
    return result;
  };
  const uint32_t first = fight();
  EXPECT_EQ(scoreCounter, 50 + 4 * 20 + 180);
  EXPECT_EQ(first, fight());
}

}  // namespace
