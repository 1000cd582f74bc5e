// The heavy craft and ground targets: entry, cadence and patterns of their
// fire, death and removal, on a small scene with the real pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/blitter.h"
#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/sprites/bullet.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/glows.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/fortresses.h"
#include "game/enemies/heavy_kinds.h"
#include "game/enemies/heavy_ships.h"
#include "game/enemies/projectiles.h"
#include "game/enemies/turrets.h"
#include "platform/headless/headless.h"
#include "tests/enemies_fixture.h"

using namespace enemies_test;

namespace {

// One bullet reduced to the values the tests compare, so that a volley is checked whole instead of
// field by field. step() runs a frame and hands the list's new sprites to fresh(), which turns the
// bullets into sorted Shots; expected volleys go through sorted() first, so the order of firing
// does not matter. program is 0 for a bullet with none of the scripts 28-30, and grow holds growW
// alone.
struct Shot {
  int kind;  // 1 blink, 2 spin
  int x, y, speed, direction, program, blitMode, grow;
  bool operator==(const Shot&) const = default;
  // Compares the same eight fields as ==, in order of declaration. Two volleys with the same shots
  // therefore sort into equal vectors, duplicates included.
  bool operator<(const Shot& o) const {
    return std::tie(kind, x, y, speed, direction, program, blitMode, grow) <
           std::tie(o.kind, o.x, o.y, o.speed, o.direction, o.program, o.blitMode, o.grow);
  }
};

// Fixture for the heavy craft: puts objects into numbered scene lists, runs frames and reads back
// what they fired. The helpers take a list number n, and most tests follow one cycle: spawn(),
// frame() or step(), then mark for removal and clear() before the next case.
class Heavy : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    renderTarget = nullptr;  // shots never leave a screen, so every one can be counted
  }

  // Which of the bullet programs 28-30 a shot was given (0: none of them).
  static int programOf(const Sprite* s) {
    // The script is matched by pointer. The null check keeps a sprite without a script from
    // matching an id that has none either.
    for (uint16_t id = 28; id <= 30; ++id)
      if (s->script && s->script == getMotionScript(id)) return id;
    return 0;
  }
  // The shots list n gained in the last frame: new ones go to its head.
  std::vector<Shot> fresh(int n, std::size_t before) {
    // Works from the two list sizes: with 5 members before and 8 after, indexes 0 to 2 are new.
    // This holds only while nothing leaves the list during the frame, since a departure would hide
    // one new shot.
    std::vector<Sprite*> all = children(lists[n]);
    std::vector<Shot> out;
    // The sum is on the left because the sizes are unsigned: if the list shrank from 5 to 4, size
    // minus before would wrap to a huge number, while 0 + 5 < 4 simply ends the loop.
    for (std::size_t i = 0; i + before < all.size(); ++i) {
      Sprite* s = all[i];
      // Explosions and other sprites that are neither bullet class give kind 0 and are skipped, so
      // a volley holds bullets only.
      int kind = dynamic_cast<BlinkBullet*>(s) ? 1 : dynamic_cast<SpinBullet*>(s) ? 2 : 0;
      if (!kind) continue;
      out.push_back({kind, s->x, s->y, s->speed, s->direction, programOf(s), s->blitMode, s->growW});
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // One frame; the shots it fired into list n.
  std::vector<Shot> step(int n) {
    // The size has to be read before the frame runs, as fresh() tells new members from old ones by
    // this number alone.
    const std::size_t before = children(lists[n]).size();
    frame();
    return fresh(n, before);
  }
  static std::vector<Shot> sorted(std::vector<Shot> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  // Empties list n, including whatever its members fire while they go.
  void clear(int n) {
    // Removal takes a frame, and a member may add others as it goes, so the list is marked again
    // on each pass until it is empty. The limit of 5000 ends the loop if it never empties. The
    // scene's clock runs on meanwhile, and the objects in other lists keep acting.
    for (int i = 0; i < 5000 && lists[n]->firstChild; ++i) {
      for (Sprite* s : children(lists[n])) s->state = SpriteState::Remove;
      frame();
    }
    // An ASSERT leaves only this helper, not the test that called it; the test is marked as failed
    // but runs on.
    ASSERT_EQ(lists[n]->firstChild, nullptr);
  }
  // Compares addresses and never reads through s, so it may be asked about a sprite that has
  // already been removed and freed.
  bool in(const Sprite* s, int n) {
    for (Sprite* c : children(lists[n]))
      if (c == s) return true;
    return false;
  }
  // Makes the object through spawnObject(), as the kind number decides the class, and checks that
  // it is the T the test expects. On a mismatch the object is deleted, the test is marked as
  // failed and null comes back. In the calls below p3 picks a gunship's entry, p4 the picture and
  // p5 a fortress's or turret carrier's variant.
  template <class T>
  T* spawn(int list, int kind, int x, int y, int p1, int p2, int p3, int p4, int p5) {
    Sprite* s = spawnObject(kind, x, y, p1, p2, p3, p4, p5);
    auto* t = dynamic_cast<T*>(s);
    EXPECT_NE(t, nullptr);
    if (!t) {
      delete s;
      return nullptr;
    }
    return place(t, list);
  }
  // Recognises explosions by their picture set, one of 46, 47 and 48, not by class; bullets and
  // items in the same list are not counted unless they wear one of these sets.
  int explosions(int n) {
    int k = 0;
    for (Sprite* s : children(lists[n])) k += s->imageSet == getImageSet(46) || s->imageSet == getImageSet(47) ||
                                            s->imageSet == getImageSet(48);
    return k;
  }
  // A player's shot as large as the ship picture, centred on (x, y).
  Sprite* playerShot(int x, int y) {
    auto* s = new Sprite(static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, 0, 0);
    s->setImageSet(shipSet);
    s->collisionLayer = CollisionLayer::PlayerShot;
    shots.push_back(s);
    return s;
  }
  void TearDown() override {
    for (Sprite* s : shots) delete s;
    shots.clear();
    EnemyTest::TearDown();
  }

  // Shots made by playerShot(). They are put in no scene list, only passed to collide(), so the
  // fixture owns them and TearDown() frees them.
  std::vector<Sprite*> shots;
};

}  // namespace

// ---- LaserCarrier ------------------------------------------------------------------------

TEST_F(Heavy, LaserCarrierBrakesFiresAndAcceleratesAway) {
  auto* c = spawn<LaserCarrier>(10, 52, 120, 40, 3, 0, 0, 81, 0);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->hitPoints, 30);
  EXPECT_EQ(c->growW, 56);
  EXPECT_EQ(c->growH, -10);
  EXPECT_EQ(c->direction, 90);
  EXPECT_EQ(c->collisionLayer, CollisionLayer::Air);

  // The three frames cover the braking from speed 3 to 0, one step a frame. The blit mode flips
  // between 4 and 0 meanwhile, and the counter does not start until the craft is at rest.
  std::vector<int> modes;
  for (int i = 0; i < 3; ++i) {
    frame();
    modes.push_back(c->blitMode);
  }
  EXPECT_EQ(modes, (std::vector<int>{4, 0, 4}));
  EXPECT_EQ(c->speed, 0);  // braked from 3
  EXPECT_EQ(c->counter, 0);
  const int16_t restY = c->y;

  frame(7);
  EXPECT_EQ(c->counter, 7);
  EXPECT_EQ(childCount(c), 0);
  frame();  // counter 8: the first four beams, carried by the carrier
  ASSERT_EQ(childCount(c), 4);
  std::vector<int> xs;
  for (Sprite* l : children(c)) {
    EXPECT_NE(dynamic_cast<Laser*>(l), nullptr);
    EXPECT_EQ(l->direction, 90);
    EXPECT_EQ(l->speed, 12);
    xs.push_back(l->x - c->x);
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<int>{-33, -23, 23, 33}));

  frame(11);  // counter 19
  // The fan goes into the carrier's own list, 10, while the beams are its children, so counting
  // list 10 separates the two.
  const std::size_t before = children(lists[10]).size();
  frame();  // counter 20: the fan
  std::vector<Shot> fan = fresh(10, before);
  std::vector<Shot> want;
  // Each of seven directions gets two shots whose speeds cross over: i = 0 gives 10 and 4 at angle
  // 72, i = 3 gives 7 twice at 90, and i = 6 gives 4 and 10 at 108. That makes 14 shots, centred
  // on straight down.
  for (int i = 0; i < 7; ++i)
    for (int sp : {10 - i, i + 4}) want.push_back({1, 120, restY, sp, 72 + 6 * i, 28, 4, -4});
  EXPECT_EQ(fan, sorted(want));
  EXPECT_EQ(c->spinAngle, 90);

  // 20 + 99 = 119, the last counter at rest. The craft starts to move at 120 and gains the next
  // step of speed eight frames later, at 128.
  frame(99);  // counter 119: the last beams were at 112
  EXPECT_EQ(c->y, restY);
  frame();
  EXPECT_EQ(c->speed, 1);
  frame(8);
  EXPECT_EQ(c->speed, 2);
}

