// Explosions, their rings and trails, the big blast, debris and score gems.
#include <gtest/gtest.h>

#include "engine/sprites/elevated.h"
#include "engine/sprites/emitter.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"
#include "game/player.h"
#include "tests/enemies_fixture.h"

using namespace enemies_test;

namespace {

class Effects : public EnemyTest {
 protected:
  Sprite* explode(int x, int y, int noRing = 0) {
    return place(spawnObject(22, x, y, 0, 0, noRing, 46, 0), 11);
  }
  ScoreGem* gem(int x, int y) { return place(static_cast<ScoreGem*>(spawnObject(20, x, y, 0, 0, 0, 15, 0)), 11); }
};

}  // namespace

TEST_F(Effects, ExplosionsCycleTheirImageSetsAndShareOneSoundAFrame) {
  EXPECT_EQ(explode(100, 100)->imageSet, getImageSet(47));
  EXPECT_EQ(explode(100, 100)->imageSet, getImageSet(48));
  EXPECT_EQ(explode(100, 100)->imageSet, getImageSet(46));
  EXPECT_EQ(soundsOn(1), 1);
}

TEST_F(Effects, OnlyExplosionsOnScreenSound) {
  struct Case {
    int x, y;
    bool sounds;
  } cases[] = {{100, -30, false}, {100, -29, true}, {240, 100, false}, {239, 100, true},
               {0, 100, false},   {1, 319, true},   {1, 320, false}};
  for (const Case& c : cases) {
    silence();
    frame();  // a new scene time
    explode(c.x, c.y);
    EXPECT_EQ(soundsOn(1), c.sounds ? 1 : 0) << c.x << "," << c.y;
  }
}

TEST_F(Effects, ExplosionCarriesItsRingAndThreeOrFourTrails) {
  for (int noRing = 0; noRing < 2; ++noRing) {
    for (int run = 0; run < 6; ++run) {
      Sprite* e = explode(100, 100, noRing);
      std::vector<Sprite*> kids = children(e);
      if (!noRing) {
        ASSERT_NE(dynamic_cast<ShockRing*>(kids.back()), nullptr);  // the first child made
        kids.pop_back();
      }
      ASSERT_TRUE(kids.size() == 3 || kids.size() == 4);
      const int step = kids.size() == 3 ? 120 : 90;
      // Children were put in front, so the last is the first trail made.
      for (std::size_t k = 0; k < kids.size(); ++k) {
        Sprite* t = kids[kids.size() - 1 - k];
        EXPECT_EQ(dynamic_cast<ShockRing*>(t), nullptr);
        EXPECT_GE(t->direction, k * step);
        EXPECT_LE(t->direction, k * step + 15);
        EXPECT_GE(t->speed, 10);
        EXPECT_LE(t->speed, 13);
        EXPECT_EQ(t->imageSet, getImageSet(18));
      }
    }
    clearList(11);
  }
}

TEST_F(Effects, ExplosionShowsEighteenFramesThenGoesWithEverythingOnIt) {
  Sprite* e = explode(100, 100);
  frame(18);
  ASSERT_EQ(childCount(lists[11]), 1);
  EXPECT_EQ(e->frame, 17);
  frame();
  EXPECT_EQ(childCount(lists[11]), 0);
}

TEST_F(Effects, ShockRingLosesItsInnerRingsAsTheyFade) {
  auto* ring = place(new ShockRing(120, 160), 11);
  frame(14);
  ASSERT_EQ(ring->radius, 24);
  screen.fill(0);
  ring->draw();
  // Level 80 - 6 x 14 = -4 for the inner ring and 0 for the next: both gone.
  EXPECT_EQ(screen.pixel(120 + 24, 160), 0);
  EXPECT_EQ(screen.pixel(120 + 25, 160), 0);
  // Ring 26 is too faint to add anything; 27 shows.
  EXPECT_NE(screen.pixel(120 + 27, 160), 0);
  EXPECT_NE(screen.pixel(120 + 29, 160), 0);
  EXPECT_EQ(screen.pixel(120 + 30, 160), 0);
  frame(2);
  EXPECT_EQ(childCount(lists[11]), 0);  // gone at age 16
}

TEST_F(Effects, BigExplosionThrowsNineParticlesSixTimes) {
  auto* big = place(new BigExplosion(120, 160), 11);
  EXPECT_EQ(soundsOn(1), 1);
  frame();
  EXPECT_EQ(childCount(big), 9);
  EXPECT_EQ(burstAngle, 0);  // nine steps of 40
  frame(20);
  EXPECT_EQ(childCount(big), 54);
  frame(98);
  EXPECT_EQ(childCount(lists[11]), 1);
  frame();
  EXPECT_EQ(childCount(lists[11]), 0);
}

TEST_F(Effects, GemHomesWithinEightyPixelsAndFallsBeyond) {
  ScoreGem* homing = gem(120, 200);   // d2 = 6400
  ScoreGem* falling = gem(121, 199);  // d2 = 6562
  frame();
  EXPECT_EQ(homing->direction, 90);
  EXPECT_EQ(homing->speed, 2);
  EXPECT_EQ(falling->speed, 0);
  EXPECT_EQ(falling->y, 199);  // age 1 / 4
  ScoreGem* far = gem(0, 0);
  frame(8);
  EXPECT_EQ(far->y, 0 + 0 + 0 + 1 + 1 + 1 + 1 + 2);
}

