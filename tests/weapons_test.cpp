// The ship's shots, missiles and bombs in a real stage on the headless machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/sprites/emitter.h"
#include "engine/surface.h"
#include "game/bomb_objects.h"
#include "game/bombs.h"
#include "game/enemies/explosions.h"
#include "game/enemies/rockets.h"
#include "game/missiles.h"
#include "game/player_shots.h"
#include "game/weapon_kinds.h"
#include "game/weapons.h"
#include "tests/game_fixture.h"
#include "tests/support/teardown.h"

using game_test::StageTest;
using game_test::allIn;

namespace {

template <class T>
int countIn(Sprite* list) {
  int n = 0;
  if (!list || !list->firstChild) return 0;
  Sprite* c = list->firstChild;
  do {
    if (dynamic_cast<T*>(c)) ++n;
    c = c->next;
  } while (c != list->firstChild);
  return n;
}

// The ship's own plain shots, not the Scouts' (drawn in blit mode 4).
int ownShotsIn(Sprite* list);


int ownShotsIn(Sprite* list) {
  int n = 0;
  for (PlayerShot* s : allIn<PlayerShot>(list)) n += s->blitMode != 4;
  return n;
}

class WeaponsTest : public StageTest {
 protected:
  PlayerShip* ship = nullptr;
  void SetUp() override {
    StageTest::SetUp();
    ship = enterStage();
    ASSERT_NE(ship, nullptr);
    finishFlyIn();
    put({3, 0});
    step();
    silenceWeapon();
  }
  // The ship's own volleys stay out of the tests that place shots themselves.
  void silenceWeapon() {
    if (ship->weapon) ship->weapon->setScript(nullptr);
    for (Sprite* s : allIn<Sprite>(effects())) s->state = SpriteState::Remove;
    put({3, 0});
    step();
  }
  void TearDown() override {
    StageTest::TearDown();
    // The loaded pictures, so that the leak check sees only what the game leaks.
    testing_support::releaseLoadedContent();
  }
  Sprite* effects() { return scene->layers.get(11); }
  int ownShots() { return ownShotsIn(effects()); }
  // Whether a still bullet placed by enemyAt is there yet. Sprites are told
  // apart by where they stand, never by address: a removed sprite's memory is
  // soon another's.
  bool bulletAt(int16_t x, int16_t y) {
    for (Sprite* c : allIn<Sprite>(scene->layers.get(10)))
      if (c->collisionLayer == CollisionLayer::EnemyShot && c->x == x && c->y == y) return true;
    return false;
  }
  // A still target of a real picture on the air layer, in list 10.
  Sprite* enemyAt(int16_t x, int16_t y, uint16_t hp, int32_t layer = CollisionLayer::Air) {
    auto* e = new Sprite(x, y, 0, 0, 0, 25);
    e->collisionLayer = layer;
    e->hitPoints = hp;
    scene->layers.get(10)->addChildFront(e);
    return e;
  }
  void arm(uint8_t type, uint16_t kind, uint16_t power) {
    ship->setShipType(type);
    ship->power = power;
    ship->setWeaponKind(kind);
  }
  void glide(int frames) {
    for (int i = 0; i < frames; ++i) {
      put({3, 0});
      step();
    }
  }
};

}  // namespace

