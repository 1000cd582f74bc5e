// Armed craft, patrol tanks, ground targets, mines, dive drones, smoke craft,
// spinners, jet fighters, rockets and bombers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "engine/image_set.h"
#include "engine/sprites/bullet.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/glows.h"
#include "game/enemies/aircraft.h"
#include "game/enemies/armed_enemy.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/ground_enemies.h"
#include "game/bosses/boss_kinds_a.h"
#include "game/enemies/more_kinds.h"
#include "game/enemies/rockets.h"
#include "game/enemies/turrets.h"
#include "game/missiles.h"
#include "tests/enemies_fixture.h"

using namespace enemies_test;

namespace {

// Each test places real enemies in the fixture's display lists, runs whole frames of scene logic,
// and judges behaviour by what the lists and counters hold afterwards. The lists are walked into
// vectors first, so a test can delete or compare sprites without disturbing a walk of the sibling
// ring. Firing tests take one frame at a time and empty the shot list after reading it, so that a
// shot is counted in the frame it appears. Damage is written into a sprite and takes effect at its
// next update; some tests send the death event directly instead, to see its results before
// anything moves.
class MoreEnemies : public EnemyTest {
 protected:
  // Children of list n of class T (and speed, when given), then the list emptied.
  template <class T>
  std::vector<T*> shots(int n) {
    // The pointers still belong to list n, so use them before empty(n) deletes the sprites.
    std::vector<T*> v;
    for (Sprite* c : children(lists[n]))
      if (auto* t = dynamic_cast<T*>(c)) v.push_back(t);
    return v;
  }
  // Deletes at once and lets no scene time pass, unlike clearList, which marks sprites and runs
  // frames until they are gone; the age counts in the firing loops depend on that. The loop ends
  // because a deleted sprite takes itself out of its parent's ring.
  void empty(int n) {
    while (lists[n]->firstChild) delete lists[n]->firstChild;
  }
  // Compares addresses and never reads through s, so it may be asked about a sprite that an update
  // has already deleted.
  bool inList(const Sprite* s, int n) {
    for (Sprite* c : children(lists[n]))
      if (c == s) return true;
    return false;
  }
  // Kills s as a hit does: the damage lands at its next update.
  void kill(Sprite* s) {
    // One more than the sprite has left, so 30 hit points get 31 damage.
    s->damage = static_cast<uint16_t>(s->hitPoints + 1);
    frame();
  }
  // Matches the crater image set and both growth values exactly, so a crater of another size in
  // the same list does not count.
  int craters(int n, int gw, int gh) {
    int k = 0;
    for (Sprite* c : children(lists[n])) k += c->imageSet == getImageSet(30) && c->growW == gw && c->growH == gh;
    return k;
  }
  // Guns are emitters too, so the class alone is not enough: only an emitter running motion script
  // 17 counts as smoke.
  int smokes(int n) {
    int k = 0;
    for (Sprite* c : children(lists[n])) k += dynamic_cast<Emitter*>(c) && c->script == getMotionScript(17);
    return k;
  }
};

// A multiset keeps duplicates but not order, so the tests do not depend on where new shots enter
// the ring. A vector of a derived class does not convert to this parameter; callers pass
// {v.begin(), v.end()}, which upcasts pointer by pointer.
std::multiset<int> speedsOf(const std::vector<Sprite*>& v) {
  std::multiset<int> s;
  for (Sprite* b : v) s.insert(b->speed);
  return s;
}

}  // namespace

// ---- ArmedEnemy ------------------------------------------------------------------

TEST_F(MoreEnemies, ArmedGroundVehicleVolleysFollowItsHeading) {
  // Ages count from 0 for the first frame after placing. Heading 90 fires every 64 frames, the
  // other two every 45; a fourth volley at that pace would come at 136, just after the 135 frames
  // run here.
  struct Case {
    uint16_t dir;
    uint16_t hp;
    int16_t blit;
    std::vector<int> ages;
  } cases[] = {{90, 30, 3, {1, 65, 129}}, {0, 24, 0, {1, 46, 91}}, {180, 30, 3, {1, 46, 91}}};
  for (const Case& c : cases) {
    auto* e = place(new ArmedEnemy(120, 160, 0, c.dir, 0, 31), 3);
    EXPECT_EQ(e->hitPoints, c.hp);
    EXPECT_EQ(e->blitMode, c.blit);
    EXPECT_EQ(e->collisionLayer, CollisionLayer::Ground);
    ASSERT_NE(dynamic_cast<GunTurret*>(e->firstChild), nullptr);
    EXPECT_EQ(e->firstChild->growW, -6);
    delete e->firstChild;  // only the vehicle's own volleys here
    std::vector<int> fired;
    for (int age = 0; age < 135; ++age) {
      frame();
      auto v = shots<SpinBullet>(4);
      if (!v.empty()) {
        EXPECT_EQ(v.size(), 6u) << "at age " << age;
        fired.push_back(age);
      }
      // A shot left in the list would be found again on the next frame and recorded as another
      // volley.
      empty(4);
    }
    EXPECT_EQ(fired, c.ages) << "heading " << c.dir;
    e->state = SpriteState::Remove;
    frame();
  }
}