TEST_F(Heavy, LaserCarrierAtRestFiresFromItsFirstFrameAndLeavesBelow330) {
  auto* c = spawn<LaserCarrier>(10, 52, 120, 40, 0, 0, 0, 81, 0);
  // With speed 0 there is nothing to brake, so the counter reaches 1 in the first frame and the
  // first beams come after eight frames in all.
  frame();
  EXPECT_EQ(c->counter, 1);
  frame(7);
  EXPECT_EQ(childCount(c), 4);

  // The two carriers stand still on either side of the limit: y = 331 is taken away, while y = 330
  // itself still stays.
  auto* low = spawn<LaserCarrier>(10, 52, 60, 331, 0, 0, 0, 81, 0);
  auto* edge = spawn<LaserCarrier>(10, 52, 180, 330, 0, 0, 0, 81, 0);
  frame();
  EXPECT_FALSE(in(low, 10));
  EXPECT_TRUE(in(edge, 10));
}

TEST_F(Heavy, DestroyedLaserCarrierStaysUnseenUntilItsLastBeamIsGone) {
  auto* c = spawn<LaserCarrier>(10, 52, 120, 60, 0, 0, 0, 81, 0);
  frame(29);
  // Exactly the 30 hit points the carrier starts with, so this also checks that damage equal to
  // what is left is fatal.
  c->damage = 30;
  frame();  // counter 30
  EXPECT_EQ(c->hitPoints, 0);
  EXPECT_EQ(c->collisionLayer, CollisionLayer::Inert);
  EXPECT_EQ(scoreCounter, 8);
  EXPECT_EQ(chainGauge, 30);
  EXPECT_TRUE(drops.empty());
  EXPECT_EQ(explosions(10), 1);
  EXPECT_EQ(c->prev->imageSet->width(), getImageSet(46)->width());  // the explosion sits just before it
  // Three volleys of four beams have been fired by counter 30. The number is kept so that the
  // frames after the death can show that no beam is added.
  const int beams = childCount(c);
  EXPECT_EQ(beams, 4 * 3);

  // No more beams; the body is not drawn, its beams still are.
  frame(8);
  EXPECT_LE(childCount(c), beams);
  // draw() needs a target, but the tests count on having none while frames run, so the screen is
  // set for this one draw and taken away again before the next frame.
  renderTarget = &screen;
  screen.fill(0);
  c->draw();
  int body = 0, below = 0;
  // The carrier rests at y = 60, so lit pixels in rows 0 to 61 count as its body and those from
  // row 62 down as its beams.
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) (y < c->y + 2 ? body : below) += screen.pixels[y * 240 + x] != 0;
  EXPECT_EQ(body, 0);
  EXPECT_GT(below, 0);
  renderTarget = nullptr;

  // It goes in the first update that finds it without beams.
  int framesLeft = 400;
  while (c->firstChild && framesLeft-- > 0) frame();
  ASSERT_EQ(c->firstChild, nullptr);
  // The frame that took the last beam leaves the carrier in the list; only the next update sees
  // that it has no children and removes it.
  EXPECT_TRUE(in(c, 10));
  frame();
  EXPECT_FALSE(in(c, 10));
}