TEST_F(Effects, GemsPayOnContactWithOneSoundEveryThreeFrames) {
  // Gems pay the player's own ship: a point each, and as much towards a bomb.
  delete ship;
  auto* player = new PlayerShip(120, 280, 0, shipImageSet);
  ship = lists[12] = player;
  scene->setLayer(player, 12);
  scene->subject = player;
  auto gemsLeft = [&] { return childrenOf<ScoreGem>(lists[11]).size() + childrenOf<ScoreGem>(lists[10]).size(); };
  gem(120, 278);
  place(static_cast<ScoreGem*>(spawnObject(20, 121, 281, 0, 0, 0, 15, 0)), 10);  // another list, same frame
  frame();
  EXPECT_EQ(scoreCounter, 2);
  EXPECT_EQ(player->bombGauge, 2);
  EXPECT_EQ(soundsOn(8), 1);
  EXPECT_EQ(gemsLeft(), 0u);
  frame();
  gem(120, 280);
  frame();  // two frames after the last sound: silent
  EXPECT_EQ(soundsOn(8), 1);
  gem(10, 330);  // lost below the screen: no pay, but it sounds
  frame();
  EXPECT_EQ(soundsOn(8), 2);
  EXPECT_EQ(scoreCounter, 3);
}

TEST_F(Effects, DebrisDriftsAwayFromTheScreenCentre) {
  struct Case {
    int x, y, speed, dir;
  } cases[] = {{120, 160, 0, 0}, {220, 160, 3, 0}, {120, 60, 3, 270}, {20, 160, 3, 180}, {120, 160 + 200, 6, 90}};
  for (const Case& c : cases) {
    auto* d = place(static_cast<Debris*>(spawnObject(25, c.x, c.y, 3, 0, 0, 22, 0)), 11);
    EXPECT_GE(d->growW, 0);
    EXPECT_LE(d->growW, 7);
    scene->time = 1;  // no jitter this frame
    frame();
    EXPECT_EQ(d->speed, c.speed) << c.x << "," << c.y;
    EXPECT_EQ(d->direction, c.dir) << c.x << "," << c.y;
    clearList(11);
  }
}

TEST_F(Effects, FlamesAndSparksBurnOut) {
  // Set 23 has five frames: a flame lives about four frames per frame, a spark two.
  auto* flame = place(new FlamePuff(120, 100, 6, 0, 0, 23), 11);
  EXPECT_EQ(flame->hitPoints, 2);
  EXPECT_EQ(flame->collisionLayer, CollisionLayer::EnemyShot);
  scene->time = 0;
  frame(3);
  EXPECT_EQ(flame->speed, 3);
  frame();  // time 4: the next frame, and bigger
  EXPECT_EQ(flame->frame, 1);
  EXPECT_EQ(flame->growW, 2);
  frame(15);  // time 19: frame 4
  ASSERT_EQ(childCount(lists[11]), 1);
  frame();  // time 20: past the last frame
  EXPECT_EQ(childCount(lists[11]), 0);

  auto* spark = place(new HitSpark(120, 100, 8, 0, 0, 23), 11);
  EXPECT_EQ(spark->growW, -2);
  EXPECT_EQ(spark->blitMode, 10);
  frame(8);  // times 21-28: four odd ones
  EXPECT_EQ(spark->frame, 4);
  frame();
  EXPECT_EQ(childCount(lists[11]), 0);
}

TEST_F(Effects, SmokeRisesInItsGroupsOwnCoordinates) {
  auto* node = place(new ElevatedNode(100, 100, 0, 0), 3);
  node->projX = 30;
  node->projY = 40;
  auto* roof = new ElevatedFace(0, 0, 0, 0, 0, FaceMode::RoofGroup, node);
  node->addChildBack(roof);
  auto* smoke = new SmokeEmitter(130, 140);  // as the roof's update places it
  roof->addChildBack(smoke);
  for (int i = 0; i < 5; ++i) smoke->SmokeEmitter::update();
  auto* puff = dynamic_cast<Debris*>(smoke->next);
  ASSERT_NE(puff, nullptr);
  EXPECT_EQ(puff->x, 100);
  EXPECT_EQ(puff->y, 100);
  EXPECT_EQ(puff->imageSet, getImageSet(22));
  EXPECT_EQ(smoke->pc, 0);
}

TEST_F(Effects, GroundUnitsLeaveACraterPair) {
  addCraterPair(80, 90, -4);
  auto* emitter = dynamic_cast<Emitter*>(lists[3]->firstChild);
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->target, Emitter::ownChildren);
  Sprite* crater = lists[1]->firstChild;
  ASSERT_NE(crater, nullptr);
  EXPECT_EQ(crater->imageSet, getImageSet(30));
  EXPECT_EQ(crater->growW, -4);
  EXPECT_EQ(crater->x, 80);
  EXPECT_EQ(crater->y, 90);
}
