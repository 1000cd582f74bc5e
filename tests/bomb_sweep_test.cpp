// Sweeps that turn enemy bullets into gems while a collision walk is in the
// list the gems go to (list 11), and the last boss's serpent under a bomb.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/scene.h"
#include "engine/sprites/bullet.h"
#include "game/bomb_objects.h"
#include "game/bombs.h"
#include "game/bosses/boss_common.h"
#include "game/bosses/stage6_boss.h"
#include "game/enemies/boss_projectiles.h"
#include "game/enemies/explosions.h"
#include "game/enemies/heavy_ships.h"
#include "game/enemies/projectiles.h"
#include "game/player.h"
#include "platform/headless/headless.h"
#include "tests/enemies_fixture.h"
#include "tests/game_fixture.h"

namespace {

// Stands in list 11 and counts the collision walks that reach it in a frame.
// A walk that laps the list reaches it again and again; past `limit` visits
// in one frame it takes the list's bullets off their layer, so that the lap
// runs out and the test fails instead of hanging.
class LapWatch : public Sprite {
 public:
  explicit LapWatch(int limit) : Sprite(-1000, -1000, 0, 0, 0, 0), limit_(limit) {}
  bool collide(Sprite*) override {
    const uint16_t now = currentScene ? currentScene->time : 0;
    if (now != time_) {
      time_ = now;
      visits_ = 0;
    }
    if (++visits_ > limit_ && !tripped) {
      tripped = true;
      trippedAt = now;
      if (Sprite* c = parent ? parent->firstChild : nullptr) do {
          if (c->collisionLayer == CollisionLayer::EnemyShot) c->collisionLayer = CollisionLayer::Inert;
          c = c->next;
        } while (c != parent->firstChild);
    }
    return false;
  }
  bool tripped = false;
  uint16_t trippedAt = 0;

 private:
  int limit_;
  uint16_t time_ = 0;
  int visits_ = 0;
};

// Gems made in the last frame: a gem added to the front of list 11 during
// the list's walk is not updated until the next frame.
int newGems(const Sprite* list) {
  int n = 0;
  for (ScoreGem* g : enemies_test::childrenOf<ScoreGem>(list)) n += g->age == 0;
  return n;
}

}  // namespace

// ---- on bare lists ----------------------------------------------------------------------

namespace {

using enemies_test::childrenOf;

class Sweeps : public enemies_test::EnemyTest {
 protected:
  // A still kind-0 bullet of a real picture, added to the front of list n.
  Sprite* bullet(int n, int16_t x, int16_t y) {
    Sprite* b = spawnObject(0, x, y, 0, 0, 0, 25, 1);
    lists[n]->addChildFront(b);
    return b;
  }
};

}  // namespace

// A wave over a bullet that is the last child of list 11 ends, and each bullet
// it meets gives one gem, also when two waves meet it in the same frame or a
// boss's phase change empties the list the frame after.
TEST_F(Sweeps, AWaveOverTheLastBulletOfList11EndsAndGivesOneGemABullet) {
  struct Case {
    const char* name;
    bool blast, mega;
  };
  for (const Case& c : {Case{"blast", true, false}, Case{"mega bomb", false, true}, Case{"both", true, true}}) {
    SCOPED_TRACE(c.name);
    bullet(11, 110, 160);  // made first: the last child
    bullet(10, 130, 165);
    bullet(11, 120, 150);
    auto* watch = place(new LapWatch(int{c.blast} + int{c.mega}), 11);
    if (c.mega) {
      auto* m = static_cast<MegaBomb*>(newMegaBomb(120, 160));
      m->speed = 0;  // stopped: the wave starts
      m->collisionLayer = CollisionLayer::Blast;
      place(m, 11);
    }
    if (c.blast) place(newBombBlast(120, 160), 11);

    int gems = 0, frames = 0;
    frame();
    // The bullets swept in list 10 are still there, gone at its next update:
    // the boss's update, earlier in a frame, may empty the list first.
    boss::cancelBullets(DisplayList::AirShots);
    gems += newGems(lists[11]);
    while (frames < 100 && (!childrenOf<BombBlast>(lists[11]).empty() || !childrenOf<MegaBomb>(lists[11]).empty())) {
      frame();
      ++frames;
      gems += newGems(lists[11]);
    }
    EXPECT_FALSE(watch->tripped) << "a walk lapped list 11 at " << watch->trippedAt;
    EXPECT_LT(frames, 100) << "the waves end";
    EXPECT_EQ(gems, 3);
    clearList(11);
    clearList(10);
  }
}

