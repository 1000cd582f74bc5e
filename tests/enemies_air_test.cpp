// AirEnemy: lifetime off screen, homing, the mine layer's fire and the death recipe.
#include <gtest/gtest.h>

#include "game/enemies/air_enemy.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/ground_enemies.h"
#include "tests/enemies_fixture.h"

using namespace enemies_test;

namespace {

class AirEnemies : public EnemyTest {
 protected:
  AirEnemy* enemy(int x, int y, uint16_t image = 10, int16_t blit = 0, int16_t speed = 0, uint16_t dir = 90) {
    return place(new AirEnemy(static_cast<int16_t>(x), static_cast<int16_t>(y), speed, dir, 0, image, blit), 9);
  }
  bool alive(const Sprite* s, int list = 9) {
    for (Sprite* c : children(lists[list]))
      if (c == s) return true;
    return false;
  }
};

// A formation stand-in that counts the deaths it hears of.
class Counter : public Sprite {
 public:
  Counter() : Sprite(0, 0, 0, 0, 0, 0) {}
  void onEvent(Sprite* from, int code) override {
    if (code == SpriteEvent::Destroyed && from) ++deaths;
  }
  int deaths = 0;
};

}  // namespace

TEST_F(AirEnemies, TakesItsImageSizeAndHitPoints) {
  EXPECT_EQ(enemy(0, 0, 10)->width, 32);
  EXPECT_EQ(enemy(0, 0, 10)->hitPoints, 1);
  EXPECT_EQ(enemy(0, 0, 81, 0)->hitPoints, 60);
  EXPECT_EQ(enemy(0, 0, 81, 3)->hitPoints, 1);
  EXPECT_EQ(enemy(0, 0, 10)->collisionLayer, CollisionLayer::Air);
}

TEST_F(AirEnemies, LeavesOnlyWhenOldEnoughAndMoreThan100PixelsOut) {
  // A 32-pixel craft: its widened box still meets the screen up to x = -115.
  AirEnemy* far = enemy(-1000, 100);
  AirEnemy* near = enemy(-115, 100);
  AirEnemy* out = enemy(-116, 100);
  AirEnemy* below = enemy(120, 320 + 115);
  frame(199);
  EXPECT_TRUE(alive(far));
  EXPECT_TRUE(alive(out));
  frame();
  EXPECT_FALSE(alive(far));
  EXPECT_FALSE(alive(out));
  EXPECT_TRUE(alive(near));
  EXPECT_TRUE(alive(below));
  frame(100);
  EXPECT_TRUE(alive(near));
}

TEST_F(AirEnemies, HomesTwoDegreesAFrameButNotOnAShipBehind) {
  struct Case {
    uint16_t dir;
    int shipX, shipY;
    uint16_t expect;
  } cases[] = {
      {90, 120, 280, 92},   // aimed exactly: swings +2
      {0, 20, 100, 0},      // ship straight behind (aim 180): straight on
      {0, 120, 0, 358},     // aim 270: turns the short way, through 0
      {358, 120, 200, 0},   // aim 90 from 358: +2 wraps
      {180, 120, 200, 178}, // aim 90 from 180
  };
  for (const Case& c : cases) {
    ship->x = static_cast<int16_t>(c.shipX);
    ship->y = static_cast<int16_t>(c.shipY);
    AirEnemy* e = enemy(120, 100, 10, 0, 0, c.dir);
    e->state = AirEnemyState::Homing;
    frame();
    EXPECT_EQ(e->direction, c.expect) << "from " << c.dir;
    clearList(9);
  }
}

TEST_F(AirEnemies, ProgramFortySevenHomesForNinetyFrames) {
  AirEnemy* e = enemy(120, 100, 10, 3, 8, 90);
  e->setScriptId(47);
  frame(40);
  EXPECT_EQ(e->state, AirEnemyState::Flying);
  frame();
  EXPECT_EQ(e->state, AirEnemyState::Homing);
  frame(90);
  EXPECT_EQ(e->speed, 10);
  EXPECT_EQ(e->state, AirEnemyState::Flying);
}

TEST_F(AirEnemies, FlightPrograms) {
  struct Case {
    uint16_t program;
    int frames;
    uint16_t direction;
    int16_t speed, grow;
  } cases[] = {
      {41, 2, 359, 4, 0},    // -1 every 2 frames, through 0
      {41, 720, 0, 4, 0},    // 360 steps: a full circle
      {42, 6, 3, 4, 0},      //
      {44, 12, 0, 4, 2},     // grown by 2, then a step down after 12 frames
      {44, 13, 0, 3, 1},
      {44, 49 + 20, 0, 1, -1},  // four down, then one up 20 frames later
      {45, 100, 0, 4, 0},    // nothing for 100 frames
      {45, 104, 355, 4, 0},  // then -5 every 4
      {45, 100 + 40 + 40, 0, 4, 0},  // ten each way
      {46, 104, 5, 4, 0},
  };
  for (const Case& c : cases) {
    AirEnemy* e = enemy(120, 100, 10, 0, 4, 0);
    e->setScriptId(c.program);
    for (int i = 0; i < c.frames; ++i) {
      e->x = 120;  // held on screen
      e->y = 100;
      frame();
    }
    EXPECT_EQ(e->direction, c.direction) << c.program << " after " << c.frames;
    EXPECT_EQ(e->speed, c.speed) << c.program << " after " << c.frames;
    EXPECT_EQ(e->growW, c.grow) << c.program << " after " << c.frames;
    clearList(9);
  }
}