// The speed is checked before each frame, so the check at age 600 sees the result of 600 updates,
// still 1; the 601st update stops the vehicle. Volleys come in groups of six, 16 frames apart, and
// a new group starts every 256 frames: 0 to 80, 256 to 336, 512 to 592.
TEST_F(MoreEnemies, HeavyVehicleAcrossThePathSweepsThenStopsAt600) {
  auto* e = place(new ArmedEnemy(120, 60, 1, 90, 0, 39), 2);
  EXPECT_EQ(e->hitPoints, 100);
  std::vector<int> volleys;
  for (int age = 0; age <= 600; ++age) {
    EXPECT_EQ(e->speed, 1) << age;
    e->y = 60;  // held on screen, so that no shot leaves at once
    frame();
    auto v = shots<BlinkBullet>(4);
    if (!v.empty()) {
      ASSERT_EQ(v.size(), 6u) << "at age " << age;
      volleys.push_back(age);
      if (age == 16) {
        // The two directions mirror each other about 90: 90 - 44 = 46 and 90 + 44 = 134, three
        // shots on each. Only this age is checked for angles.
        std::multiset<int> dirs;
        for (auto* b : v) dirs.insert(b->direction);
        EXPECT_EQ(dirs, (std::multiset<int>{46, 46, 46, 134, 134, 134}));
        EXPECT_EQ(speedsOf({v.begin(), v.end()}), (std::multiset<int>{7, 7, 8, 8, 9, 9}));
      }
    }
    empty(4);
  }
  EXPECT_EQ(e->speed, 0);
  EXPECT_EQ(volleys, (std::vector<int>{0, 16, 32, 48, 64, 80, 256, 272, 288, 304, 320, 336, 512, 528, 544, 560,
                                       576, 592}));
}

// This heading stops ten frames sooner than the one across the path: still 2 after 590 frames, 0
// on the 591st. The guns stay attached when it stops and only lose their script, which is why the
// pointers taken at the start can still be read.
TEST_F(MoreEnemies, HeavyVehicleAlongThePathSilencesItsGunsWhenItStops) {
  auto* e = place(new ArmedEnemy(-100, 100, 1, 0, 0, 39), 5);
  std::vector<Sprite*> guns = children(e);
  ASSERT_EQ(guns.size(), 2u);
  for (Sprite* g : guns) EXPECT_EQ(g->collisionLayer, CollisionLayer::Ground);
  frame(590);
  EXPECT_EQ(e->speed, 2);
  for (Sprite* g : guns) EXPECT_NE(g->script, nullptr);
  frame();
  EXPECT_EQ(e->speed, 0);
  for (Sprite* g : guns) EXPECT_EQ(g->script, nullptr);
}

TEST_F(MoreEnemies, GunProgramsFireTheirBursts) {
  struct Case {
    uint16_t program;
    std::multiset<int> speeds;  // of the first burst
    int span;                   // frames from its first to its last shot
    int period;                 // frames from one burst to the next
  } cases[] = {
      // A base Loop that lands on an emitter word ends the step, so each
      // step of a burst takes one frame more than its Wait.
      {31, {6, 8, 10, 12, 14}, 28, 136},
      {32, {6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10}, 12, 116},
      {34, std::multiset<int>(), 117, 221},
      {36, {6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9}, 9, 93},
  };
  // Fills in the forty equal speeds of program 34, which is found by its place in the table;
  // reordering the rows means changing this index.
  for (int i = 0; i < 40; ++i) cases[2].speeds.insert(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    auto* gun = place(new Emitter(120, 100, 0, 0, c.program, 0, DisplayList::AirShots), 9);
    std::vector<std::pair<int, int>> fired;  // (frame, speed)
    // Long enough for the second burst of the slowest program to begin, 221 frames after its first
    // shot.
    for (int f = 0; f < 300; ++f) {
      frame();
      for (Sprite* b : children(lists[10])) fired.push_back({f, b->speed});
      empty(10);
    }
    ASSERT_FALSE(fired.empty());
    const int first = fired.front().first;
    std::multiset<int> burst;
    int last = first, next = -1;
    // Shots arrive in frame order. Those earlier than first + period make up the first burst, and
    // the first one after that opens the next. With a period of 136, a second burst that came
    // early would be added to the first and spoil its speeds and span; one that never came leaves
    // next at -1, which fails the period check.
    for (auto [f, speed] : fired) {
      if (f < first + c.period) {
        burst.insert(speed);
        last = f;
      } else if (next < 0) {
        next = f;
      }
    }
    EXPECT_EQ(burst, c.speeds);
    EXPECT_EQ(last - first, c.span);
    EXPECT_EQ(next - first, c.period);
    gun->state = SpriteState::Remove;
    frame();
    empty(10);  // its emitter words still ran in the frame it went
  }
}

TEST_F(MoreEnemies, WideFansStartSixtyDegreesLeftOfTheShip) {
  ship->x = 220;
  ship->y = 100;  // straight right of the gun: aim 0
  place(new Emitter(120, 100, 0, 0, 36, 0, DisplayList::AirShots), 9);
  // Stops at the first frame with shots, so that only one fan is in the list; later fans of the
  // same burst would add their directions. If nothing fires within four frames, the empty set
  // fails the comparison.
  for (int i = 0; i < 4 && !lists[10]->firstChild; ++i) frame();
  std::multiset<int> dirs;
  for (Sprite* b : children(lists[10])) dirs.insert(b->direction);
  // Five shots 20 degrees apart from 0 - 60, which is 300: the fourth reaches 360 and reads 0, the
  // fifth 380 and reads 20.
  EXPECT_EQ(dirs, (std::multiset<int>{300, 320, 340, 0, 20}));
}