// A timed bullet marks its burst with a state of its own, so a sweep's mark
// must outlast it: swept once, it gives one gem, however many sweeps meet it
// before it goes.
TEST_F(Sweeps, ATimedBulletSweptAfterItsBurstGivesOneGem) {
  auto* t = new TimedBullet(120, 100, 0, 0, 2, 25, DisplayList::AirShots);
  t->burstTime = scene->time;
  lists[10]->addChildFront(t);
  SpriteHandle<TimedBullet> timed(t);
  frame();  // it bursts
  ASSERT_TRUE(timed);
  int gems = 0, frames = 0;
  for (; frames < 10 && timed; ++frames) {
    gems += sweepIntoGem(*timed);
    frame();
  }
  EXPECT_FALSE(timed) << "still there after " << frames << " frames";
  EXPECT_EQ(gems, 1);
  clearList(10);
  clearList(11);
}

// Every shot that spawns from its update, its next shot due at the update
// after the one that applies a hit or follows a sweep. Spent on the ship (a
// mine: rammed, as good as shot down) it still runs that last update in full
// and makes what it makes left alone; made a gem, it makes nothing, and
// nothing pairs with it from the sweep on.
TEST_F(Sweeps, OnlyASweepSilencesAShotsLastUpdate) {
  struct Case {
    std::string name;
    std::function<Sprite*()> make;
  };
  const int16_t sx = ship->x, sy = ship->y;
  std::vector<Case> cases;
  // Frames below: the hit or nothing, update 1, the sweep or nothing, update 2.
  for (uint16_t pattern = 0; pattern <= 4; ++pattern)
    cases.push_back({"timed bullet, pattern " + std::to_string(pattern), [=, this] {
                       auto* t = new TimedBullet(sx, sy, 0, 0, pattern, 25, DisplayList::AirShots);
                       t->burstTime = static_cast<uint16_t>(scene->time + 2);
                       return t;
                     }});
  for (uint16_t pattern = 0; pattern <= 3; ++pattern)
    cases.push_back({"split bullet, pattern " + std::to_string(pattern), [=] {
                       auto* b = new SplitBullet(sx, sy, 0, 90, pattern, 25);
                       b->age = 7;  // stopped: bursts at age 9
                       return b;
                     }});
  for (uint16_t type = 0; type <= 6; ++type)
    cases.push_back({"emitter bullet, type " + std::to_string(type), [=] {
                       auto* b = new EmitterBullet(sx, sy, 0, 90, type, 25);
                       b->age = 7;  // drops or throws at age 9
                       return b;
                     }});
  cases.push_back({"missile", [=] { return new EnemyMissile(sx, sy, 0, 90, 0, 25); }});
  cases.push_back({"cross mine", [=] {
                     auto* m = new CrossMine(sx, sy, 0);
                     m->age = 2;  // a volley at age 4
                     return m;
                   }});

  // Everything in the lists but the ship and the sweep's gems.
  auto everything = [&] {
    std::set<Sprite*> all;
    std::function<void(Sprite*)> add = [&](Sprite* s) {
      for (Sprite* c : enemies_test::children(s)) {
        if (!dynamic_cast<ScoreGem*>(c)) all.insert(c);
        add(c);
      }
    };
    for (int i = 0; i < 14; ++i)
      if (i != 12) add(lists[i]);
    return all;
  };
  // What the sprites made since `before` are, in the order they stand.
  using Made = std::vector<std::string>;
  auto madeSince = [&](const std::set<Sprite*>& before) {
    Made made;
    for (int i = 0; i < 14; ++i) {
      if (i == 12) continue;
      for (Sprite* c : enemies_test::children(lists[i]))
        if (!before.count(c) && !dynamic_cast<ScoreGem*>(c)) {
          std::ostringstream o;
          o << typeid(*c).name() << " list " << i << " at " << c->x << "," << c->y << " speed " << c->speed
            << " dir " << c->direction << " program " << c->script << " images " << c->imageSet << " blit "
            << int{c->blitMode} << " size " << c->growW << "," << c->growH << " layer " << int{c->collisionLayer};
          made.push_back(o.str());
        }
    }
    return made;
  };
  auto shipHit = [&] {
    const bool hit = scene->root->collide(ship);
    ship->damage = 0;
    ship->hitFlash = 0;
    return hit;
  };
  enum Fate { Alone, Spent, Swept };
  ship->hitPoints = 31;  // more than any of them has
  for (const Case& c : cases) {
    Made made[3];
    for (const Fate fate : {Alone, Spent, Swept}) {
      SCOPED_TRACE(c.name + (fate == Alone ? ", left alone" : fate == Spent ? ", spent" : ", swept"));
      seedGameRand(2210);
      const uint16_t start = scene->time;
      Sprite* b = c.make();
      lists[b->collisionLayer == CollisionLayer::Air ? 9 : 10]->addChildFront(b);
      if (fate == Spent) {
        ASSERT_TRUE(shipHit());
      }
      frame();
      if (fate == Spent) {
        EXPECT_EQ(b->state, SpriteState::Remove) << "the hit is applied";
      }
      if (fate == Swept) {
        ASSERT_TRUE(sweepIntoGem(*b));
        EXPECT_FALSE(shipHit()) << "in the frame it was swept";
      }
      const std::set<Sprite*> before = everything();
      frame();
      made[fate] = madeSince(before);
      if (fate == Swept) {
        EXPECT_FALSE(shipHit()) << "the frame after";
      }
      for (int n : {4, 9, 10, 11}) clearList(n);
      scene->time = start;
    }
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(made[Alone].empty()) << "its shot is due";
    EXPECT_EQ(made[Spent], made[Alone]);
    EXPECT_EQ(made[Swept], Made{});
  }
}

