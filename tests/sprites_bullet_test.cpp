// Bullets, beams and bursts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/blitter.h"
#include "engine/sprites/bullet.h"
#include "engine/sprites/engine_kinds.h"
#include "tests/sprites_fixture.h"

using sprites_test::Prog;

namespace {

constexpr uint16_t Red = 0xF800;

// Bullets run against a real scene with the engine's object kinds registered. Image set 12 is an 8
// x 8 square, and set 13 is one pixel wide for the empty-box case.
class Bullets : public sprites_test::SpriteTest {
 protected:
  void SetUp() override {
    // The base goes first: it makes the fresh machine and the current scene that the registrations
    // below build on.
    SpriteTest::SetUp();
    registerEngineObjectKinds();
    useImageSet(12, sprites_test::oneFrameSet(8, 8, Red));
    useImageSet(13, sprites_test::oneFrameSet(1, 8, Red));
  }
  // Attaches s to the scene and reports how many frames it lived through
  // (a sprite removed in frame n lived n - 1).
  int framesSurvived(Sprite* s, int limit) {
    scene.root->addChildBack(s);
    for (int n = 0; n < limit; ++n) {
      frame();
      // An empty root is the only sign that s has gone, so s must be its sole child. A sprite
      // removed by the first frame gives 0.
      if (!scene.root->firstChild) return n;
    }
    // The limit itself means still attached, which is why the cases that stay expect exactly 50.
    return limit;
  }
};

}  // namespace

// An 8 x 8 picture covers x - 4 to x + 3. At x -3 that is -7 to 0, so column 0 still shows; at y
// 324 the top row is 320, one past the last row.
TEST_F(Bullets, LeavingTheScreenAfterTheGraceFrames) {
  struct Case {
    const char* what;
    int16_t x, y;
    uint16_t imageSet, grace;
    int survived;
  } cases[] = {
      {"wholly outside, no grace", -20, 160, 12, 0, 0},
      {"wholly outside, ten grace frames: the tenth update removes it", -20, 160, 12, 10, 9},
      {"just touching the left edge stays", -3, 160, 12, 0, 50},
      {"on screen stays", 120, 160, 12, 0, 50},
      {"below the screen", 120, 324, 12, 0, 0},
      {"one pixel wide has an empty box even on screen", 120, 160, 13, 0, 0},
  };
  for (const Case& c : cases) {
    auto* b = new Bullet(c.x, c.y, 0, 0, 0, c.imageSet, 1, 0);
    b->graceFrames = c.grace;
    EXPECT_EQ(framesSurvived(b, 50), c.survived) << c.what;
    // Bullets that stay are still attached here. The scene must be emptied, or the next case would
    // never see an empty root.
    scene.reset();
  }
}

TEST_F(Bullets, GraceFramesLetABulletComeOnScreen) {
  // Moving right at 2 px a frame from x -20: it is wholly back by frame 9.
  auto* b = new Bullet(-20, 160, 4, 0, 0, 12, 1, 0);
  // After frame 8 the centre is at -20 + 16 = -4 and the box, -8 to -1, is still outside. Twelve
  // grace frames outlast that stretch.
  b->graceFrames = 12;
  EXPECT_EQ(framesSurvived(b, 30), 30);
}

TEST_F(Bullets, FlashFramesFollowTheSceneCounter) {
  auto* plain = new Bullet(120, 160, 0, 0, 0, 12, 1, 0);
  auto* spin = new SpinBullet(100, 160, 0, 0, 0, 12, 1, 0);
  auto* blink = new BlinkBullet(140, 160, 0, 0, 0, 12, 1, 0);
  scene.root->addChildBack(plain);
  scene.root->addChildBack(spin);
  scene.root->addChildBack(blink);
  std::vector<int> plainFlash, blinkWhite;
  for (int n = 1; n <= 17; ++n) {
    frame();
    // The casts compare the low 16 bits, so a colour with its top bit set matches whether or not
    // the field is signed.
    EXPECT_EQ(static_cast<uint16_t>(spin->blitParam), static_cast<uint16_t>(plain->blitParam)) << n;
    // Plain and spinning bullets flash when the scene's time is a multiple of 8, so the time is
    // recorded here. The blinking one goes by its own count, so its list below holds loop numbers.
    if (static_cast<uint16_t>(plain->blitParam) == 0xFE59) plainFlash.push_back(scene.time);
    else EXPECT_EQ(plain->blitParam, 0);
    if (static_cast<uint16_t>(blink->blitParam) == 0xFFFF) blinkWhite.push_back(n);
    else EXPECT_EQ(blink->blitParam, 0);
  }
  EXPECT_EQ(plainFlash, (std::vector<int>{8, 16}));
  // Blink counts 0 and 1, then 3, 7, 11, 15: the updates that see them.
  EXPECT_EQ(blinkWhite, (std::vector<int>{1, 2, 4, 8, 12, 16}));
}