// ---- Gunship -----------------------------------------------------------------------------

TEST_F(Heavy, GunshipCannotBeHitWhileScalingInAndCountsOnlyAfterwards) {
  // firstGrow is growW after the first frame of the entry, and restFrames is the counter value at
  // which the craft begins to move on.
  struct Case {
    int entry, image, firstGrow, hp, restFrames;
  };
  for (Case k : {Case{0, 68, -40, 120, 200}, Case{1, 69, 40, 120, 200}, Case{2, 70, -40, 180, 230}}) {
    SCOPED_TRACE(k.entry);
    auto* g = spawn<Gunship>(9, 45, 120, 100, 0, 90, k.entry, k.image, 0);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->hitPoints, k.hp);
    EXPECT_EQ(g->spinAngle, 90);
    Sprite* shot = playerShot(120, 100);
    frame();
    EXPECT_EQ(g->growW, k.firstGrow);
    EXPECT_EQ(g->collisionLayer, CollisionLayer::Inert);
    // The shot lies right on the gunship throughout, so only the inert layer keeps it from
    // hitting. The counter must stay at 0 too, which is what holds back the fire during the entry.
    for (int f = 2; f <= 120; ++f) {
      frame();
      ASSERT_EQ(g->counter, 0) << f;
      ASSERT_FALSE(lists[9]->collide(shot)) << f;
    }
    EXPECT_EQ(childCount(lists[10]), 0);
    frame();  // 121: back to size, on the air layer
    EXPECT_EQ(g->growW, 0);
    EXPECT_EQ(g->collisionLayer, CollisionLayer::Air);
    EXPECT_EQ(g->counter, 0);
    EXPECT_TRUE(lists[9]->collide(shot));
    // Clears what the collision just tested may have left, so the gunship goes through its rest
    // with full hit points.
    g->damage = 0;
    frame();
    EXPECT_EQ(g->counter, 1);
    // Rest, then move on.
    frame(k.restFrames - 2);
    EXPECT_EQ(g->speed, 0);
    frame();
    EXPECT_EQ(g->speed, 1);
    frame(20);
    EXPECT_EQ(g->speed, k.entry == 2 ? 1 : 2);
    g->state = SpriteState::Remove;
    clear(10);
    // clear(10) runs no frame when list 10 is already empty, so this one makes sure that the
    // gunship in list 9 is gone before the next case.
    frame();
  }
}

TEST_F(Heavy, TwinGunGunshipKeepsTheAimsTakenAtCounterOne) {
  // Gunships in list 10 itself, so their shots are seen before they move.
  auto* g = spawn<Gunship>(10, 45, 120, 100, 0, 90, 9, 68, 0);  // no entry program
  ship->x = 40;
  std::vector<Shot> volley = step(10);
  ASSERT_EQ(g->counter, 1);
  // The guns sit 30 to either side of the centre and 20 below it, and each takes its own aim, so
  // the two angles differ.
  const int la = aimAngle(90, 120), ra = aimAngle(150, 120);
  EXPECT_EQ(g->leftAim, la);
  EXPECT_EQ(g->rightAim, ra);
  // The volley expected at step e, 0 to 4: three shots from each gun at speed e + 5, the outer two
  // turned t away from the aim. t runs 16, 8, 0, 8, 16, so the fan closes to a single line at e =
  // 2 and opens again.
  auto expect = [&](int e) {
    const int t = std::abs(2 - e) * 8;
    std::vector<Shot> v;
    for (auto [gx, a] : {std::pair{90, la}, std::pair{150, ra}}) {
      v.push_back({1, gx, 120, e + 5, a, 28, 0, 0});
      v.push_back({1, gx - 3, 120, e + 5, wrapAngle(a + t), 28, 0, 0});
      v.push_back({1, gx + 3, 120, e + 5, wrapAngle(a - t), 28, 0, 0});
    }
    return sorted(v);
  };
  EXPECT_EQ(volley, expect(0));
  ship->x = 200;  // the guns keep their aims
  // The volleys come four frames apart, at counters 1, 5, 9, 13 and 17. Moving the ship after the
  // first one shows that the later ones do not aim again.
  for (int e = 1; e < 5; ++e) {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(step(10).empty());
    EXPECT_EQ(step(10), expect(e)) << e;
  }
  for (int c = 18; c <= 64; ++c) EXPECT_TRUE(step(10).empty()) << c;
  // The pattern repeats every 64 frames, so 65 stands where 1 did, and the aim now follows the
  // ship's new place.
  EXPECT_EQ(step(10).size(), 6u);  // 65: aims taken again
  EXPECT_EQ(g->leftAim, aimAngle(90, 120));
}