TEST(WeaponPrograms, TwoProgramsWordForWordAndAllLoopOnTheirVolleys) {
  const int16_t t0k0p0[] = {107, 11, 100, 19, 0, 0, 14, 103, 26, 108, 270, 110, -5, -2, 110, 5, -2, 5, 6, 11, 11};
  const int16_t t1k0p2[] = {107, 11, 103, 26, 108, 3, 100, 40, 0, 0, 61, 110, 0, -2, 5, 8, 11, 11};
  const MotionScript* a = weaponProgram(0, 0, 0);
  const MotionScript* b = weaponProgram(1, 0, 2);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->length, std::size(t0k0p0));
  ASSERT_EQ(b->length, std::size(t1k0p2));
  for (std::size_t i = 0; i < a->length; ++i) EXPECT_EQ(a->words[i], t0k0p0[i]) << i;
  for (std::size_t i = 0; i < b->length; ++i) EXPECT_EQ(b->words[i], t1k0p2[i]) << i;
  for (unsigned t = 0; t < 3; ++t)
    for (unsigned k = 0; k < 2; ++k)
      for (unsigned p = 0; p < 6; ++p) {
        const MotionScript* m = weaponProgram(t, k, p);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->at(0), 107);
        EXPECT_EQ(m->at(1), 11);
        EXPECT_EQ(m->at(static_cast<int64_t>(m->length) - 2), 11) << t << k << p;
        EXPECT_LT(m->at(static_cast<int64_t>(m->length) - 1), static_cast<int16_t>(m->length));
      }
  EXPECT_EQ(weaponProgram(3, 0, 0), nullptr);
  EXPECT_EQ(weaponProgram(0, 2, 0), nullptr);
  EXPECT_EQ(weaponProgram(0, 0, 6), nullptr);
}

TEST_F(WeaponsTest, ShotsDealTheirHitPointsAndMissileExtrasPickTheClass) {
  struct Case {
    Sprite* shot;
    uint16_t damage;
  } cases[] = {{createPowerShot(0, 0, 0, 1, 0, 55, 0), 1},
               {createPowerShot(0, 0, 0, 3, 0, 55, 1), 2},
               {createFlashShot(0, 0, 0, 5, 0, 61, 0), 5},
               {createGradeShot(0, 0, 0, 1, 0, 66, 0), 2},
               {createPlayerShot(0, 0, 0, 270, 0, 14, 0), 1}};
  for (const Case& c : cases) {
    ASSERT_NE(c.shot, nullptr);
    EXPECT_EQ(c.shot->hitPoints, c.damage);
    EXPECT_EQ(c.shot->collisionLayer, CollisionLayer::PlayerShot);
    delete c.shot;
  }
  Sprite* mirrored = createPowerShot(0, 0, 0, 3, 0, 55, 0x101);
  EXPECT_EQ(mirrored->blitFlags, 1);
  delete mirrored;

  for (uint16_t extra : {3, 4, 7}) EXPECT_EQ(spawnObject(39, 0, 0, 2, 135, 0, 60, extra), nullptr) << extra;
  Sprite* side = spawnObject(39, 0, 0, 2, 135, 0, 60, 0);
  Sprite* homing = spawnObject(39, 0, 0, 26, 135, 0, 93, 9);
  Sprite* seeker = spawnObject(39, 0, 0, 2, 45, 0, 60, 10);
  EXPECT_NE(dynamic_cast<SideMissile*>(side), nullptr);
  EXPECT_NE(dynamic_cast<HomingMissile*>(homing), nullptr);
  EXPECT_NE(dynamic_cast<SeekerMissile*>(seeker), nullptr);
  EXPECT_EQ(homing->speed, 6) << "the homing missile ignores the launch speed";
  delete side;
  delete homing;
  delete seeker;

  // A real hit: the enemy loses the shot's hit points; the shot is gone.
  Sprite* enemy = enemyAt(120, 100, 10);
  auto* shot = createPowerShot(120, 100, 0, 3, 0, 55, 0);
  effects()->addChildFront(shot);
  game_test::silenceVoices();
  step();
  EXPECT_EQ(countIn<PowerShot>(effects()), 0);
  EXPECT_EQ(countIn<HitSpark>(effects()), 1);
  EXPECT_TRUE(game_test::soundStarted(2));
  step();
  EXPECT_EQ(enemy->hitPoints, 8);
}