TEST_F(Bullets, SpinStepWrapsOnce) {
  // The last argument packs two bytes: 30 << 8 | 4 is 7684, with the turn per frame, 30, in the
  // high byte and the hit points, 4, in the low one.
  Sprite* s = spawnObject(2, 120, 160, 0, 0, 0, 12, 30 << 8 | 4);
  auto* spin = dynamic_cast<SpinBullet*>(s);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->spinFlag, 1);
  EXPECT_EQ(spin->hitPoints, 4);
  // Close enough to the full circle for one step to cross it: 350 + 30 = 380, less 360 is 20.
  spin->spinAngle = 350;
  scene.root->addChildBack(spin);
  frame();
  EXPECT_EQ(spin->spinAngle, 20);
}

TEST_F(Bullets, FactorySplitsStrengthAndExtra) {
  // 0x0508 splits into a low byte of 8, the hit points, and a high byte of 5, the extra value.
  // Script number 0 gives no script.
  Sprite* s = spawnObject(0, 7, 9, 3, 90, 0, 12, 0x0508);
  auto* b = dynamic_cast<Bullet*>(s);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->x, 7);
  EXPECT_EQ(b->y, 9);
  EXPECT_EQ(b->speed, 3);
  EXPECT_EQ(b->direction, 90);
  EXPECT_EQ(b->script, nullptr);
  EXPECT_EQ(b->imageSet, getImageSet(12));
  EXPECT_EQ(b->hitPoints, 8);
  EXPECT_EQ(b->extra, 5);
  EXPECT_EQ(b->collisionLayer, CollisionLayer::EnemyShot);
  EXPECT_EQ(b->parent, nullptr);
  // The factory leaves the new sprite without a parent, so the test has to delete it.
  delete b;
}

TEST_F(Bullets, RunningOutOfHitPointsRemoves) {
  Sprite* shots[] = {new Bullet(120, 160, 0, 0, 0, 12, 3, 0), new SpinBullet(120, 160, 0, 0, 0, 12, 3, 0),
                     new BlinkBullet(120, 160, 0, 0, 0, 12, 3, 0)};
  for (Sprite* s : shots) {
    scene.root->addChildBack(s);
    // Damage equal to the hit points is the boundary: reaching zero is enough to remove the
    // sprite.
    s->damage = 3;
    frame();  // hit points run out; the event marks it
    ASSERT_EQ(scene.root->firstChild, s);
    // The frame that marks the sprite leaves it linked, so s can still be read here. The next
    // frame takes it out of the scene.
    EXPECT_EQ(s->state, SpriteState::Remove);
    frame();
    EXPECT_EQ(scene.root->firstChild, nullptr);
  }
}

TEST_F(Bullets, BurstSpawnsItsRingOnceAndGoesAfterIt) {
  // 1282 is 0x0502, so each bullet gets 2 hit points and an extra value of 5. The words 105 8 45 0
  // ask for eight shots 45 degrees apart, starting at the burst's own direction: 30, 75, and so on
  // to 345.
  Prog spawn{100, 0, 0, 1282, 12, 103, 4, 105, 8, 45, 0, 77};
  Prog own{5, 100, 1};
  useScript(60, spawn);
  useScript(61, own);
  Sprite* s = spawnObject(4, 120, 160, 0, 30, 61, 0, 60);
  auto* burst = dynamic_cast<Burst*>(s);
  ASSERT_NE(burst, nullptr);
  // The ring is already there when the factory returns, yet the burst's own script has not moved:
  // the spawn program runs apart from it.
  EXPECT_EQ(burst->pc, 0);
  EXPECT_EQ(burst->script, &own.view);
  std::vector<int> headings;
  int count = 0;
  // Siblings form a ring in which the last one's next is the first, so the walk ends on meeting
  // firstChild again, not on null.
  for (Sprite* c = burst->firstChild; c; c = c->next == burst->firstChild ? nullptr : c->next) {
    auto* b = dynamic_cast<Bullet*>(c);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->speed, 4);
    EXPECT_EQ(b->script, nullptr);
    EXPECT_EQ(b->imageSet, getImageSet(12));
    EXPECT_EQ(b->hitPoints, 2);
    EXPECT_EQ(b->extra, 5);
    headings.push_back(b->direction);
    ++count;
  }
  EXPECT_EQ(count, 8);
  // Added at the front: the last one spawned comes first.
  EXPECT_EQ(headings, (std::vector<int>{345, 300, 255, 210, 165, 120, 75, 30}));

  scene.root->addChildBack(burst);
  frame();
  ASSERT_EQ(scene.root->firstChild, burst);
  for (Sprite* c = burst->firstChild; c; c = c->next == burst->firstChild ? nullptr : c->next)
    c->state = SpriteState::Remove;
  // The walk over the children goes on past each one that goes, the first
  // included: all eight go in the one frame.
  frame();
  ASSERT_EQ(scene.root->firstChild, burst);
  EXPECT_EQ(burst->firstChild, nullptr);
  frame();  // then the burst
  EXPECT_EQ(scene.root->firstChild, nullptr);
}