TEST_F(Heavy, GunshipPatternsOfTheOtherPictures) {
  // Scissor fan: at counter 1 and 17.
  auto* g = spawn<Gunship>(10, 45, 120, 100, 0, 90, 9, 69, 0);
  const int a = 90;  // the ship is straight below
  EXPECT_EQ(step(10), sorted({{1, 120, 120, 5, a + 7, 28, 4, 0},
                              {1, 120, 120, 5, a - 7, 28, 4, 0},
                              {1, 120, 120, 8, a + 1, 29, 4, 0},
                              {1, 120, 120, 8, a - 1, 29, 4, 0}}));
  frame(15);
  // Sixteen frames on, both pairs have opened by 32 degrees, from 7 to 39 and from 1 to 33, and
  // their speeds have gone up by 2.
  EXPECT_EQ(step(10), sorted({{1, 120, 120, 7, a + 39, 28, 4, 0},
                              {1, 120, 120, 7, a - 39, 28, 4, 0},
                              {1, 120, 120, 10, a + 33, 29, 4, 0},
                              {1, 120, 120, 10, a - 33, 29, 4, 0}}));
  g->state = SpriteState::Remove;
  clear(10);

  // Aimed stream and sweeping fan: 22 shots in the first half of 64 frames,
  // 30 in the second; the spin angle is 90 until counter 64 takes an aim.
  ship->x = 40;
  auto* s = spawn<Gunship>(10, 45, 120, 100, 0, 90, 9, 83, 0);
  // Bit 32 of the counter picks the half: 32 to 63 go to secondHalf, 1 to 31 to firstHalf. 64 has
  // that bit clear too, so its single shot lands in firstHalf and is taken off below.
  int firstHalf = 0, secondHalf = 0;
  for (int c = 1; c <= 64; ++c) {
    std::vector<Shot> v = step(10);
    (c & 32 ? secondHalf : firstHalf) += static_cast<int>(v.size());
    if (c == 8) {
      EXPECT_EQ(v, sorted({{1, 120, 100, 10, 105, 28, 4, 0},
                           {1, 120, 100, 10, 75, 28, 4, 0},
                           {1, 120, 100, 10, 120, 28, 4, 0},
                           {1, 120, 100, 10, 60, 28, 4, 0}}));
    }
    if (c == 40) {
      // The two sides mirror each other about x = 120 and about straight down: 83 against 97, 98
      // against 82, 113 against 67.
      EXPECT_EQ(v, sorted({{1, 155, 110, 9, 83, 29, 1, -4},
                           {1, 160, 110, 9, 98, 29, 1, -4},
                           {1, 165, 110, 9, 113, 29, 1, -4},
                           {1, 85, 110, 9, 97, 29, 1, -4},
                           {1, 80, 110, 9, 82, 29, 1, -4},
                           {1, 75, 110, 9, 67, 29, 1, -4}}));
    }
  }
  EXPECT_EQ(firstHalf - 1, 21);  // counter 64 already belongs to the next round
  EXPECT_EQ(secondHalf, 30);
  EXPECT_EQ(s->spinAngle, aimAngle(120, 100));
  s->state = SpriteState::Remove;
  clear(10);

  // Any other picture: side guns sweeping out and back.
  ship->x = 120;
  auto* h = spawn<Gunship>(10, 45, 120, 100, 0, 90, 9, 70, 0);
  const int la = aimAngle(70, 95), ra = aimAngle(170, 95);
  EXPECT_EQ(step(10), sorted({{2, 70, 95, 9, la + 40, 28, 0, 0},
                              {2, 70, 95, 9, la + 43, 28, 0, 0},
                              {2, 70, 95, 9, la + 46, 28, 0, 0},
                              {2, 170, 95, 9, ra - 40, 28, 0, 0},
                              {2, 170, 95, 9, ra - 37, 28, 0, 0},
                              {2, 170, 95, 9, ra - 34, 28, 0, 0}}));
  int volleys = 1;
  for (int c = 2; c <= 128; ++c) {
    std::vector<Shot> v = step(10);
    volleys += !v.empty();
    if (c == 40) {
      // The volley is sorted by x before direction, so front() is a shot of the left gun at x =
      // 70. That gun began at la + 40 and has swept past its aim by now.
      EXPECT_EQ(v.front().direction, la - 50);  // mid-sweep, s = 0
    }
  }
  // Eleven steps of three frames (counter 0 never comes), and 128 starts again.
  EXPECT_EQ(volleys, 2 + 30 + 1);
  (void)h;
}

TEST_F(Heavy, DestroyedGunshipShrinksAwayInTenFramesEvenRightAfterItsEntry) {
  auto* g = spawn<Gunship>(9, 45, 120, 100, 2, 90, 0, 68, 0);
  frame(121);
  frame(5);  // counter 5: still in its first twenty, after the scaling
  ASSERT_EQ(g->counter, 5);
  scene->time = weaponDropTime - 1;  // the item may come down in the next frame
  g->damage = 500;
  frame();
  EXPECT_EQ(g->collisionLayer, CollisionLayer::Inert);
  EXPECT_EQ(g->speed, 0);
  EXPECT_EQ(scoreCounter, 10);
  EXPECT_EQ(chainGauge, 40);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].type, stageOneChoice);
  // Seven explosions come with the death itself and three more with each of the next two frames,
  // hence 10 and then 13.
  EXPECT_EQ(explosions(11), 7);
  frame();
  EXPECT_EQ(g->growW, -4);
  EXPECT_EQ(explosions(11), 10);
  frame();
  EXPECT_EQ(explosions(11), 13);
  // growW drops by 4 a frame, so after nine shrinking frames it is -36 and the gunship is still
  // listed; the tenth takes it away.
  frame(7);
  EXPECT_TRUE(in(g, 9));
  EXPECT_EQ(g->growW, -36);
  frame();
  EXPECT_FALSE(in(g, 9));
}