TEST_F(WeaponsTest, AShotLeavingAtTheTopGoesOnceItsWholeBoxIsAbove) {
  auto* shot = createPlayerShot(120, 0, 0, 270, 0, 14, 0);
  effects()->addChildFront(shot);
  const int h = shot->height;
  ASSERT_GT(h, 0);
  // The ship fires beside it: the still shot is told apart by where it stands.
  auto stillShotAt = [&](int y) {
    for (PlayerShot* s : allIn<PlayerShot>(effects()))
      if (s->x == 120 && s->y == y && s->speed == 0) return true;
    return false;
  };
  shot->y = static_cast<int16_t>(-h);
  step();
  ASSERT_TRUE(stillShotAt(-h)) << "still touching the top edge";
  shot->y = static_cast<int16_t>(-h - 1);
  shot->speed = 0;
  step();
  EXPECT_FALSE(stillShotAt(-h - 1));
}

TEST_F(WeaponsTest, TheShipFiresItsProgramByTypeKindAndPower) {
  struct Case {
    uint8_t type;
    uint16_t kind, power;
    int cycle, plain, power_, flash, grade, side, seeker, homing;
  } cases[] = {
      {0, 0, 0, 6, 2, 0, 0, 0, 0, 0, 0},  {0, 0, 5, 10, 9, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 10, 0, 4, 0, 0, 2, 0, 0},
      {0, 1, 4, 12, 0, 4, 0, 0, 6, 0, 0}, {1, 0, 2, 8, 0, 0, 1, 0, 0, 0, 0},  {1, 1, 0, 15, 3, 0, 0, 0, 0, 2, 0},
      {2, 0, 4, 8, 0, 0, 0, 4, 0, 0, 0},  {2, 1, 4, 21, 6, 0, 0, 0, 0, 0, 6},
  };
  for (const Case& c : cases) {
    arm(c.type, c.kind, c.power);
    glide(1);  // the first volley
    for (Sprite* s : allIn<Sprite>(effects())) s->state = SpriteState::Remove;
    // One full cycle of the volleys after it (the jump back takes a frame).
    glide(c.cycle + 1);
    SCOPED_TRACE(testing::Message() << int(c.type) << "/" << c.kind << "/" << c.power);
    EXPECT_EQ(ownShots(), c.plain);
    EXPECT_EQ(countIn<PowerShot>(effects()), c.power_);
    EXPECT_EQ(countIn<FlashShot>(effects()), c.flash);
    EXPECT_EQ(countIn<GradeShot>(effects()), c.grade);
    EXPECT_EQ(countIn<SideMissile>(effects()), c.side);
    EXPECT_EQ(countIn<SeekerMissile>(effects()), c.seeker);
    EXPECT_EQ(countIn<HomingMissile>(effects()), c.homing);
    silenceWeapon();
  }
}

TEST_F(WeaponsTest, SideMissileTurnsLevelThenClimbsFasterAndFaster) {
  auto* m = new SideMissile(120, 200, 2, 135, 0, 60);
  effects()->addChildFront(m);
  for (int u = 1; u <= 11; ++u) step();
  EXPECT_EQ(m->direction, 135);
  step();  // the twelfth update
  EXPECT_EQ(m->direction, 180);
  EXPECT_EQ(m->speed, 2);
  for (int u = 13; u <= 19; ++u) step();
  EXPECT_EQ(m->direction, 180);
  step();  // the twentieth
  EXPECT_EQ(m->direction, 270);
  EXPECT_EQ(m->speed, 6);
  m->y = 300;  // keep it on screen while it accelerates
  step();
  EXPECT_EQ(m->speed, 8);
  for (int i = 0; i < 20; ++i) {
    m->y = 300;
    step();
  }
  EXPECT_EQ(m->speed, 32);
}

