// The last boss's projectiles: weaving orbs, the serpent and the two mines.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/enemies/boss_projectiles.h"
#include "game/enemies/enemy_common.h"
#include "tests/enemies_fixture.h"

using namespace enemies_test;

namespace {

class BossProjectiles : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    renderTarget = nullptr;  // nothing leaves the screen
    serpentCount = 0;
    serpentDeathTime = 0;
  }
  std::vector<Sprite*> shots(int list) {
    std::vector<Sprite*> v;
    for (Sprite* s : children(lists[list]))
      if (s->collisionLayer == CollisionLayer::EnemyShot) v.insert(v.begin(), s);
    return v;
  }
};

}  // namespace

TEST_F(BossProjectiles, WeavingOrbTurnsHalfARoundAndBackSwelling) {
  auto* orb = place(new WeavingOrb(120, 100, 0, 0), 10);
  EXPECT_EQ(orb->hitPoints, 15);
  EXPECT_EQ(orb->collisionLayer, CollisionLayer::EnemyShot);
  frame(17);  // the update at step 16 is the widest
  EXPECT_EQ(orb->growW, 16 / 4 - 60);
  frame(66 - 17);
  EXPECT_EQ(orb->direction, 180);
  EXPECT_EQ(orb->turnSign, 1);
  EXPECT_EQ(orb->growW, -60);
  frame(66);
  EXPECT_EQ(orb->direction, 0);
  EXPECT_EQ(orb->turnSign, 0);
}

TEST_F(BossProjectiles, SerpentHasFortySegmentsAndRestsAfterItsHeadDies) {
  std::vector<SerpentSegment*> made;
  for (int i = 0; i < 40; ++i) {
    SerpentSegment* s = spawnSerpentSegment(120, 100, 45);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->index, i);
    made.push_back(place(s, 10));
  }
  EXPECT_EQ(spawnSerpentSegment(120, 100, 45), nullptr);
  EXPECT_EQ(made[0]->collisionLayer, CollisionLayer::Air);
  EXPECT_EQ(made[0]->hitPoints, 60);
  EXPECT_EQ(made[1]->collisionLayer, CollisionLayer::EnemyShot);
  EXPECT_EQ(made[1]->hitPoints, 10000);

  const uint16_t died = scene->time;
  made[0]->onEvent(nullptr, SpriteEvent::OutOfHitPoints);
  made[0]->onEvent(nullptr, SpriteEvent::OutOfHitPoints);  // a second blow kills nothing more
  EXPECT_EQ(serpentCount, 39);
  for (int f = 0; f < 60 && serpentCount > 0; ++f) frame();  // the body follows its head
  EXPECT_EQ(serpentCount, 0);
  while (scene->time < died + 80) {
    EXPECT_EQ(spawnSerpentSegment(120, 100, 45), nullptr) << scene->time - died;
    frame();
  }
  EXPECT_EQ(spawnSerpentSegment(120, 100, 45), nullptr);
  frame();
  SerpentSegment* head = spawnSerpentSegment(120, 100, 45);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->index, 0);
  EXPECT_EQ(serpentHistoryX[159], 1000);  // a new head resets the path
  delete head;
}

// A bomb's wave takes segments out of the body; the serpent grows back into
// their places, so every index is held once (no gap, no two balls on a spot).
TEST_F(BossProjectiles, ARegrownSerpentHasEveryIndexOnce) {
  std::vector<SerpentSegment*> made;
  for (int i = 0; i < 10; ++i) made.push_back(place(spawnSerpentSegment(120, 100, 45), 10));
  ASSERT_TRUE(sweepIntoGem(*made[3]));
  ASSERT_TRUE(sweepIntoGem(*made[7]));
  frame();  // the swept segments go
  EXPECT_EQ(serpentCount, 8);
  while (SerpentSegment* s = spawnSerpentSegment(120, 100, 45)) place(s, 10);
  std::vector<int> indices;
  for (SerpentSegment* s : childrenOf<SerpentSegment>(lists[10])) indices.push_back(s->index);
  std::sort(indices.begin(), indices.end());
  std::vector<int> all(serpentMaxSegments);
  for (int i = 0; i < serpentMaxSegments; ++i) all[i] = i;
  EXPECT_EQ(indices, all);
}

TEST_F(BossProjectiles, BodySegmentsFollowTheHeadsPathAndTheScroll) {
  ship->collisionLayer = CollisionLayer::Inert;  // no steering
  auto* carrier = place(new Sprite(0, 0, 2, 0, 0, 0), 10);  // moves 1 pixel right a frame
  SerpentSegment* head = spawnSerpentSegment(60, 100, 45);
  carrier->addChildBack(head);
  SerpentSegment* body[2] = {spawnSerpentSegment(0, 0, 45), spawnSerpentSegment(0, 0, 45)};
  for (SerpentSegment* b : body) {
    b->speed = 0;  // so only the path and the carrier move it
    carrier->addChildBack(b);
  }
  std::vector<int> pathX, pathY;
  for (int f = 0; f < 20; ++f) {
    frame();
    pathX.push_back(serpentHistoryX[0]);
    pathY.push_back(serpentHistoryY[0]);
  }
  for (int k = 1; k <= 2; ++k) {
    const int then = 19 - 4 * k;
    EXPECT_EQ(body[k - 1]->x, pathX[then] + 4 * k + 1) << k;  // plus every carrier move since, and this frame's
    EXPECT_EQ(body[k - 1]->y, pathY[then]) << k;
  }
}