TEST_F(Heavy, GunshipLeavesOnceMoreThanHalfItsHeightBelowTheScreen) {
  // 165 / 2 is 82 in whole numbers, so the limit is y = 402: 403 leaves and 402 stays. Both stand
  // still, so the one frame cannot carry them across it.
  auto* low = spawn<Gunship>(9, 45, 60, 320 + 165 / 2 + 1, 0, 90, 9, 68, 0);
  auto* edge = spawn<Gunship>(9, 45, 180, 320 + 165 / 2, 0, 90, 9, 68, 0);
  frame();
  EXPECT_FALSE(in(low, 9));
  EXPECT_TRUE(in(edge, 9));
}

TEST_F(Heavy, GunshipBlastRepeatsWithTheSameSeed) {
  // Seeds the game's random numbers, blows up a gunship and returns the directions of its
  // explosions in list order. The dropped item is left out. Both lists are emptied at the end, so
  // the second run starts as the first did.
  auto run = [&] {
    seedGameRand(77);
    auto* g = spawn<Gunship>(9, 45, 120, 100, 0, 90, 9, 68, 0);
    g->damage = 500;
    frame(3);
    std::vector<int> dirs;
    for (Sprite* s : children(lists[11]))
      if (!dynamic_cast<Item*>(s)) dirs.push_back(s->direction);
    g->state = SpriteState::Remove;
    clear(11);
    clear(10);
    return dirs;
  };
  std::vector<int> first = run();
  // 7 + 3 + 3, from the three frames after the damage is set.
  EXPECT_EQ(first.size(), 13u);
  EXPECT_EQ(run(), first);
}

// ---- Warship -----------------------------------------------------------------------------

TEST_F(Heavy, WarshipIgnoresItsValuesAndFiresByDifficulty) {
  auto* w = spawn<Warship>(11, 45, 10, 10, 9, 0, 2, 68, 1);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->x, 120);
  EXPECT_EQ(w->y, -80);
  EXPECT_EQ(w->speed, 4);
  EXPECT_EQ(w->direction, 90);
  EXPECT_EQ(w->imageSet, getImageSet(16));
  EXPECT_EQ(w->growW, 80);
  EXPECT_EQ(w->growH, 50);
  EXPECT_EQ(w->blitMode, BlitMode::RotateChannels);
  EXPECT_EQ(w->hitPoints, 400);
  EXPECT_EQ(w->collisionLayer, CollisionLayer::Air);
  w->state = SpriteState::Remove;
  frame();

  // pairs scales the number of aimed spin shots, and rings lists the counters at which a ring of
  // blink bullets is due.
  struct Case {
    uint8_t difficulty;
    int pairs;
    std::vector<int> rings;
  };
  for (const Case& k : {Case{0, 6, {128, 256}}, Case{1, 7, {128, 256}}, Case{2, 8, {64, 128, 192, 256}}}) {
    SCOPED_TRACE(k.difficulty);
    difficulty = k.difficulty;
    auto* v = place(new Warship, 11);
    v->setScript(nullptr);  // hold still
    v->speed = 0;
    v->y = 100;
    int spins = 0;
    std::vector<int> rings;
    for (int c = 1; c <= 256; ++c) {
      std::vector<Shot> shots = step(11);
      int blinks = 0;
      for (const Shot& s : shots) {
        if (s.kind == 2) {
          ++spins;
          EXPECT_EQ(s.y, 80);
          // The aim is worked out from the shot's own starting place, not from the ship's middle,
          // so shots that start at different x get their own angles.
          EXPECT_EQ(s.direction, aimAngle(static_cast<int16_t>(s.x), 80));
        }
        blinks += s.kind == 1;
      }
      if (blinks) {
        EXPECT_EQ(blinks, 12);
        rings.push_back(c);
      }
    }
    // Over the 256 frames this is 96 shots at difficulty 0, 112 at 1 and 128 at 2.
    EXPECT_EQ(spins, 2 * k.pairs * 8);
    EXPECT_EQ(rings, k.rings);
    v->state = SpriteState::Remove;
    clear(11);
  }
}

TEST_F(Heavy, WarshipFollowsItsCourseAndLeavesOnlyAboveMinus80) {
  auto* w = place(new Warship, 11);
  frame(30);
  EXPECT_EQ(w->speed, 4);
  frame();
  EXPECT_EQ(w->speed, 2);
  frame(90);
  EXPECT_EQ(w->speed, 0);
  frame(90);
  EXPECT_EQ(w->direction, 15);
  EXPECT_EQ(w->speed, 2);
  const int16_t turnY = w->y;
  EXPECT_GT(turnY, 0);  // still well on the screen when the course turns up
  int frames = 0;
  bool upward = false;
  while (in(w, 11) && frames++ < 1000) {
    // Position and direction are read before the frame, because the warship may be gone after it
    // and must not be read then.
    const int16_t y = w->y;
    upward = w->direction == 270;
    frame();
    if (in(w, 11)) {
      // A warship heading up that began the frame above -80 has to be gone by its end. The last y
      // seen must lie within four pixels past the limit, so it is not removed late either.
      EXPECT_FALSE(upward && y < -80) << y;
    } else {
      EXPECT_TRUE(upward);
      EXPECT_LT(y, -80);
      EXPECT_GE(y, -84);
    }
  }
  EXPECT_FALSE(in(w, 11));
}