TEST_F(WeaponsTest, SeekerSteersAtTargetsAheadOnlyAndHomingFliesToItsTarget) {
  auto* seeker = new SeekerMissile(120, 300, 2, 45, 0, 60);
  effects()->addChildFront(seeker);
  enemyAt(30, 310, 100);  // below: ignored
  for (int i = 0; i < 22; ++i) step();
  EXPECT_EQ(seeker->targetY, 0) << "the enemy below is no target";
  EXPECT_EQ(seeker->targetX, 120);
  Sprite* ahead = enemyAt(30, 100, 100);
  step();
  step();
  EXPECT_EQ(seeker->direction, 255) << "at most 15 degrees off vertical";
  EXPECT_EQ(seeker->targetX, 30);
  ahead->x = 220;
  step();
  step();
  EXPECT_EQ(seeker->direction, 285);
  seeker->state = SpriteState::Remove;
  ahead->state = SpriteState::Remove;
  step();

  // No target: the homing missile heads for the top above its launch point.
  // The stage's first formations (list 9) are on their way in by now.
  for (int list : {9, 10})
    for (Sprite* s : allIn<Sprite>(scene->layers.get(list))) s->state = SpriteState::Remove;
  auto* homing = new HomingMissile(100, 300, 26, 180, 0, 93);
  effects()->addChildFront(homing);
  for (int i = 0; i < 30; ++i) step();
  EXPECT_EQ(homing->targetX, 100);
  EXPECT_EQ(homing->targetY, 0);
  EXPECT_GE(homing->direction, 260);
  EXPECT_LE(homing->direction, 280);
  EXPECT_GT(homing->speed, 6);
  homing->state = SpriteState::Remove;
  step();

  // After 60 updates it no longer turns.
  auto* late = new HomingMissile(120, 160, 26, 270, 0, 93);
  effects()->addChildFront(late);
  for (int i = 0; i < 60; ++i) {
    late->x = 120;
    late->y = 160;
    step();
  }
  late->direction = 0;
  enemyAt(120, 60, 100);
  late->x = 120;
  late->y = 160;
  step();
  EXPECT_EQ(late->direction, 0);
}

TEST_F(WeaponsTest, BurstThrowsFourRingsOfEightAndEnds) {
  auto* holder = new Sprite(120, 200, 0, 0, 0, 0);
  auto* burst = static_cast<BombBurst*>(newBombBurst(120, 200));
  holder->addChildFront(burst);
  std::vector<int16_t> speeds;
  for (int age = 1; age <= 14; ++age) {
    ASSERT_EQ(holder->firstChild, burst);
    holder->update();
    if (age % 4 == 1) speeds.push_back(static_cast<BombShard*>(effects()->firstChild)->speed);
  }
  holder->update();
  EXPECT_EQ(holder->firstChild, nullptr) << "gone at age 15";
  EXPECT_EQ(countIn<BombShard>(effects()), 32);
  EXPECT_EQ(speeds, (std::vector<int16_t>{1, 5, 9, 13}));
  delete holder;
}

TEST_F(WeaponsTest, WavesCancelBulletsIntoGemsAndHurtByTheFrame) {
  // The blast cancels every bullet; the mega bomb only those under 99 hit
  // points and hurts the stronger ones as it hurts enemies, so a 99-point
  // bullet goes a frame later, once it is down to 97.
  // Well left of the ship's line of fire.
  enemyAt(30, 150, 98, CollisionLayer::EnemyShot);
  enemyAt(40, 150, 99, CollisionLayer::EnemyShot);
  Sprite* tough = enemyAt(40, 170, 1000, CollisionLayer::EnemyShot);
  Sprite* enemy = enemyAt(20, 160, 100);
  // Bullets by hit points, read only from what is still in the list.
  auto bullets = [&] {
    std::vector<int> hp;
    for (Sprite* c : allIn<Sprite>(scene->layers.get(10)))
      if (c->collisionLayer == CollisionLayer::EnemyShot && c->state != SpriteState::Remove) hp.push_back(c->hitPoints);
    std::sort(hp.begin(), hp.end());
    return hp;
  };
  auto* bomb = static_cast<MegaBomb*>(newMegaBomb(30, 150 + 150));
  effects()->addChildFront(bomb);
  bomb->y = 150 + 150;  // 24 frames of 24..1 half pixels climb 150 px
  int updates = 0;
  while (bomb->speed > 0) {
    step();
    ++updates;
  }
  EXPECT_EQ(updates, 24);
  EXPECT_LT(bomb->y, 300 - 130) << "it climbs about 150 px";
  EXPECT_EQ(bomb->collisionLayer, CollisionLayer::Blast);
  // The wave already acted in the frame the bomb stopped.
  EXPECT_EQ(bullets(), (std::vector<int>{99, 1000})) << "98 cancelled, the stronger about to take 2";
  EXPECT_EQ(countIn<ScoreGem>(effects()), 1);
  const uint16_t before = enemy->hitPoints;
  step();
  EXPECT_EQ(bullets(), std::vector<int>{998}) << "99 went down to 97, under the limit";
  EXPECT_EQ(countIn<ScoreGem>(effects()), 2);
  step();
  EXPECT_EQ(bullets(), std::vector<int>{996});
  const uint16_t mid = enemy->hitPoints;
  EXPECT_LT(mid, before);
  step();
  EXPECT_EQ(enemy->hitPoints, mid - 2) << "2 a frame, not the wave's hit points";
  EXPECT_EQ(tough->hitPoints, 994);
  int after = 3;
  // Counted by kind: once gone, the bomb's address may belong to a new gem.
  while (countIn<MegaBomb>(effects()) == 1 && after < 60) {
    step();
    ++after;
  }
  EXPECT_EQ(after, 46);

  auto* blast = static_cast<BombBlast*>(newBombBlast(40, 150));
  effects()->addChildFront(blast);
  const uint16_t hp = enemy->hitPoints;
  int n = 0;
  while (countIn<BombBlast>(effects()) == 1 && n < 60) {
    step();
    ++n;
  }
  EXPECT_EQ(n, 34);
  EXPECT_EQ(bullets(), std::vector<int>{}) << "the blast cancels everything";
  EXPECT_LT(enemy->hitPoints, hp);
  EXPECT_GE(enemy->hitPoints, hp - 35) << "1 a frame";
}