// A shot spent at the very update it bursts has burst: its last update, one
// later, bursts no more (a timed bullet's hit overwrites the state that
// marks its burst; a mine shot down the frame before its time runs out).
TEST_F(Sweeps, AShotSpentAsItBurstsBurstsOnce) {
  struct Case {
    const char* name;
    std::function<Sprite*()> make;
    std::size_t burst;  // what the burst makes in its list
  };
  const int16_t sx = ship->x, sy = ship->y;
  const Case cases[] = {
      {"timed bullet, pattern 2",
       [&] {
         auto* t = new TimedBullet(sx, sy, 0, 0, 2, 25, DisplayList::AirShots);
         t->burstTime = static_cast<uint16_t>(scene->time + 1);
         return t;
       },
       12},
      {"cross mine at 179",
       [&] {
         auto* m = new CrossMine(sx, sy, 0);
         m->age = 178;
         return m;
       },
       12},
  };
  ship->hitPoints = 31;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite* b = c.make();
    lists[b->collisionLayer == CollisionLayer::Air ? 9 : 10]->addChildFront(b);
    SpriteHandle<Sprite> shot(b);
    ASSERT_TRUE(scene->root->collide(ship));
    ship->damage = 0;
    frame();  // the hit, and the burst
    const int was = enemies_test::childCount(lists[10]);
    EXPECT_EQ(was, static_cast<int>(c.burst) + (b->collisionLayer == CollisionLayer::Air ? 0 : 1));
    EXPECT_EQ(b->state, SpriteState::Remove);
    frame();  // its last update
    EXPECT_FALSE(shot) << "it went";
    EXPECT_EQ(enemies_test::childCount(lists[10]), static_cast<int>(c.burst)) << "no second burst";
    for (int n : {9, 10, 11}) clearList(n);
  }
}

// A bomb's wave takes body segments out of the serpent's count as they go,
// so once the head dies a new serpent starts within the same phase.
TEST_F(Sweeps, ABlastOverTheSerpentLeavesItsCountRightAndANewOneComes) {
  serpentCount = 0;
  serpentDeathTime = 0;
  auto* boss = place(new Stage6BossB, 9);
  for (int n = 0; n < 400 && boss->collisionLayer != CollisionLayer::Air; ++n) frame();
  ASSERT_EQ(boss->collisionLayer, CollisionLayer::Air);
  boss->life = 1;
  boss->phase = 3;
  boss->hitPoints = 500;
  auto segments = [&] { return childrenOf<SerpentSegment>(lists[10]); };
  for (int n = 0; n < 200 && serpentCount < serpentMaxSegments; ++n) frame();
  ASSERT_EQ(segments().size(), 40u);
  // Over the middle of the body.
  const SerpentSegment* mid = segments()[20];
  place(newBombBlast(mid->x, mid->y), 11);
  int swept = 0;
  for (int n = 0; n < 40; ++n) {
    frame();
    swept += newGems(lists[11]);
  }
  frame();  // the last swept segments go
  ASSERT_GT(swept, 0);
  EXPECT_EQ(serpentCount, static_cast<int>(segments().size()));

  SerpentSegment* head = nullptr;
  for (SerpentSegment* s : segments())
    if (s->index == 0) head = s;
  ASSERT_NE(head, nullptr);
  head->damage = head->hitPoints;
  const uint16_t died = static_cast<uint16_t>(scene->time + 1);
  bool newHead = false;
  for (int n = 0; n < 120 && !newHead; ++n) {
    frame();
    for (SerpentSegment* s : segments())
      newHead |= s->index == 0 && s->state != SpriteState::Remove && scene->time > died;
  }
  EXPECT_TRUE(newHead) << "no serpent after its head died; count " << serpentCount;
  EXPECT_EQ(boss->life, 1);
  EXPECT_EQ(boss->phase, 3);
  while (Sprite* c = lists[11]->firstChild) delete c;  // the gauge first: it watches the boss
  clearList(9);
  clearList(10);
}