TEST_F(Heavy, DestroyedWarshipGoesAtOnce) {
  auto* w = place(new Warship, 9);
  frame();
  w->damage = 400;
  frame();  // a death inside the base update: gone at the next
  frame();
  EXPECT_FALSE(in(w, 9));
  EXPECT_EQ(scoreCounter, 20);
  EXPECT_EQ(chainGauge, 40);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].type, stageOneChoice);
  EXPECT_EQ(explosions(11), 7);
}

// ---- GroundFortress ----------------------------------------------------------------------

TEST_F(Heavy, FortressRisesInertAndCanBeHitFromCounter128) {
  for (int twin : {0, 1}) {
    SCOPED_TRACE(twin);
    auto* f = spawn<GroundFortress>(4, 38, 120, 200, 1, 270, 0, 59, twin);
    ASSERT_TRUE(f);
    // Its first step ran when it was made.
    EXPECT_EQ(f->counter, 1);
    EXPECT_EQ(f->y, 199);
    EXPECT_EQ(f->blitMode, BlitMode::KeyedAlpha);
    EXPECT_EQ(f->blitParam, 253);
    EXPECT_EQ(f->growW, (twin ? 20 : 0) - 8);
    EXPECT_EQ(f->growH, -24);
    EXPECT_EQ(f->hitPoints, twin ? 140 : 80);
    // Making the fortress already ran its first step, so 126 frames give counter 127, the last one
    // before it lands. growH has gone from -24 to -3 by then and reaches 0 on landing.
    frame(126);
    EXPECT_EQ(f->counter, 127);
    EXPECT_EQ(f->growH, -3);
    EXPECT_EQ(f->collisionLayer, CollisionLayer::Inert);
    // The shot is placed on the fortress's own centre, so nothing but its layer can make this miss
    // and the same test at 128 hit.
    EXPECT_FALSE(lists[4]->collide(playerShot(f->x, f->y)));
    frame();
    EXPECT_EQ(f->collisionLayer, CollisionLayer::Ground);
    EXPECT_EQ(f->blitMode, 0);
    EXPECT_EQ(f->blitParam, 0);
    EXPECT_EQ(f->growW, twin ? 20 : 0);
    EXPECT_EQ(f->growH, 0);
    EXPECT_TRUE(lists[4]->collide(playerShot(f->x, f->y)));
    f->damage = 0;
    f->state = SpriteState::Remove;
    clear(4);
    clear(2);
  }
}

TEST_F(Heavy, FortressFireByVariant) {
  ship->x = 120;
  ship->y = 280;
  for (int twin : {0, 1}) {
    SCOPED_TRACE(twin);
    auto* f = spawn<GroundFortress>(4, 38, 120, 100, 0, 270, 0, 59, twin);
    frame(127);
    ASSERT_EQ(f->counter, 128);
    // Keeps the counter with each volley, so both the cadence and the shots can be checked. Frames
    // without fire leave no entry.
    std::vector<std::pair<int, std::vector<Shot>>> fired;
    for (int n = 129; n <= 256; ++n) {
      std::vector<Shot> v = step(4);
      if (!v.empty()) fired.push_back({n, v});
    }
    if (!twin) {
      // Eight aimed singles at 129-143, then the ring at 192.
      ASSERT_EQ(fired.size(), 9u);
      EXPECT_EQ(fired[0].first, 129);
      EXPECT_EQ(fired[0].second, (std::vector<Shot>{{1, 120, 100, 4, 90, 30, 0, -4}}));
      EXPECT_EQ(fired[7].first, 143);
      // The speed climbs with the counter: 129 >> 2 is 32, and & 31 makes it 0, giving 4; 143 >> 2
      // is 35, which becomes 3 and gives 7.
      EXPECT_EQ(fired[7].second[0].speed, ((143 >> 2) & 31) + 4);
      EXPECT_EQ(fired[8].first, 192);
      std::vector<Shot> ring;
      for (int i = 0; i < 10; ++i) ring.push_back({1, 120, 100, 8, 36 * i, 29, 4, -4});
      EXPECT_EQ(fired[8].second, sorted(ring));
    } else {
      // Ten aimed pairs at 129-147, then the spread at 192.
      ASSERT_EQ(fired.size(), 11u);
      EXPECT_EQ(fired[1].first, 131);
      const int l = aimAngle(115, 100), r = aimAngle(125, 100);
      // Each barrel is 5 off the centre and is turned 3 degrees from its own aim, the left one by
      // +3 and the right one by -3.
      EXPECT_EQ(fired[1].second,
                sorted({{1, 115, 100, 6, l + 3, 30, 0, -4}, {1, 125, 100, 6, r - 3, 30, 0, -4}}));
      EXPECT_EQ(fired[9].first, 147);
      EXPECT_EQ(fired[10].first, 192);
      std::vector<Shot> spread;
      // Five groups of three, 30 degrees apart, with 2 degrees between the shots of a group: 27,
      // 29, 31, then 57, 59, 61, and so on up to 147, 149, 151.
      for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 3; ++j) spread.push_back({1, 120, 100, 9, wrapAngle(90 - 63 + 30 * k + 2 * j), 28, 4, -4});
      EXPECT_EQ(fired[10].second, sorted(spread));
    }
    f->state = SpriteState::Remove;
    clear(4);
    clear(2);
  }
}

