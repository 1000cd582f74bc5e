// Bursting bullets, beams and the homing missile.
#include <gtest/gtest.h>

#include <tuple>

#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"
#include "game/enemies/projectiles.h"
#include "tests/enemies_fixture.h"

using namespace enemies_test;

namespace {

// Places one enemy bullet, beam or missile at a time into a numbered scene list, runs a known
// count of frames and compares the state that results. Bullets are put in list 10 and their bursts
// are mostly read back from list 4, while beams and missiles go straight into list 4. The helpers
// turn a list into its enemy shots, or into plain number triples, so that whole volleys can be
// compared at once. Set the ship, difficulty, seed or burst time before the frame that uses it,
// since shots are aimed and drawn as they are made.
class Projectiles : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    renderTarget = nullptr;  // nothing leaves the screen unless a test draws
  }
  std::vector<Sprite*> shots(int list) {
    std::vector<Sprite*> v;
    for (Sprite* s : children(lists[list]))
      if (s->collisionLayer == CollisionLayer::EnemyShot) v.insert(v.begin(), s);  // oldest first
    return v;
  }
  using Pattern = std::vector<std::tuple<int, int, int>>;
  // Positions are left out of the triple, so two volleys compare equal wherever their shots stand,
  // as long as heading, speed, size change and order agree.
  Pattern pattern(int list) {
    Pattern p;
    for (Sprite* s : shots(list)) p.emplace_back(s->direction, s->speed, s->growW);
    return p;
  }
};

}  // namespace

TEST_F(Projectiles, SplitBulletSlowsThriceThenBurstsIntoThreeRings) {
  auto* b = place(new SplitBullet(120, 100, 3, 90, 0, 25), 10);
  std::vector<int> slowed;
  int burstAt = 0;
  for (int age = 1; age <= 25; ++age) {
    // Speed is sampled before the frame, so a change is booked to the age that caused it: 1, 9 and
    // 17, eight frames apart. The next step of eight, age 25, is the burst.
    const int speed = b->speed;
    frame();
    if (b->speed != speed) slowed.push_back(age);
    // Latches the first inert age; the bullet is still in its list then and leaves one frame
    // later.
    if (!burstAt && b->collisionLayer == CollisionLayer::Inert) burstAt = age;
  }
  EXPECT_EQ(slowed, (std::vector<int>{1, 9, 17}));
  EXPECT_EQ(b->growW, 3);
  EXPECT_EQ(burstAt, 25);
  EXPECT_EQ(shots(4).size(), 19u);
  EXPECT_EQ(childCount(lists[10]), 1);
  frame();
  EXPECT_EQ(childCount(lists[10]), 0);  // removed at age 26
}

TEST_F(Projectiles, SplitBulletSidewaysLines) {
  // With a third argument of 0 the burst comes on the very first frame, while the bullet above,
  // given 3, slows three times first.
  place(new SplitBullet(120, 100, 0, 90, 3, 25), 10);
  frame();
  std::vector<Sprite*> v = shots(4);
  ASSERT_EQ(v.size(), 8u);
  for (std::size_t i = 0; i < v.size(); ++i) {
    EXPECT_EQ(v[i]->direction, 0);  // 90 + 270
    // Speeds run from 4 for the oldest shot to 11 for the eighth, so the shots spread out into a
    // line.
    EXPECT_EQ(v[i]->speed, 4 + static_cast<int>(i));
    EXPECT_EQ(v[i]->blitMode, 1);
  }
}

TEST_F(Projectiles, TimedBulletPastItsTimeBurstsAtOnce) {
  ship->x = 220;
  ship->y = 100;  // aim 0 from (120, 100)
  auto* t = place(new TimedBullet(120, 100, 0, 90, 1, 25, 4), 10);
  // A deadline five ticks back shows that a time already passed counts too, not just an exact
  // match.
  t->burstTime = static_cast<uint16_t>(scene->time - 5);
  frame();
  // The bullet itself heads 90, so heading 0 on all four shots shows that they follow the aim at
  // the ship.
  Pattern expect = {{0, 12, -3}, {0, 9, -3}, {0, 12, -3}, {0, 9, -3}};
  EXPECT_EQ(pattern(4), expect);
  EXPECT_EQ(t->state, 1);
  frame();
  EXPECT_EQ(shots(4).size(), 4u);  // bursts once
  EXPECT_EQ(childCount(lists[10]), 0);
}

TEST_F(Projectiles, TimedBulletPatternFourAimsHalfwayToTheShip) {
  scene->subject = nullptr;  // (120, 320) stands in for the ship
  auto* t = place(new TimedBullet(120, 0, 2, 0, 4, 25, 4), 10);
  EXPECT_EQ(t->targetX, 120);
  EXPECT_EQ(t->targetY, 160);
  t->burstTime = static_cast<uint16_t>(scene->time + 3);
  // Two frames stop one short of the deadline set three ticks ahead, so the burst has to come on
  // the third.
  frame(2);
  EXPECT_TRUE(shots(4).empty());
  frame();
  // The bullet crept along heading 0 meanwhile, so the target is nearly straight below.
  for (Sprite* s : shots(4)) EXPECT_GE(s->direction, 90);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(shots(4)[i]->speed, 2 + i);
}