TEST_F(MoreEnemies, KillsPayScoreChainItemAndCrater) {
  // make is a function so that each enemy is built when its own case runs, after the lists and
  // counters are reset. Smoke and crater may go to different lists, and neither need be the
  // enemy's own: the patrol tank sits in list 2 but leaves smoke in 3 and a crater in 1. The two
  // headings of set 39 swap the crater's growth, 12 by 20 against 20 by 12.
  struct Case {
    const char* name;
    std::function<Sprite*()> make;
    int list;
    uint16_t score, chain;
    int drop;                  // item type, or -1 for none
    int smokeList, craterList, gw, gh;  // smokeList -1: no crater
  } cases[] = {
      {"armed 16", [] { return new ArmedEnemy(120, 100, 0, 90, 0, 16); }, 7, 2, 30, 0, -1, 0, 0, 0},
      {"armed 17", [] { return new ArmedEnemy(120, 100, 0, 90, 0, 17); }, 7, 2, 30, 0, -1, 0, 0, 0},
      {"armed 31", [] { return new ArmedEnemy(120, 100, 0, 90, 0, 31); }, 3, 5, 30, 0, 3, 2, 8, 4},
      {"armed 39 across", [] { return new ArmedEnemy(120, 100, 0, 90, 0, 39); }, 2, 12, 30, 0, 2, 2, 12, 20},
      {"armed 39 along", [] { return new ArmedEnemy(120, 100, 0, 0, 0, 39); }, 5, 12, 30, 0, 5, 5, 20, 12},
      {"armed 40", [] { return new ArmedEnemy(120, 100, 0, 90, 0, 40); }, 7, 32, 30, 0, 7, 7, 20, 40},
      {"armed 41", [] { return new ArmedEnemy(120, 100, 0, 0, 0, 41); }, 9, 7, 30, 0, 9, 9, 8, 4},
      {"patrol tank", [] { return new PatrolTank(120, 100, 0, 0, 0, 31); }, 2, 12, 10, 0, 3, 1, 20, 8},
      {"ground enemy", [] { return createGroundEnemy(120, 100, 0, 90, 0, 62, 0); }, 3, 2, 10, -1, 3, 1, 0, 0},
      {"dive drone", [] { return new DiveDrone(120, 100, 81); }, 10, 1, 30, -1, -1, 0, 0, 0},
      {"rocket", [] { return new Rocket(120, 100, 0, 90, 0, 73); }, 9, 5, 30, -1, -1, 0, 0, 0},
      {"bomber", [] { return new Bomber(120, 100, 0, 74); }, 9, 15, 30, -1, -1, 0, 0, 0},
      {"smoke craft", [] { return new SmokeCraft(120, 100, 0, 90, 82); }, 9, 10, 40, -1, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Smoke and craters can outlast the enemy that left them. Armed 31 and the patrol tank both
    // put smoke in list 3, for example, and the counts below must be exactly one.
    for (int n : {1, 2, 3, 5, 7, 9}) empty(n);
    scoreCounter = chainGauge = 0;
    // Also forgets when each item type last came down, so that one case's drop cannot hold back
    // the next one's.
    drops.clear();
    Sprite* e = place(c.make(), c.list);
    kill(e);
    EXPECT_EQ(scoreCounter, c.score);
    EXPECT_EQ(chainGauge, c.chain);
    ASSERT_EQ(drops.size(), c.drop < 0 ? 0u : 1u);
    if (c.drop >= 0) {
      EXPECT_EQ(drops[0].type, c.drop == 0 ? stageOneChoice : c.drop);
    }
    if (c.smokeList >= 0) {
      EXPECT_EQ(smokes(c.smokeList), 1);
      EXPECT_EQ(craters(c.craterList, c.gw, c.gh), 1);
    }
    // Score, chain and drop are due in the frame of the hit, while the enemy is only required to
    // be gone after this further frame. Checking the score again shows that this frame does not
    // pay a second time.
    frame();
    EXPECT_FALSE(inList(e, c.list));
    EXPECT_EQ(scoreCounter, c.score);  // dies once
  }
}

TEST_F(MoreEnemies, ArmedCraftDeathScattersThreeExplosionsBeforeIt) {
  auto* e = place(new ArmedEnemy(120, 100, 0, 90, 0, 16), 7);
  kill(e);
  std::vector<Sprite*> ring = children(lists[7]);  // from e: the three sit just before it
  ASSERT_EQ(ring.size(), 4u);
  EXPECT_EQ(ring[0], e);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(ring[i]->speed, 2);
  // The wrap is needed when the step crosses 360: from 250 to 10 the plain difference is -240,
  // which wraps to 120.
  EXPECT_EQ(wrapAngle(ring[2]->direction - ring[1]->direction), 120);
  EXPECT_EQ(wrapAngle(ring[3]->direction - ring[2]->direction), 120);
}

// ---- PatrolTank ------------------------------------------------------------------

TEST_F(MoreEnemies, PatrolTankGunsAndCourseByHeading) {
  auto* spiral = place(new PatrolTank(120, 100, 5, 0, 0, 31), 3);
  auto* ring = place(new PatrolTank(120, 100, 5, 180, 0, 31), 3);
  EXPECT_EQ(spiral->blitMode, 2);
  EXPECT_EQ(ring->blitMode, 5);
  for (PatrolTank* t : {spiral, ring}) {
    EXPECT_EQ(t->hitPoints, 100);
    EXPECT_EQ(t->collisionLayer, CollisionLayer::Ground);
    std::vector<Sprite*> kids = children(t);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_NE(dynamic_cast<Emitter*>(kids[0]), nullptr);
    EXPECT_EQ(kids[1]->imageSet, getImageSet(29));
    EXPECT_EQ(kids[1]->growW, -12);
  }
  frame();
  EXPECT_EQ(spiral->speed, 2);  // its own course replaced the spawn speed
  frame();  // the guns' first fans
  // Both tanks shoot into list 4, so the bullet class is what tells their shots apart.
  auto blinks = shots<BlinkBullet>(4);
  auto spins = shots<SpinBullet>(4);
  EXPECT_EQ(speedsOf({blinks.begin(), blinks.end()}), (std::multiset<int>{12, 12, 12, 13, 13, 13}));
  EXPECT_EQ(spins.size(), 9u);  // the first ring of nine
  for (Sprite* b : spins) EXPECT_EQ(b->speed, 6);
  // Together with the two single frames above this makes 76 updates, by which time the course has
  // brought the tank to a stop.
  frame(74);
  EXPECT_EQ(spiral->speed, 0);
}

// ---- GroundEnemy -----------------------------------------------------------------

TEST_F(MoreEnemies, GroundEnemyFacingRightIsMirroredWithItsShadowOffset) {
  for (uint16_t dir : {0, 180}) {
    screen.fill(0);
    // Drawn without being placed in a list, so no update moves it and the test must delete it
    // itself.
    auto* g = static_cast<GroundEnemy*>(createGroundEnemy(120, 100, 0, dir, 0, 62, 0));
    EXPECT_EQ(g->blitFlags, dir == 0 ? 1 : 0);
    EXPECT_EQ(g->hitPoints, 2);
    g->draw();
    Surface* f = g->imageSet->frame(0);
    ASSERT_NE(f, nullptr);
    const int w = f->width, h = f->height, left = 120 - g->width / 2, top = 100 - g->height / 2;
    // Takes a column and row as seen on screen and finds the picture pixel shown there. A mirrored
    // sprite reads from the other end: with a width of 20, column 0 reads column 19. Anything
    // outside the picture counts as open, so shadow that sticks out past its edge is still
    // checked.
    auto opaque = [&](int i, int j) {
      if (i < 0 || j < 0 || i >= w || j >= h) return false;
      if (g->blitFlags & 1) i = w - 1 - i;
      return f->pixels[j * f->width + i] != 0;
    };
    int shadowSeen = 0, wrong = 0;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        // The shadow lies 2 right and 3 down for both headings; mirroring turns the picture, not
        // the offset. A shadow pixel can be seen only where the body has no opaque pixel over it,
        // so (i, j) is skipped when the body covers (i + 2, j + 3).
        int px = left + 2 + i, py = top + 3 + j;
        if (!opaque(i, j) || opaque(px - left, py - top)) continue;
        ++shadowSeen;
        wrong += screen.pixels[py * screen.width + px] != 0x10A2;
      }
    // Without this, a picture whose shadow was entirely hidden would pass with nothing compared.
    EXPECT_GT(shadowSeen, 0);
    EXPECT_EQ(wrong, 0) << "heading " << dir;
    delete g;
  }
}