TEST_F(Heavy, FortressStopsDriftingAfter600ButFiresOn) {
  auto* f = spawn<GroundFortress>(4, 38, 120, 150, 0, 90, 0, 59, 0);
  // The counter starts at 1, so this ends at 590. The drift is switched on only here to keep the
  // fortress on the screen until the limit is passed.
  frame(589);
  f->speed = 1;  // drifting, but not so far that it leaves the screen
  frame(11);  // counter 601
  EXPECT_EQ(f->speed, 1);
  frame();
  EXPECT_EQ(f->speed, 0);
  const int16_t y = f->y;
  frame(38);  // counter 640
  EXPECT_EQ(f->y, y);
  // 641 is 5 * 128 + 1, the same place in the 128-frame round as 129, where the first aimed single
  // came.
  EXPECT_EQ(step(4).size(), 1u);  // 641: an aimed single
}

TEST_F(Heavy, FortressSinksAtSceneFrame3200OnlyWhenLanded) {
  scene->time = 2999;
  auto* landed = spawn<GroundFortress>(4, 38, 60, 100, 0, 270, 0, 59, 1);
  // Timed so that at scene frame 3200 one fortress has long landed while the other, made 195
  // frames later, is only at counter 7 and still inert.
  frame(195);
  auto* rising = spawn<GroundFortress>(4, 38, 180, 100, 0, 270, 0, 59, 0);
  frame(5);
  EXPECT_EQ(scene->time, 3199);
  EXPECT_EQ(landed->collisionLayer, CollisionLayer::Ground);
  frame();  // 3200
  EXPECT_EQ(landed->collisionLayer, CollisionLayer::Inert);
  EXPECT_EQ(landed->blitMode, BlitMode::KeyedAlpha);
  EXPECT_EQ(landed->blitParam, 16);
  EXPECT_EQ(landed->growW, 15);
  EXPECT_EQ(landed->growH, -3);
  EXPECT_EQ(rising->collisionLayer, CollisionLayer::Inert);

  // Sunk, it smokes but never fires; the one still rising lands as usual.
  int shots = 0, glows = 0;
  while (rising->counter < 128) shots += static_cast<int>(step(4).size());
  EXPECT_EQ(rising->collisionLayer, CollisionLayer::Ground);
  EXPECT_EQ(rising->blitMode, 0);
  EXPECT_EQ(shots, 0);
  for (int i = 0; i < 200; ++i) shots += static_cast<int>(step(4).size());
  // The glow's x tells whose smoke it is: 60 belongs to the sunken fortress and 180 to the other.
  for (Sprite* s : children(lists[2])) glows += dynamic_cast<RadialGlow*>(s) && s->x == 60;
  EXPECT_GT(glows, 0);
  EXPECT_EQ(landed->collisionLayer, CollisionLayer::Inert);
  EXPECT_EQ(landed->blitParam, 16);
  // 200 frames take the late one from counter 128 to 328: eight singles from 129 and again from
  // 257, and a ring of ten at 192 and at 320.
  EXPECT_EQ(shots, 2 * (8 + 10));  // all from the one that landed late
}

TEST_F(Heavy, FortressSmokesOnceLandedWithTheExhaustGlow) {
  spawn<GroundFortress>(4, 38, 120, 100, 0, 270, 0, 59, 0);
  frame(127);  // counter 128: landed
  EXPECT_EQ(childCount(lists[2]), 0);
  frame();  // 129
  ASSERT_EQ(childCount(lists[2]), 1);
  auto* glow = dynamic_cast<RadialGlow*>(lists[2]->firstChild);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->x, 120);
  EXPECT_EQ(glow->y, 100 + 124 / 2 - 5);
  EXPECT_EQ(glow->ringCount, 18);
  frame();  // its first step: white rings fading outward, drawn on 0-8
  EXPECT_EQ(glow->ringAlphas[0], 200);
  EXPECT_EQ(glow->ringAlphas[9], 100);
  EXPECT_EQ(glow->ringColours[17], 0xFFFF);
  EXPECT_EQ(glow->firstRing, 0);
  EXPECT_EQ(glow->lastRing, 8);
  // The band moves out one ring at a time, eight times, and the glow ends.
  std::vector<std::pair<int, int>> bands;
  // in() is asked before the glow is read, since the frame at the end of the pass may have removed
  // it. A band is noted only when firstRing changes, so nine entries mean the start and eight
  // moves.
  for (int i = 0; i < 40 && in(glow, 2); ++i) {
    if (bands.empty() || bands.back().first != glow->firstRing) bands.push_back({glow->firstRing, glow->lastRing});
    frame();
  }
  EXPECT_FALSE(in(glow, 2));
  ASSERT_EQ(bands.size(), 9u);
  EXPECT_EQ(bands.back(), std::make_pair(8, 16));
}

TEST_F(Heavy, FortressDeathByVariant) {
  struct Case {
    int twin, score, explosions;
  };
  for (Case k : {Case{0, 17, 3}, Case{1, 32, 5}}) {
    SCOPED_TRACE(k.twin);
    scoreCounter = chainGauge = 0;
    drops.clear();
    auto* f = spawn<GroundFortress>(4, 38, 120, 100, 0, 270, 0, 59, k.twin);
    frame(127);
    // Two frames follow, so the clock reaches weaponDropTime while the fortress is dying and the
    // item can fall.
    scene->time = weaponDropTime - 2;
    f->damage = 1000;
    frame();
    frame();
    EXPECT_FALSE(in(f, 4));
    EXPECT_EQ(scoreCounter, k.score);
    EXPECT_EQ(chainGauge, 10);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].type, stageOneChoice);
    EXPECT_EQ(explosions(4), k.explosions);
    clear(4);
    clear(2);
  }
}

// ---- TurretCarrier and GlowTank ----------------------------------------------------------