// ---- in a stage ------------------------------------------------------------------------------

namespace {

class StageSweeps : public game_test::StageTest {
 protected:
  // Moves s, a child of list, to its front: the newest child, so that it is
  // never the last one.
  static void toFront(Sprite* list, Sprite* s) {
    if (list->firstChild == s) return;
    s->prev->next = s->next;
    s->next->prev = s->prev;
    s->prev = s->next = s;
    list->addChildFront(s);
  }
};

}  // namespace

// Stage 2's warship fills list 11 with its bullets. When one of them is the
// list's last child and close to the ship, the full-power bonus blast goes
// off: the frame ends, the bullet gives one gem, and the blast runs its course.
TEST_F(StageSweeps, TheBonusBlastOverTheWarshipsLastBulletInList11EndsAndGivesOneGem) {
  stageIndex = 1;
  PlayerShip* ship = enterStage();
  ASSERT_NE(ship, nullptr);
  finishFlyIn();
  ship->setWeaponKind(1);
  ship->addPower(static_cast<uint16_t>(maxPower - ship->power));
  Sprite* effects = scene->layers.get(11);
  ASSERT_NE(effects, nullptr);
  // Any walk that laps list 11 in any frame trips it (and then ends).
  auto* watch = new LapWatch(1000);
  effects->addChildFront(watch);
  auto frame = [&] {
    if (ship->lives < 2) ship->lives = 2;
    toFront(effects, watch);
    put({3, 0});
    step();
  };
  bool warshipSeen = false, blasted = false;
  for (int f = 0; f < 4000 && !blasted && !watch->tripped; ++f) {
    frame();
    warshipSeen |= !game_test::allIn<Warship>(scene->layers.get(10)).empty();
    if (!warshipSeen || !game_test::allIn<BombBlast>(effects).empty()) continue;
    Sprite* last = effects->firstChild->prev;
    if (last->collisionLayer != CollisionLayer::EnemyShot || last->state != SpriteState::Normal) continue;
    const int dx = last->x - ship->x, dy = last->y - ship->y;
    if (dx * dx + dy * dy >= 20 * 20) continue;  // the wave's first frame reaches 24
    const int16_t bx = last->x, by = last->y;
    ship->addPower(1);  // at full power: the bonus blast
    const std::vector<BombBlast*> made = game_test::allIn<BombBlast>(effects);
    ASSERT_EQ(made.size(), 1u);
    SpriteHandle<BombBlast> blast(made[0]);
    frame();
    int there = 0;
    for (ScoreGem* g : game_test::allIn<ScoreGem>(effects)) there += g->age == 0 && g->x == bx && g->y == by;
    EXPECT_EQ(there, 1) << "gems where the last bullet was, frame " << scene->time;
    // Frames to look at: the first of the wave, and one with its ring out.
    auto save = [&](const char* name) {
      scene->draw();
      EXPECT_TRUE(platform::headless::savePng(testing_support::outputDir() / name, screen.pixels, 240, 320));
    };
    save("sweep-warship-blast-1.png");
    int updates = 1;
    for (; updates < 60 && blast; ++updates) {
      frame();
      if (updates == 12) save("sweep-warship-blast-13.png");
    }
    EXPECT_EQ(updates, 34) << "the blast's updates";
    blasted = true;
  }
  EXPECT_FALSE(watch->tripped) << "a walk lapped list 11 at frame " << watch->trippedAt;
  EXPECT_TRUE(warshipSeen);
  EXPECT_TRUE(blasted) << "no warship bullet was last in list 11 near the ship";
}