// ---- Mine ------------------------------------------------------------------------

TEST_F(MoreEnemies, MineBurstsTheSameRingWhenShotOrLow) {
  auto* shot = place(new Mine(60, 100, 0, 90, 86), 9);
  auto* low = place(new Mine(180, 301, 0, 90, 86), 8);
  shot->damage = 10;
  frame();
  // frame() advances the time before the update, so this is the value the mines saw. From 1000 the
  // time becomes 1001, and 1001 & 15 is 9, giving directions 9, 39 and so on up to 339. The
  // largest possible is 15 + 330 = 345, so no wrap is needed.
  const int a = scene->time & 15;
  std::multiset<int> fromShot, fromLow;
  // Both rings land in list 10. The mines stand at x 60 and 180, far enough apart for the middle
  // of the screen to separate shots that have only just left.
  for (auto* b : shots<BlinkBullet>(10)) (b->x < 120 ? fromShot : fromLow).insert(b->direction);
  std::multiset<int> ring;
  for (int i = 0; i < 12; ++i) ring.insert(a + 30 * i);
  EXPECT_EQ(fromShot, ring);
  EXPECT_EQ(fromLow, ring);
  EXPECT_EQ(scoreCounter, 0);
  EXPECT_FALSE(inList(low, 8));  // bursting low removes it in the same frame
}

TEST_F(MoreEnemies, MinesFlashRedEveryFourthFrame) {
  auto* m = place(new Mine(60, 100, 0, 90, 86), 9);
  // Runs times 1001 to 1008, so red is expected twice, at 1004 and 1008. The cast compares the
  // colour as 16 unsigned bits.
  for (int i = 0; i < 8; ++i) {
    frame();
    EXPECT_EQ(static_cast<uint16_t>(m->blitParam), (scene->time & 3) == 0 ? 0xF800 : 0);
  }
}

// ---- DiveDrone -------------------------------------------------------------------

TEST_F(MoreEnemies, DiveDroneSwellsUntouchableThenCharges) {
  auto* d = place(new DiveDrone(120, 50, 81), 10);
  EXPECT_LE(std::abs(d->x - 120), 16);
  EXPECT_LE(std::abs(d->y - 50), 16);
  EXPECT_EQ(d->growW, -20);
  // The aim is taken from the scattered position, not from the 120, 50 that was asked for.
  EXPECT_EQ(d->direction, aimAngle(d->x, d->y));
  EXPECT_NE(dynamic_cast<RadialGlow*>(d->firstChild), nullptr);
  // Growth climbs from -20 by one a frame and reaches 0 after 20. The layer is checked before each
  // frame, so the drone is still inert going into the 20th, and it can be hit after the 21st.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(d->collisionLayer, CollisionLayer::Inert);
    frame();
  }
  EXPECT_EQ(d->growW, 0);
  EXPECT_EQ(d->speed, 0);
  frame();
  EXPECT_EQ(d->collisionLayer, CollisionLayer::Air);
  // Gaining one every second frame, 18 takes about 36 frames; the limit of 40 keeps a drone that
  // never gets there from hanging the test. The four frames after it show that the speed stays
  // capped.
  for (int i = 0; i < 40 && d->speed < 18; ++i) frame();
  EXPECT_EQ(d->speed, 18);  // one more on each odd frame, up to 18
  frame(4);
  EXPECT_EQ(d->speed, 18);

  // The same seed puts drones at the same places.
  seedGameRand(7);
  DiveDrone a(120, 50, 81);
  seedGameRand(7);
  DiveDrone b(120, 50, 81);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
}