TEST_F(Projectiles, EmitterBulletMinesBurstTogether) {
  auto* e = place(new EmitterBullet(120, 20, 4, 90, 5, 25), 10);
  EXPECT_EQ(e->burstTime, scene->time + 30);
  // One frame short of the deadline, so the mines are laid but none has burst.
  frame(29);
  std::vector<Sprite*> mines;
  for (Sprite* s : shots(10))
    if (auto* t = dynamic_cast<TimedBullet*>(s)) {
      EXPECT_EQ(t->burstTime, e->burstTime);
      // Each mine carries the list its shots go to. Here that is 10, which is why the burst is
      // counted there and not in list 4.
      EXPECT_EQ(t->list, 10);
      mines.push_back(t);
    }
  EXPECT_EQ(mines.size(), 4u);  // ages 1, 9, 17, 25
  const std::size_t before = shots(10).size();
  frame();
  // A net gain of 16 is four for each of the four mines, all in one frame because they share the
  // emitter's deadline.
  EXPECT_EQ(shots(10).size(), before + 16);
}

TEST_F(Projectiles, EmitterBulletCurvesAndThrowsBackwardFans) {
  auto* e = place(new EmitterBullet(120, 100, 0, 0, 6, 25), 10);
  EXPECT_EQ(e->burstTime, scene->time + 60);
  frame(90);
  // 90 + 60 + 30 = 180 degrees over 90 frames. The emitter is still there to be read, although its
  // burstTime was 60 frames ahead.
  EXPECT_EQ(e->direction, 30 * 3 + 30 * 2 + 30 * 1);
  auto* fan = place(new EmitterBullet(120, 100, 0, 0, 3, 25), 10);
  frame();
  Pattern expect;
  // Headings 150, 162, 174, 186 and 198, roughly opposite to heading 0. The exact match also means
  // the first emitter put no shots in list 4.
  for (int i = 0; i < 5; ++i) expect.emplace_back(150 + 12 * i, 8, -3);
  EXPECT_EQ(pattern(4), expect);
  EXPECT_EQ(fan->blitMode, 0);
}

TEST_F(Projectiles, LaserGrowsToItsLengthAndHurtsTheShipWithoutTakingHarm) {
  difficulty = 2;
  auto* l = place(new Laser(120, 150, 20, 90), 4);
  EXPECT_EQ(l->hitPoints, 4);
  std::vector<int> lengths;
  // Eleven frames bring the beam to 110 at 10 a frame; two more show that it stays there.
  for (int i = 0; i < 13; ++i) {
    frame();
    lengths.push_back(l->length);
  }
  EXPECT_EQ(lengths, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 110, 110}));
  // Head near 150 + 13 x 10 = 280, tail 110 behind: right through the ship.
  ASSERT_NEAR(l->y, 280, 4);
  EXPECT_TRUE(scene->root->collide(ship));
  EXPECT_EQ(ship->damage, 4);
  EXPECT_EQ(ship->hitFlash, 1);
  EXPECT_TRUE(scene->root->collide(ship));
  EXPECT_EQ(ship->damage, 4);  // set, not added
  EXPECT_EQ(l->damage, 0);
  ship->damage = 0;
  ship->collisionLayer = CollisionLayer::Inert;  // flying in
  EXPECT_FALSE(scene->root->collide(ship));
  EXPECT_EQ(ship->damage, 0);
}

TEST_F(Projectiles, LaserTestsTheShipsPixels) {
  // A ship with a gap down its middle, where a vertical beam passes.
  Surface pic;
  pic.create(20, 20);
  pic.fill(0xFFFF);
  for (int y = 0; y < 20; ++y)
    for (int x = 6; x < 14; ++x) pic.pixels[y * 20 + x] = 0;
  ImageSet gap(1);
  gap.addStrip(0, pic, 1);
  ship->setImageSet(&gap);
  auto* l = place(new Laser(120, 300, 0, 90), 4);
  // No frame runs in this test, so the length that growth would give is set by hand.
  l->length = 60;
  EXPECT_FALSE(l->collide(ship));
  l->x = 114;  // the beam's box 112..116 now covers solid columns
  EXPECT_TRUE(l->collide(ship));
  // The ship was given the address of a local, so its usual set goes back before gap is destroyed.
  ship->setImageSet(shipSet);
  pic.freePixels();
}

TEST_F(Projectiles, LaserIgnoresAnythingButTheShip) {
  auto* l = place(new Laser(120, 300, 0, 90), 4);
  l->length = 60;
  // The shot lies in the beam's path, x 120 and y between 240 and 300, so the refusal cannot be
  // put down to a near miss.
  Sprite shot(120, 280, 0, 0, 0, 0);
  shot.collisionLayer = CollisionLayer::PlayerShot;
  shot.setImageSet(shipSet);
  EXPECT_FALSE(l->collide(&shot));
}