TEST_F(WeaponsTest, TheMegaBombsWaveReachesRadius78) {
  // At radius 60 the band's outer edge lies on the last ring and the bomb's
  // own picture is no longer drawn.
  Surface canvas;
  canvas.create(240, 320);
  canvas.fill(0);
  Surface* saved = renderTarget;
  renderTarget = &canvas;
  MegaBomb bomb(100, 160);
  bomb.speed = 0;
  bomb.radius = 60;
  bomb.draw();
  renderTarget = saved;
  EXPECT_NE(canvas.pixels[160 * 240 + 100 + 77], 0);
  EXPECT_NE(canvas.pixels[160 * 240 + 100 + 78], 0) << "the outermost ring";
  EXPECT_EQ(canvas.pixels[160 * 240 + 100 + 79], 0);
  EXPECT_NE(canvas.pixels[(160 - 78) * 240 + 100], 0);
  canvas.freePixels();
}

TEST_F(WeaponsTest, AStrongShardPassesThroughAWeakEnemy) {
  Sprite* enemy = enemyAt(120, 100, 5);
  auto* shard = static_cast<BombShard*>(newBombShard(120, 100, 270, true));
  shard->speed = 0;
  effects()->addChildFront(shard);
  step();
  step();
  EXPECT_EQ(enemy->hitPoints, 0);
  EXPECT_EQ(shard->hitPoints, 15);
  EXPECT_EQ(countIn<BombShard>(effects()), 1);
}

TEST_F(WeaponsTest, TheSameSeedFightsTheSameTwice) {
  auto run = [&] {
    game_test::clearGameScene();
    seedGameRand(77);
    ship = enterStage();
    finishFlyIn();
    arm(2, 1, 5);
    for (int i = 0; i < 4; ++i) enemyAt(static_cast<int16_t>(40 + 50 * i), static_cast<int16_t>(60 + 20 * i), 30);
    uint32_t h = 0;
    for (int f = 0; f < 90; ++f) {
      put({3, 0});
      step();
      if (f == 30) effects()->addChildFront(newBombBlast(ship->x, ship->y));
      for (Sprite* s : allIn<Sprite>(effects())) h = h * 31 + static_cast<uint16_t>(s->x) * 7 + s->y + s->direction;
    }
    return h;
  };
  const uint32_t a = run();
  const uint32_t b = run();
  EXPECT_EQ(a, b);
}