TEST_F(MoreEnemies, DiveDroneDeathShootsAlongItsCourse) {
  auto* d = place(new DiveDrone(120, 50, 81), 10);
  // Sending the event directly leaves the new shot unmoved and d still allocated, since removal is
  // only marked until an update runs.
  d->onEvent(nullptr, 3);
  auto v = shots<BlinkBullet>(10);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]->direction, d->direction);
  EXPECT_EQ(v[0]->speed, 8);
  EXPECT_EQ(v[0]->growW, -4);
  EXPECT_EQ(v[0]->blitMode, 4);
  EXPECT_EQ(d->state, SpriteState::Remove);
}

// ---- SmokeCraft ------------------------------------------------------------------

TEST_F(MoreEnemies, SmokeCraftLeavesPuffsAndSpraysTenGems) {
  auto* s = place(new SmokeCraft(120, 100, 10, 90, 82), 9);
  EXPECT_EQ(s->hitPoints, 40);
  frame(5);  // puffs at ages 0 and 4; each lasts five frames
  int puffs = 0;
  for (Sprite* c : children(lists[9])) puffs += dynamic_cast<RadialGlow*>(c) != nullptr;
  EXPECT_EQ(puffs, 2);
  EXPECT_NE(dynamic_cast<RadialGlow*>(lists[9]->firstChild), nullptr);  // in front of the craft
  EXPECT_EQ(s->growW, -1);  // age 5: -|5 - 4|
  frame(3);
  // The growth repeats every eight ages, so age 8 counts as 0 again and gives the smallest size.
  EXPECT_EQ(s->growW, -4);  // age 8: -|0 - 4|

  s->onEvent(nullptr, 3);
  // Eight frames have brought the time from 1000 to 1008, and 1008 & 31 is 16, so the gems fly at
  // 16, 52 and so on up to 340. Even a start of 31 ends at 355, which is why nothing is wrapped.
  // The directions are sorted because list order follows insertion, not angle.
  const int c = scene->time & 31;
  std::vector<int> dirs;
  int explosions = 0;
  for (Sprite* k : children(lists[11])) {
    if (dynamic_cast<ScoreGem*>(k)) {
      dirs.push_back(k->direction);
      EXPECT_GE(k->speed, 3);
      EXPECT_LE(k->speed, 6);
    } else {
      // Whatever is not a gem lands here, so a dropped item would also push this count past four.
      ++explosions;
    }
  }
  std::vector<int> expect;
  for (int i = 0; i < 10; ++i) expect.push_back(c + 36 * i);
  std::sort(dirs.begin(), dirs.end());
  EXPECT_EQ(dirs, expect);
  EXPECT_EQ(explosions, 4);
  EXPECT_EQ(drops.size(), 0u);
  EXPECT_EQ(scoreCounter, 10);
  EXPECT_EQ(chainGauge, 40);
}

// ---- Spinners --------------------------------------------------------------------

TEST_F(MoreEnemies, SpinnerDiesWhenItsPodsHaveLostForty) {
  // The last argument picks the class, 0 for Spinner and 1 for TriSpinner, and the static_cast
  // does not check it; the two must be changed together.
  auto* s = static_cast<Spinner*>(createSpinner(120, 100, 0, 0, 0, 0, 0));
  place(s, 9);
  EXPECT_EQ(s->hitPoints, 30);
  // The pods' losses are added up: 39 on one is not enough, and a single point on the other makes
  // 40. The core itself takes no damage here.
  s->armA->damage = 39;
  frame(3);
  EXPECT_TRUE(inList(s, 9));
  s->armB->damage = 1;
  frame();  // the pod takes it after the core has looked
  EXPECT_TRUE(inList(s, 9));
  EXPECT_EQ(scoreCounter, 0);
  frame();
  EXPECT_FALSE(inList(s, 9));
  EXPECT_EQ(scoreCounter, 5);
  EXPECT_EQ(chainGauge, 30);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].type, 1);
}

TEST_F(MoreEnemies, TriSpinnerOverkillOnAPodIsLost) {
  auto* s = static_cast<TriSpinner*>(createSpinner(120, 100, 0, 0, 0, 0, 1));
  place(s, 9);
  // 59 lost on one pod is still not enough to bring it down. The 500 that follows is cut off at
  // what the third pod has left, so its hit points stop at 0.
  s->armA->damage = 59;
  frame(2);
  EXPECT_TRUE(inList(s, 9));
  s->armC->damage = 500;
  frame();
  EXPECT_EQ(s->armC->hitPoints, 0);  // not wrapped round
  frame();
  EXPECT_FALSE(inList(s, 9));
  EXPECT_EQ(scoreCounter, 8);
  EXPECT_EQ(chainGauge, 40);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].type, 2);
}

TEST_F(MoreEnemies, SpinnerPodsCircleTheCore) {
  auto* s = static_cast<Spinner*>(createSpinner(120, 100, 0, 0, 0, 0, 0));
  place(s, 9);
  EXPECT_EQ(s->armA->x, 100);
  EXPECT_EQ(s->armB->x, 140);
  frame();
  EXPECT_EQ(s->spinAngle, 5);
  EXPECT_EQ(s->armA->direction, 5);
  EXPECT_EQ(s->armB->direction, 185);
  // The pods sit opposite each other at equal distance, so their coordinates must average to the
  // core's at any angle.
  EXPECT_EQ(s->armA->x + s->armB->x, 2 * s->x);
  EXPECT_EQ(s->armA->y + s->armB->y, 2 * s->y);
  auto* t = static_cast<TriSpinner*>(createSpinner(120, 100, 0, 0, 0, 0, 1));
  place(t, 9);
  frame(4);
  EXPECT_EQ(t->spinAngle, 350);  // -5 on every other frame
  // Two turns of -5 in four frames give -10, which reads 350. The third pod trails by 240: 350 +
  // 240 = 590, less 360 is 230.
  EXPECT_EQ(t->armC->direction, 230);
}