TEST_F(Projectiles, DiagonalLaserHitsAlongItsLineOnly) {
  auto* l = place(new DiagonalLaser(150, 310, 0, 45), 4);
  l->length = 80;  // beam box 72..148 on x, 232..308 on y
  // The beam runs along y = x + 160. At x 100 that is 260, so a ship at y 258 is hit, while one at
  // 240 is inside the box but 20 above the line and is missed. (140, 290) is 10 off and still
  // touches; (20, 20) is outside the box.
  struct Case {
    int x, y;
    bool hit;
  } cases[] = {{120, 280, true}, {100, 258, true}, {100, 240, false}, {140, 290, true}, {20, 20, false}};
  for (const Case& c : cases) {
    ship->x = static_cast<int16_t>(c.x);
    ship->y = static_cast<int16_t>(c.y);
    ship->damage = 0;
    EXPECT_EQ(l->collide(ship), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(ship->damage, c.hit ? 3 : 0);
  }
}

TEST_F(Projectiles, DiagonalLaserGrowsByItsOwnSidewaysMotion) {
  auto* l = place(new DiagonalLaser(100, 100, 20, 45), 4);
  frame(3);
  // Length follows the change in x, not the distance flown. At 45 degrees that is about 7 of the
  // 10 pixels a frame, so the limit of 80 is reached well within the 23 frames run here.
  EXPECT_EQ(l->length, l->x - 100);
  frame(20);
  EXPECT_EQ(l->length, 80);
}

TEST_F(Projectiles, LasersMadeInOneFrameShareOneSound) {
  place(new Laser(120, 0, 20, 90), 4);
  place(new DiagonalLaser(120, 0, 20, 45), 4);
  // No frame has run yet, so the sound comes from making the beam, and the second beam adds none
  // until the scene has moved on.
  EXPECT_EQ(soundsOn(21), 1);
  frame();
  place(new Laser(120, 0, 20, 90), 4);
  EXPECT_EQ(soundsOn(21), 2);
}

TEST_F(Projectiles, MissileHomesForNinetyFramesThenSpeedsUpEvery32) {
  ship->x = 220;
  ship->y = 160;  // aim 0 from the missile's place
  auto* m = place(new EnemyMissile(120, 160, 2, 90, 0, 60), 4);
  EXPECT_EQ(m->hitPoints, 5);
  std::vector<int> faster;
  int lastTurn = 0;
  for (int age = 1; age <= 170; ++age) {
    m->x = 120;
    m->y = 160;  // held in place so it stays on screen
    if (age == 80) {  // the aim moves to 90: it turns back toward it, but only until age 90
      ship->x = 120;
      ship->y = 260;
    }
    const int speed = m->speed, dir = m->direction;
    frame();
    if (m->speed != speed) faster.push_back(age);
    if (m->direction != dir) lastTurn = age;
  }
  // Gains come every 8 frames up to age 48, then at 128 and 160. Age 96 brings none, although it
  // is a multiple of 32 past the homing time.
  EXPECT_EQ(faster, (std::vector<int>{8, 16, 24, 32, 40, 48, 128, 160}));
  // Moving the ship at age 80 leaves the missile with turning still to do, so the stop after 89
  // marks the end of homing and not an aim already reached.
  EXPECT_EQ(lastTurn, 89);
  // A spark behind it every frame.
  EXPECT_NE(dynamic_cast<HitSpark*>(m->prev), nullptr);
  EXPECT_EQ(m->prev->growW, -12);
}

TEST_F(Projectiles, MissileLeavesOnceWellOffScreen) {
  auto* m = place(new EnemyMissile(-31, 100, 0, 180, 0, 60), 4);
  scene->subject = nullptr;
  frame();
  EXPECT_NE(m->state, SpriteState::Remove);
  // The first frame at x -31 kept the missile, so the limit lies between there and -33.
  m->x = -33;
  frame();
  // The missile may be freed by now, so the list is searched by type instead of reading m.
  for (Sprite* s : children(lists[4])) EXPECT_EQ(dynamic_cast<EnemyMissile*>(s), nullptr);
}

TEST_F(Projectiles, SameSeedSameBulletPattern) {
  auto run = [&](uint32_t seed) {
    clearList(4);
    clearList(10);
    // Seeded after the clearing and right before the bullets are made, so both runs start from the
    // same point in the random sequence.
    seedGameRand(seed);
    place(new SplitBullet(120, 100, 0, 90, 0, 25), 10);
    place(new SplitBullet(120, 100, 0, 90, 1, 25), 10);
    frame();
    return pattern(4);
  };
  const Pattern a = run(2210);
  const Pattern b = run(2210);
  // A fixed count keeps the comparison below from passing on two empty patterns.
  EXPECT_EQ(a.size(), 29u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, run(7));
}