TEST_F(AirEnemies, PulsingProgramEndsTheEnemy) {
  AirEnemy* e = enemy(120, 100, 10, 0, 4, 0);
  e->setScriptId(44);
  // Four cycles of 128 frames after the first; the last step up ends it.
  for (int i = 0; i < 1 + 4 * 128 - 1; ++i) {
    e->x = 120;
    e->y = 100;
    frame();
  }
  ASSERT_EQ(childCount(lists[9]), 1);
  EXPECT_EQ(e->speed, 3);
  EXPECT_EQ(e->growW, 1);
  frame();
  EXPECT_EQ(childCount(lists[9]), 0);
}

TEST_F(AirEnemies, MineLayerLaysEveryEighthFrameOnlyOverTheScreen) {
  AirEnemy* e = enemy(200, 100, 81, 0, 0);
  auto mines = [&] { return childrenOf<Mine>(lists[9]).size(); };
  frame(16);
  EXPECT_EQ(mines(), 2u);
  EXPECT_EQ(childCount(lists[9]), 3);
  e->x = 241;
  frame(8);
  EXPECT_EQ(mines(), 2u);
  e->x = 240;
  frame(8);
  EXPECT_EQ(mines(), 3u);
}

TEST_F(AirEnemies, WedgeMineLayerFiresOneAimedShotEvery32Frames) {
  enemy(120, 100, 81, 3);
  frame(30);
  EXPECT_EQ(childCount(lists[9]), 1);
  frame();
  ASSERT_EQ(childCount(lists[9]), 2);
  Sprite* b = lists[9]->firstChild;  // added in front
  EXPECT_EQ(b->direction, 90);
  EXPECT_EQ(b->speed, 12);
  EXPECT_EQ(b->blitMode, 1);
  EXPECT_EQ(b->growW, -4);
  EXPECT_EQ(b->hitPoints, 2);
  frame(32);
  EXPECT_EQ(childCount(lists[9]), 3);
}

TEST_F(AirEnemies, DeathExplodesScoresAndTellsItsFormationOnce) {
  auto* formation = place(new Counter, 9);
  auto* e = new AirEnemy(100, 100, 0, 90, 0, 10, 0);
  formation->addChildBack(e);
  e->damage = 5;
  frame();
  EXPECT_EQ(formation->deaths, 1);
  EXPECT_EQ(scoreCounter, 2);
  EXPECT_EQ(chainGauge, 10);
  EXPECT_EQ(soundsOn(1), 1);
  // The explosion went in just before the enemy.
  ASSERT_EQ(childCount(formation), 2);
  EXPECT_EQ(e->prev->imageSet, getImageSet(47));
  EXPECT_EQ(e->prev->collisionLayer, CollisionLayer::Inert);
  EXPECT_EQ(e->state, SpriteState::Remove);
  e->damage = 5;  // a blow after death changes nothing
  frame();
  EXPECT_EQ(formation->deaths, 1);
  EXPECT_EQ(scoreCounter, 2);
  EXPECT_EQ(childCount(formation), 1);  // only the explosion is left
  EXPECT_TRUE(drops.empty());
}

TEST_F(AirEnemies, RevengeShotsByImageAndDifficulty) {
  struct Case {
    uint16_t image;
    uint8_t difficulty;
    std::vector<int> headings;
  } cases[] = {
      {10, 2, {270}}, {11, 2, {270}}, {10, 1, {}}, {10, 0, {}}, {81, 1, {270, 280, 260}}, {81, 2, {270, 280, 260}},
  };
  for (const Case& c : cases) {
    difficulty = c.difficulty;
    ship->x = 120;
    ship->y = 20;
    AirEnemy* e = enemy(120, 100, c.image);
    e->onEvent(nullptr, SpriteEvent::OutOfHitPoints);
    std::vector<int> got;
    for (Sprite* s : children(lists[9]))
      if (s != e && s->collisionLayer == CollisionLayer::EnemyShot) got.insert(got.begin(), s->direction);
    EXPECT_EQ(got, c.headings) << "image " << c.image << " difficulty " << int(c.difficulty);
    clearList(9);
  }
}

TEST_F(AirEnemies, WithoutASubjectShotsGoStraightDown) {
  scene->subject = nullptr;
  difficulty = 2;
  AirEnemy* e = enemy(120, 100, 10);
  e->onEvent(nullptr, SpriteEvent::OutOfHitPoints);
  ASSERT_NE(lists[9]->firstChild, e);
  EXPECT_EQ(lists[9]->firstChild->direction, 90);
  EXPECT_EQ(aimAngle(0, 0), 90);
}

TEST_F(AirEnemies, DeadWithNoDisplayListDropsItsShots) {
  difficulty = 2;
  scene->layers.at(9) = nullptr;  // the list is gone, e.g. after a hand-over
  AirEnemy* e = enemy(120, 100, 10);
  e->onEvent(nullptr, SpriteEvent::OutOfHitPoints);
  EXPECT_EQ(childCount(lists[9]), 2);  // the enemy and its explosion only
}