TEST_F(MoreEnemies, SpinnerWallsSlowTheNearArm) {
  ship->x = 20;
  ship->y = 100;  // left of the core
  auto* s = static_cast<Spinner*>(createSpinner(120, 100, 0, 0, 0, 0, 0));
  place(s, 11);  // after list 10: its bullets wait for the next frame
  frame(31);
  // Clears what was fired up to age 31, so that only the wall of age 32 is counted.
  empty(10);
  const uint16_t aim = aimAngle(s->x, s->y);
  frame();  // age 32, spin 160: arm A points left, toward the ship
  auto v = shots<Bullet>(10);
  ASSERT_EQ(v.size(), 7u);
  for (Bullet* b : v) {
    EXPECT_EQ(b->direction, aim);
    EXPECT_EQ(b->graceFrames, 30);
    EXPECT_EQ(b->growW, -6);
    EXPECT_EQ(b->blitMode, 4);
  }
  for (Bullet* b : v) {
    if (b->x == s->x) continue;  // from the core
    bool armASide = b->x < s->x;
    // Comparing the two conditions tests both ways at once: shots on the ship's side must be 10 or
    // slower, and those on the far side faster than 10. Shots at the core's own x belong to
    // neither arm and are skipped.
    EXPECT_EQ(b->speed <= 10, armASide) << "bullet at " << b->x << " speed " << b->speed;
  }
  EXPECT_EQ(speedsOf({v.begin(), v.end()}), (std::multiset<int>{8, 9, 10, 11, 12, 13, 14}));
}

TEST_F(MoreEnemies, TriSpinnerWallsAlternateBetweenLineAndSpread) {
  auto* t = static_cast<TriSpinner*>(createSpinner(120, 100, 0, 0, 0, 0, 1));
  place(t, 9);
  frame(31);
  empty(10);
  frame();
  std::multiset<int> wall;
  for (int i = 0; i < 16; ++i) wall.insert(12);
  // At age 32 all sixteen shots share speed 12, which keeps them in line. The wall 32 frames later
  // has one shot at 9 and three at each speed from 10 to 14, again sixteen, so it pulls apart.
  EXPECT_EQ(speedsOf(children(lists[10])), wall);
  frame(31);
  empty(10);
  frame();
  for (Sprite* b : children(lists[10])) EXPECT_EQ(b->blitMode, 1);
  EXPECT_EQ(speedsOf(children(lists[10])),
            (std::multiset<int>{9, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14}));
}

// Death stops only the turn: a spinner that dies on a wall's frame fires it,
// and a tri-spinner, whose age stops with the turn, fires the volley of the
// frame before once more.
TEST_F(MoreEnemies, SpinnersDyingOnAVolleyFrameStillFire) {
  // The walls' bullets, told from the death's explosions and their trails.
  auto wall = [&] {
    std::size_t n = 0;
    for (Bullet* b : shots<Bullet>(10)) n += b->graceFrames == 30 && b->growW == -6;
    return n;
  };
  auto* s = static_cast<Spinner*>(createSpinner(120, 100, 0, 0, 0, 0, 0));
  place(s, 11);  // after list 10: its bullets wait for the next frame
  frame(30);
  s->armA->damage = 100;
  frame();  // the pod takes it; the core sees it at age 32
  empty(10);
  frame();
  EXPECT_FALSE(inList(s, 11));
  EXPECT_EQ(wall(), 7u);

  auto* t = static_cast<TriSpinner*>(createSpinner(120, 100, 0, 0, 0, 0, 1));
  place(t, 11);
  frame(31);
  t->armA->damage = 100;
  frame();  // age 32: a volley, and the pod takes the damage
  ASSERT_EQ(wall(), 16u);
  // Removes the first volley, so that the sixteen counted after the death can only be new shots.
  empty(10);
  frame();
  EXPECT_FALSE(inList(t, 11));
  EXPECT_EQ(wall(), 16u);
}

TEST_F(MoreEnemies, SpinnerLowOnTheScreenHoldsFireThenLeaves) {
  auto* s = static_cast<Spinner*>(createSpinner(120, 330, 0, 0, 0, 0, 0));
  place(s, 9);
  int fired = 0;
  // The list is checked before s->y is read, because an update may already have deleted the
  // spinner. A shot still in flight can be counted in several frames, which does not matter when
  // only zero passes.
  while (inList(s, 9) && s->y <= 400) {
    frame();
    fired += static_cast<int>(shots<Bullet>(10).size());
  }
  EXPECT_EQ(fired, 0);
  frame();
  EXPECT_FALSE(inList(s, 9));
  EXPECT_EQ(scoreCounter, 0);
}

TEST_F(MoreEnemies, GlowRingPulsesBrightestAtTheCentre) {
  GlowRing g(120, 100, 0xFFE8);
  g.update();  // age 1: a = 7
  // The checked values fit a x (36 - 4i), held to 255: with a = 7, entry 0 is 252, entry 8 is 28
  // and entry 9 is 0. With a = 8 the centre would be 288 and is held at 255. a itself falls from 8
  // to 0 and climbs back over 16 ages.
  EXPECT_EQ(g.alpha[0], 252);
  EXPECT_EQ(g.alpha[8], 28);
  EXPECT_EQ(g.alpha[9], 0);
  for (int i = 0; i < 7; ++i) g.update();  // age 8: a = 0
  EXPECT_EQ(g.alpha[0], 0);
  for (int i = 0; i < 8; ++i) g.update();  // age 16: a = 8
  EXPECT_EQ(g.alpha[0], 255);
  screen.fill(0);
  g.draw();
  EXPECT_NE(screen.pixels[100 * 240 + 120], 0);
  EXPECT_EQ(screen.pixels[100 * 240 + 140], 0);
}