TEST_F(Heavy, TurretCarrierCarriesAnUnbreakableGunAndLeavesACrater) {
  struct Case {
    int variant, hp, grow, blit;
  };
  for (Case k : {Case{0, 2, 0, 0}, Case{2, 25, 8, BlitMode::SwapRedGreen}}) {
    SCOPED_TRACE(k.variant);
    scoreCounter = chainGauge = 0;
    auto* c = spawn<TurretCarrier>(2, 24, 120, 60, 2, 90, 0, 21, k.variant);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->collisionLayer, CollisionLayer::Ground);
    EXPECT_EQ(c->hitPoints, k.hp);
    EXPECT_EQ(c->growW, k.grow);
    EXPECT_EQ(c->growH, k.grow);
    EXPECT_EQ(c->blitMode, k.blit);
    ASSERT_EQ(childCount(c), 1);
    auto* gun = dynamic_cast<GunTurret*>(c->firstChild);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->type, 26);
    EXPECT_EQ(gun->pattern, k.variant);
    EXPECT_EQ(gun->collisionLayer, CollisionLayer::Inert);
    frame(10);
    EXPECT_EQ(gun->x, c->x);
    EXPECT_EQ(gun->y, c->y);
    EXPECT_GT(c->y, 60);

    // One hit point is left on purpose: the carrier must live through this frame, and the single
    // point of damage after it must be enough to destroy it.
    c->damage = static_cast<uint16_t>(k.hp - 1);
    frame();
    EXPECT_TRUE(in(c, 2));
    c->damage = 1;
    // Saved before the fatal frame, since the carrier is gone by the time the crater is compared
    // with it.
    const int16_t x = c->x, y = c->y;
    frame();
    frame();
    EXPECT_FALSE(in(c, 2));
    EXPECT_EQ(scoreCounter, 2);
    EXPECT_EQ(chainGauge, 10);
    EXPECT_TRUE(drops.empty());
    ASSERT_EQ(childCount(lists[3]), 1);
    auto* smoke = dynamic_cast<Emitter*>(lists[3]->firstChild);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->target, Emitter::ownChildren);
    ASSERT_EQ(childCount(lists[1]), 1);
    Sprite* crater = lists[1]->firstChild;
    EXPECT_EQ(crater->imageSet, getImageSet(30));
    EXPECT_EQ(crater->x, x);
    EXPECT_EQ(crater->y, y);
    clear(1);
    clear(2);
    clear(3);
  }
}

TEST_F(Heavy, GlowTankGlowsEveryFourFramesAndFiresAPairEveryThirtyTwo) {
  scene->time = 1000;  // 1000 & 31 = 8
  auto* t = spawn<GlowTank>(4, 36, 100, 100, 0, 90, 0, 57, 0);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->collisionLayer, CollisionLayer::Ground);
  EXPECT_EQ(t->hitPoints, 12);
  std::vector<int> pairs;
  int glowsMade = 0;
  for (int i = 0; i < 64; ++i) {
    const std::size_t glowsBefore = children(lists[2]).size();
    std::vector<Shot> v = step(4);
    // The clock after the frame. Glows come where now & 3 is 1, which is 16 times in 64 frames;
    // the pairs come where now & 31 is 1, that is at 1025 and 1057.
    const int16_t now = static_cast<int16_t>(scene->time);
    if (children(lists[2]).size() > glowsBefore) {
      ++glowsMade;
      EXPECT_EQ(now & 3, 1);
    }
    if (!v.empty()) {
      pairs.push_back(now);
      const int a = aimAngle(100, 100);
      EXPECT_EQ(v, sorted({{1, 100, 100, 9, a, 0, BlitMode::RotateChannelsBack, -4},
                           {1, 100, 100, 11, a, 0, BlitMode::RotateChannelsBack, -4}}));
    }
  }
  EXPECT_EQ(glowsMade, 16);
  EXPECT_EQ(pairs, (std::vector<int>{1025, 1057}));
  // Kill values.
  t->damage = 12;
  frame();
  frame();
  EXPECT_FALSE(in(t, 4));
  EXPECT_EQ(scoreCounter, 5);
  EXPECT_EQ(chainGauge, 10);
  EXPECT_TRUE(drops.empty());
}

// ---- pictures ----------------------------------------------------------------------------

TEST_F(Heavy, Pictures) {
  renderTarget = &screen;
  // The last picture is taken 154 frames on, at 3154, so the fortress has landed by the first one
  // and has not yet sunk, as it would at 3200.
  scene->time = 3000;
  spawn<GroundFortress>(4, 38, 40, 240, 0, 270, 0, 59, 1);
  spawn<GlowTank>(4, 36, 200, 250, 0, 180, 0, 57, 0);
  spawn<TurretCarrier>(2, 24, 200, 180, 0, 90, 0, 21, 2);
  spawn<Gunship>(9, 45, 150, 110, 0, 90, 9, 68, 0);
  spawn<LaserCarrier>(10, 52, 60, 60, 0, 0, 0, 81, 0);
  auto* w = place(new Warship, 9);
  w->setScript(nullptr);
  w->speed = 0;
  w->y = 60;
  w->x = 170;
  for (int shot = 0; shot < 3; ++shot) {
    frame(shot == 0 ? 130 : 12);
    screen.fill(0x1082);
    scene->draw();
    int lit = 0;
    for (int i = 0; i < 240 * 320; ++i) lit += screen.pixels[i] != 0x1082;
    // At least a twentieth of the screen, 3840 of 76800 pixels, must differ from the fill colour.
    // This only shows that something was drawn; the saved pictures are there to be looked at.
    EXPECT_GT(lit, 240 * 320 / 20);
    auto path = testing_support::outputDir() / ("heavy-" + std::to_string(shot) + ".png");
    ASSERT_TRUE(platform::headless::savePng(path, screen.pixels, screen.width, screen.height));
  }
}