TEST_F(Bullets, BurstWithNothingToSpawnRemovesItselfAtOnce) {
  // No factory is registered for kind 99, so the three shots asked for make nothing. Number 999
  // below tries the other way to end up empty: no program at all.
  Prog unknownKind{100, 99, 0, 0, 0, 105, 3, 10, 0};
  useScript(62, unknownKind);
  for (uint16_t spawnId : {uint16_t{62}, uint16_t{999}}) {
    Sprite* burst = spawnObject(4, 120, 160, 0, 0, 0, 0, spawnId);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->firstChild, nullptr);
    EXPECT_EQ(framesSurvived(burst, 5), 0) << spawnId;
  }
}

TEST_F(Bullets, BurstRingAnglesFoldIntoADay) {
  // The step is -100 and the offset -20, so both the first heading and the later ones are reached
  // by going down.
  Prog spawn{100, 0, 0, 1, 12, 105, 3, -100, -20};
  useScript(63, spawn);
  Sprite* burst = spawnObject(4, 120, 160, 0, 10, 0, 0, 63);
  std::vector<int> headings;
  for (Sprite* c = burst->firstChild; c; c = c->next == burst->firstChild ? nullptr : c->next)
    headings.push_back(c->direction);
  std::sort(headings.begin(), headings.end());
  // 10 - 20 = -10 -> 350; 350 - 100 = 250; 250 - 100 = 150.
  EXPECT_EQ(headings, (std::vector<int>{150, 250, 350}));
  delete burst;
}

namespace {

class Beams : public sprites_test::SpriteTest {
 protected:
  ImageSet* rotatedSquare(int size) {
    auto* set = new RotatedImageSet(sprites_test::solidPicture(size, size, Red), 1);
    // Calling this again replaces entry 20, while the earlier set stays in the fixture's list
    // until TearDown deletes it.
    useImageSet(20, set);
    return set;
  }
};

}  // namespace

TEST_F(Beams, TurnsAndSlidesButIgnoresRemoval) {
  rotatedSquare(20);
  Beam beam(120, 160, 0, 350, 0, 20, 0);
  // For a beam this state changes nothing: update() goes on returning true and the beam goes on
  // turning by 5 a call.
  beam.state = SpriteState::Remove;
  std::vector<int> dirs, phases;
  for (int n = 0; n < 5; ++n) {
    EXPECT_TRUE(beam.update());
    dirs.push_back(beam.direction);
    phases.push_back(beam.phase);
  }
  EXPECT_EQ(dirs, (std::vector<int>{355, 0, 5, 10, 15}));
  EXPECT_EQ(phases, (std::vector<int>{5, 10, 15, 0, 5}));  // back to 0 at width - 4 = 16
  EXPECT_EQ(beam.x, 120);
}

TEST_F(Beams, RayReachesFromTheOriginToTheEdge) {
  rotatedSquare(20);
  Beam beam(60, 160, 0, 0, 0, 20, 0);
  beam.draw();
  // The picture is centred on the origin, so the ray starts at 60 - 10 = 50. The columns are
  // checked one by one because a gap between its pieces could fall anywhere.
  for (int x = 50; x < 240; ++x) ASSERT_EQ(at(x, 160), Red) << x;
  EXPECT_EQ(at(49, 160), 0);
  EXPECT_EQ(at(100, 149), 0);
  EXPECT_EQ(at(100, 150), Red);
  EXPECT_EQ(at(100, 169), Red);
  EXPECT_EQ(at(100, 170), 0);
}

TEST_F(Beams, WidthsWithoutAStepDrawNothing) {
  // Sizes 4 and 2 leave width - 4 at zero or below. Sizes 68 and 80 lie above the widest that is
  // drawn, 67, which is checked after the loop.
  for (int size : {4, 2, 68, 80}) {
    screen.fill(0);
    rotatedSquare(size);
    Beam beam(120, 160, 0, 45, 0, 20, 0);
    beam.draw();  // would never finish at 4 or less
    EXPECT_EQ(at(120, 160), 0) << size;
  }
  screen.fill(0);
  rotatedSquare(67);
  Beam widest(120, 160, 0, 0, 0, 20, 0);
  widest.draw();
  EXPECT_EQ(at(239, 160), Red);
}