// ---- JetFighter ------------------------------------------------------------------

TEST_F(MoreEnemies, LargeJetFighterIsBiggerTougherAndFiresTwinVolleys) {
  auto* big = static_cast<JetFighter*>(createJetFighter(120, 100, 0, 90, 0, 20, 1));
  auto* small = static_cast<JetFighter*>(createJetFighter(60, 100, 0, 90, 0, 20, 0));
  place(big, 9);
  place(small, 9);
  EXPECT_EQ(big->hitPoints, 16);
  EXPECT_EQ(big->growW, 16);
  EXPECT_EQ(big->growH, 16);
  EXPECT_EQ(big->blitMode, 4);
  EXPECT_EQ(big->firstChild->growW, 16);
  EXPECT_EQ(big->firstChild->blitMode, 4);
  EXPECT_EQ(small->hitPoints, 3);
  EXPECT_EQ(small->growW, 0);

  std::vector<int> at;
  // The first frame then runs at 1024, phase 0, and the 64 frames cover each phase once.
  scene->time = 1023;  // & 63 == 63
  for (int i = 0; i < 64; ++i) {
    frame();
    auto v = shots<BlinkBullet>(4);
    if (!v.empty()) {
      ASSERT_EQ(v.size(), 2u);
      // The two shots leave at equal distances left and right, so their x values add up to twice
      // the craft's.
      EXPECT_EQ(v[0]->x + v[1]->x, 2 * big->x);
      EXPECT_EQ(std::abs(v[0]->x - v[1]->x), 28);  // 28 half-pixels either side
      at.push_back(scene->time & 63);
    }
    empty(4);
  }
  EXPECT_EQ(at, (std::vector<int>{1, 5, 9, 13, 17}));

  std::vector<int> frames;
  for (int i = 0; i < 4; ++i) {
    frame();
    frames.push_back(small->firstChild->frame);
  }
  // Sorting brings the lowest and highest picture to the ends, so the check does not depend on
  // where in its cycle the animation is.
  std::sort(frames.begin(), frames.end());
  EXPECT_EQ(frames.front(), 0);
  EXPECT_EQ(frames.back(), 2);
}

// ---- Rocket and Bomber -----------------------------------------------------------

TEST_F(MoreEnemies, RocketsAccelerateEveryEightFrames) {
  auto* r = place(static_cast<Rocket*>(createMissile(120, -18, 0, 90, 0, 73, 0)), 9);
  scene->time = 1000;  // & 7 == 0
  std::vector<int> speeds;
  for (int i = 0; i < 17; ++i) {
    frame();
    speeds.push_back(r->speed);
  }
  // The rocket starts at 0 and gains one at times 1001, 1009 and 1017. With the starting time
  // fixed, the steps fall at known places in the list.
  EXPECT_EQ(speeds, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3}));
  EXPECT_GT(r->y, -18);
}

TEST_F(MoreEnemies, HitPointsGrowWithDifficulty) {
  for (uint8_t d : {0, 1, 2}) {
    // Hit points are worked out in the constructors, so the difficulty must be set before the
    // craft are built. The rocket gets 6, 8 and 10, the bomber 12, 16 and 20, the armed craft 30,
    // 38 and 46.
    difficulty = d;
    Rocket r(0, 0, 0, 90, 0, 73);
    Bomber b(0, 0, 0, 74);
    EXPECT_EQ(r.hitPoints, (d + 3) * 2);
    EXPECT_EQ(b.hitPoints, (d + 3) * 4);
    ArmedEnemy a(0, 0, 0, 0, 0, 41);
    EXPECT_EQ(a.hitPoints, 30 + 8 * d);
  }
}

TEST_F(MoreEnemies, RocketFlameSitsBehindItsHeading) {
  // Counts lit pixels in a strip 4 wide and 7 high on the rocket's axis. Heading down, the strip
  // starting 25 above the centre must be lit and the one starting 20 below must be dark; heading
  // up, the other way round.
  auto flameRows = [&](uint16_t dir, int top) {
    screen.fill(0);
    Rocket r(120, 160, 0, dir, 0, 73);
    r.draw();
    int lit = 0;
    for (int y = top; y < top + 7; ++y)
      for (int x = 118; x < 122; ++x) lit += screen.pixels[y * 240 + x] != 0;
    return lit;
  };
  EXPECT_GT(flameRows(90, 160 - 25), 0);
  EXPECT_EQ(flameRows(90, 160 + 20), 0);
  EXPECT_GT(flameRows(270, 160 + 20), 0);
  EXPECT_EQ(flameRows(270, 160 - 25), 0);
  EXPECT_EQ(Rocket(0, 0, 0, 270, 0, 73).blitFlags, 2);
  EXPECT_EQ(Rocket(0, 0, 0, 90, 0, 73).blitFlags, 0);
}

TEST_F(MoreEnemies, BomberDropsAMineEveryTenFramesThatBurstsThirtyLater) {
  auto* b = place(static_cast<Bomber*>(createMissile(120, 100, 9, 0, 0, 74, 0)), 9);
  // The bomber ignores the speed 9 and heading 0 it was given and flies down at 2.
  EXPECT_EQ(b->speed, 2);
  EXPECT_EQ(b->direction, 90);
  std::vector<int> dropTimes, bursts;
  // Drops are noted during the first 100 frames only; the other 30 let the last of them burst.
  for (int i = 0; i < 130; ++i) {
    frame();
    const int t = scene->time;
    if (i < 100) {
      auto* m = dynamic_cast<TimedBullet*>(lists[10]->firstChild);
      // True only in the frame a mine is dropped, since its burst time stays fixed while t moves
      // on, so each mine is noted once.
      if (m && m->burstTime == t + 30) {
        EXPECT_EQ(m->blitMode, 3);
        EXPECT_EQ(m->growW, -3);
        dropTimes.push_back(t);
      }
      b->y = 100;  // held on screen: it would have left by now
    } else if (i == 100) {
      b->state = SpriteState::Remove;
    }
    int n = childCount(lists[4]);
    if (n) {
      EXPECT_EQ(n, 18);
      // Taking the 30 frames back off turns a burst into the time of its drop, so the two lists
      // can be compared directly.
      bursts.push_back(t - 30);
    }
    empty(4);
  }
  EXPECT_EQ(dropTimes.size(), 10u);
  EXPECT_EQ(bursts, dropTimes);
}