TEST_F(BossProjectiles, HeadTurnsAlongTheShipsDiagonalButNeverBack) {
  struct Case {
    uint16_t dir;
    int shipX, shipY;
    uint16_t expect;
  } cases[] = {
      {135, 150, 70, 135},  // ship up-right on the rising diagonal: no reversal
      {45, 150, 70, 315},   // turns toward it
      {45, 90, 130, 135},   // ship down-left on the same diagonal
      {315, 150, 130, 45},  // ship down-right on the falling diagonal
      {135, 90, 70, 225},   // up-left
      {225, 150, 130, 225}, // down-right while heading up-left: keeps on
  };
  for (const Case& c : cases) {
    ship->x = static_cast<int16_t>(c.shipX);
    ship->y = static_cast<int16_t>(c.shipY);
    auto* head = new SerpentSegment(120, 100, c.dir, 0);
    head->speed = 0;
    place(head, 10);
    frame();
    EXPECT_EQ(head->direction, c.expect) << c.dir << " ship " << c.shipX << "," << c.shipY;
    clearList(10);
  }
}

TEST_F(BossProjectiles, HeadBouncesOffTheEdgesWhenNotAligned) {
  ship->collisionLayer = CollisionLayer::Inert;
  struct Case {
    int x, y;
    uint16_t dir, expect;
  } cases[] = {{120, 321, 45, 315}, {120, 321, 135, 225}, {241, 100, 315, 225}, {241, 100, 45, 135},
               {-1, 100, 135, 45},  {-1, 100, 225, 315},  {120, -1, 315, 45},   {120, -1, 225, 135}};
  for (const Case& c : cases) {
    auto* head = new SerpentSegment(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), c.dir, 0);
    head->speed = 0;
    place(head, 10);
    frame();
    EXPECT_EQ(head->direction, c.expect) << c.x << "," << c.y << " heading " << c.dir;
    clearList(10);
  }
}

TEST_F(BossProjectiles, BurstMineGivesTwelveWhenShotAndTwentyFourWhenItTimesOut) {
  auto* shot = place(new BurstMine(120, 100, 90, 0), 9);
  EXPECT_EQ(shot->collisionLayer, CollisionLayer::Air);
  shot->damage = 16;
  frame();
  std::vector<Sprite*> v = shots(10);
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[0]->blitMode, 5);
  EXPECT_EQ((v[1]->direction + 360 - v[0]->direction) % 360, 30);
  clearList(10);

  auto* mine = place(new BurstMine(120, 100, 90, 1), 9);
  frame(63);
  EXPECT_EQ(mine->speed, 3);  // 63 / 32 + 2
  EXPECT_EQ(mine->direction, 90 - 63);
  frame(56);
  EXPECT_TRUE(shots(10).empty());
  frame();
  v = shots(10);
  ASSERT_EQ(v.size(), 24u);
  EXPECT_EQ(v[0]->blitMode, 0);
  EXPECT_EQ(v[0]->growW, -6);
}

TEST_F(BossProjectiles, UprightCrossMineFiresFourVolleysInEach32Frames) {
  auto* mine = place(new CrossMine(120, 100, 0), 9);
  EXPECT_EQ(mine->hitPoints, 15);
  std::vector<int> volleys;
  for (int age = 1; age <= 63; ++age) {
    const std::size_t before = shots(10).size();
    frame();
    const std::size_t made = shots(10).size() - before;
    if (made) {
      EXPECT_EQ(made, 4u);
      volleys.push_back(age);
    }
  }
  EXPECT_EQ(volleys, (std::vector<int>{4, 8, 12, 32, 36, 40, 44}));
  std::vector<Sprite*> v = shots(10);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i]->direction, 90 * i);
    EXPECT_EQ(v[i]->blitMode, 5);
  }
}

TEST_F(BossProjectiles, DiagonalCrossMineBurstsAtOneHundredEighty) {
  auto* mine = place(new CrossMine(120, 100, 45), 9);
  frame(4);
  std::vector<Sprite*> v = shots(10);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0]->direction, 45);
  EXPECT_EQ(v[0]->blitMode, 0);
  frame(175);
  ASSERT_EQ(childCount(lists[9]), 1);
  EXPECT_EQ(mine->age, 179);
  frame();
  // The mine was alone in its list: it is gone, the explosion it left stays.
  ASSERT_EQ(childCount(lists[9]), 1);
  EXPECT_EQ(lists[9]->firstChild->imageSet, getImageSet(46 + explosionFrameCounter));
  int burst = 0;
  for (Sprite* b : shots(10))
    if (b->growW == -3) {
      ++burst;
      EXPECT_EQ(b->blitMode, 4);
      EXPECT_EQ(b->speed, 8);
    }
  EXPECT_EQ(burst, 12);
}