TEST_F(MoreEnemies, MissileKindPicksByImageSet) {
  // Image sets 60 and 93 are the player's missiles; extra picks side, homing or seeker.
  Sprite* side = spawnObject(39, 0, 0, 4, 90, 0, 60, 0);
  Sprite* seeker = spawnObject(39, 0, 0, 4, 90, 0, 93, 2);
  EXPECT_NE(dynamic_cast<SideMissile*>(side), nullptr);
  EXPECT_NE(dynamic_cast<SeekerMissile*>(seeker), nullptr);
  EXPECT_EQ(spawnObject(39, 0, 0, 4, 90, 0, 60, 3), nullptr);
  delete side;
  delete seeker;
  Sprite* r = spawnObject(39, 0, 0, 4, 90, 0, 73, 0);
  Sprite* b = spawnObject(39, 0, 0, 4, 90, 0, 12, 0);
  EXPECT_NE(dynamic_cast<Rocket*>(r), nullptr);
  ASSERT_NE(dynamic_cast<Bomber*>(b), nullptr);
  // Set 12 was asked for, but the bomber shows 74 whatever image led to it.
  EXPECT_EQ(b->imageSet, getImageSet(74));
  delete r;
  delete b;
}

TEST_F(MoreEnemies, KindsMakeTheirClasses) {
  // Some predicates look past the class, to show that extra arrives: 1 gives the jet 16 hit points
  // and 5 becomes the ground enemy's blit mode. The plain Spinner row also rules out TriSpinner,
  // so that the two values of extra are told apart.
  struct Case {
    int kind, image, extra;
    std::function<bool(Sprite*)> is;
  } cases[] = {
      {21, 16, 0, [](Sprite* s) { return dynamic_cast<ArmedEnemy*>(s) != nullptr; }},
      {23, 20, 1, [](Sprite* s) { return dynamic_cast<JetFighter*>(s) && s->hitPoints == 16; }},
      {28, 31, 0, [](Sprite* s) { return dynamic_cast<PatrolTank*>(s) != nullptr; }},
      {41, 62, 5, [](Sprite* s) { return dynamic_cast<GroundEnemy*>(s) && s->blitMode == 5; }},
      {47, 82, 0, [](Sprite* s) { return dynamic_cast<SmokeCraft*>(s) != nullptr; }},
      {51, 81, 0, [](Sprite* s) { return dynamic_cast<DiveDrone*>(s) != nullptr; }},
      {53, 0, 0, [](Sprite* s) { return dynamic_cast<Spinner*>(s) && !dynamic_cast<TriSpinner*>(s); }},
      {53, 0, 1, [](Sprite* s) { return dynamic_cast<TriSpinner*>(s) != nullptr; }},
  };
  for (const Case& c : cases) {
    Sprite* s = spawnObject(c.kind, 100, 100, 2, 90, 0, c.image, c.extra);
    // The pointer is tested first, so a kind that makes nothing fails its case instead of
    // crashing.
    EXPECT_TRUE(s && c.is(s)) << "kind " << c.kind;
    delete s;
  }
}

// ---- determinism -----------------------------------------------------------------

TEST_F(MoreEnemies, SameSeedSameFight) {
  // Puts back everything the fight can read or add to: lists, seed, time, sound times, burst
  // counters and score. Anything carried over from the first run could change the second. List 12
  // is left alone because it is the ship itself.
  auto run = [&] {
    for (int n = 0; n < 14; ++n)
      if (n != 12) empty(n);
    seedGameRand(2210);
    scene->time = 1000;
    explosionSoundTime = gemSoundTime = 0;
    explosionFrameCounter = burstFrameCounter = burstAngle = 0;
    scoreCounter = chainGauge = 0;
    place(new ArmedEnemy(60, 40, 2, 90, 0, 17), 7);
    place(new SmokeCraft(180, 20, 10, 90, 82), 9);
    place(static_cast<Bomber*>(createMissile(120, -35, 0, 0, 0, 74, 0)), 9);
    for (int i = 0; i < 6; ++i) place(new DiveDrone(static_cast<int16_t>(40 * i), 40, 81), 10);
    place(createSpinner(120, 60, 0, 0, 0, 0, 1), 10);
    uint32_t hash = 0;
    for (int f = 0; f < 240; ++f) {
      // Damages everything in these lists partway through, so that hits and what follows from them
      // enter the hash too.
      if (f == 100)
        for (int n : {7, 9, 10})
          for (Sprite* s : children(lists[n])) s->damage = 9;
      frame();
      for (int n : {4, 7, 9, 10, 11})
        for (Sprite* s : children(lists[n]))
          hash = hash * 31 + static_cast<uint16_t>(s->x) * 7 + static_cast<uint16_t>(s->y) + s->hitPoints;
    }
    // Multiplying by 31 at each step makes the hash depend on the order of sprites as well as
    // their values, and unsigned overflow simply wraps. The casts give negative coordinates a
    // fixed value, -1 becoming 65535.
    return hash + scoreCounter;
  };
  // The two runs are compared with each other, not with a stored number, so an intended change in
  // behaviour does not break the test.
  uint32_t first = run();
  EXPECT_EQ(run(), first);
}
