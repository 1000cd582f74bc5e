// Gun, laser and roof turrets: aim, cadence, volleys by type and their wrecks.
#include <gtest/gtest.h>

#include <functional>

#include "engine/sprites/elevated.h"
#include "engine/sprites/glows.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/explosions.h"
#include "game/enemies/turrets.h"
#include "tests/enemies_fixture.h"

using namespace enemies_test;

namespace {

// Mounts turrets on a carrier or a roof group and checks how they turn, when they fire and what
// their death leaves behind. Firing tests run the scene to one frame before an expected volley,
// check that nothing new has come, then run one more and count the list the shots go to. Death
// tests mostly send the out-of-hit-points event directly, then read the score, the drops and the
// turret's new siblings. Difficulty, scene time and ship position are shared state, so each test
// sets the ones it depends on before the turret is made or the frames run.
class Turrets : public EnemyTest {
 protected:
  // A carrier in list 3 holding the turret, so the turret has a parent and a grandparent.
  template <class T>
  T* mount(T* t) {
    // The member follows the latest carrier; earlier ones stay in list 3, so a test that mounts in
    // a loop clears that list between rounds.
    carrier = place(new Sprite(0, 0, 0, 0, 0, 0), 3);
    carrier->addChildBack(t);
    return t;
  }
  int shots(int list) {
    int n = 0;
    // The comparison adds 1 or 0, so sprites on other collision layers are left out of the count.
    for (Sprite* s : children(lists[list])) n += s->collisionLayer == CollisionLayer::EnemyShot;
    return n;
  }
  Sprite* carrier = nullptr;
};

}  // namespace

TEST_F(Turrets, FirstShotComesAfterOneHundredFrames) {
  renderTarget = nullptr;  // keep every shot: no screen to leave
  ship->x = 120;
  ship->y = 280;
  auto* gun = mount(new GunTurret(120, 100, 27, 0));
  gun->direction = 90;  // already aligned
  frame(99);
  EXPECT_EQ(shots(4), 0);
  frame();
  EXPECT_EQ(shots(4), 3);
  std::vector<int> speeds;
  // New shots go to the front of the list, so inserting at the front again restores the order of
  // firing.
  for (Sprite* s : children(lists[4])) speeds.insert(speeds.begin(), s->speed);
  EXPECT_EQ(speeds, (std::vector<int>{6, 7, 8}));
  frame(99);
  EXPECT_EQ(shots(4), 3);
  frame();
  // 200 frames in, two volleys of three: the gun waits another full 100 frames after its first.
  EXPECT_EQ(shots(4), 6);
}

TEST_F(Turrets, LaserTurretFiresEveryFiftyFramesAfterTheFirstHundred) {
  mount(new LaserTurret(120, 100, 58, 90));
  frame(99);
  EXPECT_EQ(childCount(lists[4]), 0);
  frame();
  ASSERT_EQ(childCount(lists[4]), 1);
  auto* beam = dynamic_cast<Laser*>(lists[4]->firstChild);
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->y, 110 + 10);  // made at y + 10, then its first move
  // Each beam flies off long before the next; note the frames new ones appear
  // (a beam in its first frame stands where it was made).
  std::vector<int> fired;
  // 100 frames have already run, so i is the frame number since the turret was mounted.
  for (int i = 101; i <= 250; ++i) {
    frame();
    // A beam stands at y 120 for just one frame, 130 being its next stop, so each beam is noted
    // once.
    for (Laser* l : childrenOf<Laser>(lists[4]))
      if (l->y == 110 + 10) fired.push_back(i);
  }
  EXPECT_EQ(fired, (std::vector<int>{150, 200, 250}));
}

TEST_F(Turrets, TurnsFiveDegreesAFrameButNotTowardAShipStraightBehind) {
  ship->x = 120;
  ship->y = 280;  // aim 90 from (120, 100)
  renderTarget = nullptr;
  auto* behind = mount(new GunTurret(120, 100, 27, 0));
  // Exactly 180 degrees from the aim of 90, the one offset at which neither way round is shorter.
  behind->direction = 270;
  auto* turning = new GunTurret(120, 100, 27, 0);
  // Both guns share one carrier and so get the same frames and the same ship; their starting
  // headings are what sets them apart.
  carrier->addChildBack(turning);
  turning->direction = 60;
  frame();
  EXPECT_EQ(turning->direction, 65);
  frame(300);
  EXPECT_EQ(behind->direction, 270);
  EXPECT_EQ(turning->direction, 90);  // fires and holds
  // The turning gun needs 30 / 5 = 6 frames to line up, long before its first shot is due. In 301
  // frames it then fires at 100, 200 and 300, three shots each time.
  EXPECT_EQ(shots(4), 3 * 3);         // the behind one never fired
}

TEST_F(Turrets, TwinBarrelVolleyDoublesOnHard) {
  for (uint8_t d : {0, 1, 2}) {
    difficulty = d;
    auto* gun = mount(new GunTurret(120, 100, 28, 0));
    gun->direction = 90;
    frame(100);
    // The cast makes a failure print the difficulty as a number; a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(shots(4), d == 2 ? 16 : 8) << int(d);
    // Removes the carrier with its gun, and the next line its shots; otherwise the next difficulty
    // would count them as well.
    clearList(3);
    clearList(4);
  }
}

TEST_F(Turrets, RingGunPatternThreeFiresFiveRingsEvery32FramesAlternatingItsStart) {
  auto* gun = mount(new GunTurret(120, 100, 29, 3));
  EXPECT_EQ(gun->hitPoints, 25);
  renderTarget = nullptr;
  // 27 + 99 = 126, so the 64 frames counted below cover times 127 to 190 and hold two full bursts.
  // The silent stretch takes in times 32, 64 and 96, where a burst would otherwise start, so the
  // cooldown is really tested.
  scene->time = 27;
  frame(99);  // cooling down: nothing yet
  EXPECT_EQ(childCount(lists[4]), 0);
  std::vector<int> fired, starts;
  for (int i = 0; i < 64; ++i) {
    // With no screen to leave, shots stay in the list, and the difference is just what this frame
    // made.
    const int before = childCount(lists[4]);
    frame();
    const int made = childCount(lists[4]) - before;
    if (made) {
      EXPECT_EQ(made, 12);
      fired.push_back(scene->time & 31);
      starts.push_back(children(lists[4])[11]->direction);  // shots go in front: the 12th is this ring's first
    }
  }
  EXPECT_EQ(fired, (std::vector<int>{0, 2, 4, 6, 8, 0, 2, 4, 6, 8}));
  // Times 128-136 have bit 32 clear (start 15), 160-168 set (start 0).
  EXPECT_EQ(starts, (std::vector<int>{15, 15, 15, 15, 15, 0, 0, 0, 0, 0}));
}

TEST_F(Turrets, RingGunHitPointsByPattern) {
  const int expect[4] = {40, 30, 35, 25};
  for (uint16_t p = 0; p < 4; ++p) {
    // Built off the scene, with no parent and no frames run, so these values come from the
    // constructor alone.
    GunTurret g(0, 0, 29, p);
    EXPECT_EQ(g.hitPoints, expect[p]);
    EXPECT_EQ(g.growW, p == 1 ? -10 : 0);
  }
  EXPECT_EQ(GunTurret(0, 0, 26, 0).collisionLayer, CollisionLayer::Inert);
  EXPECT_EQ(GunTurret(0, 0, 27, 0).collisionLayer, CollisionLayer::Ground);
  EXPECT_EQ(LaserTurret(0, 0, 58, 45).hitPoints, 40);
}

TEST_F(Turrets, ArmedEnemyTurretDiesWithoutScoreWreckOrItem) {
  auto* gun = mount(new GunTurret(120, 100, 27, 0));
  gun->growW = gun->growH = -6;
  // The damage is taken up during the frame, so this death goes through the normal update instead
  // of a direct event call.
  gun->damage = 100;
  frame();
  EXPECT_EQ(scoreCounter, 0);
  EXPECT_TRUE(drops.empty());
  // The one child is the gun itself, marked for removal but still linked; the next frame takes it
  // out.
  EXPECT_EQ(childCount(carrier), 1);
  EXPECT_EQ(gun->state, SpriteState::Remove);
  frame();
  EXPECT_EQ(childCount(carrier), 0);
}

TEST_F(Turrets, DeathLeavesAWreckInItsGroupsOwnCoordinates) {
  auto* node = place(new ElevatedNode(100, 100, 0, 0), 3);
  // The group's offset is what the wreck has to lose again: 130 - 30 = 100 and 140 - 40 = 100.
  node->projX = 30;
  node->projY = 40;
  auto* roof = new ElevatedFace(0, 0, 0, 0, 0, FaceMode::RoofGroup, node);
  node->addChildBack(roof);
  auto* gun = new GunTurret(130, 140, 27, 0);  // drawn at (30, 40) + (100, 100)
  roof->addChildBack(gun);
  // Sent without running a frame, so nothing has moved or aged when the new siblings are checked.
  gun->onEvent(nullptr, SpriteEvent::OutOfHitPoints);
  EXPECT_EQ(scoreCounter, 3);
  EXPECT_EQ(soundsOn(1), 1);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].type, stageOneChoice);
  // After the turret: crater, smoke, wreck frames, glow, all at (100, 100).
  Sprite* crater = gun->next;
  auto* smoke = dynamic_cast<SmokeEmitter*>(crater->next);
  Sprite* wreck = crater->next->next;
  Sprite* glow = wreck->next;
  EXPECT_EQ(crater->imageSet, getImageSet(30));
  EXPECT_EQ(crater->growW, -8);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(wreck->imageSet, getImageSet(46));
  EXPECT_NE(dynamic_cast<RadialGlow*>(glow), nullptr);
  // Siblings form a ring, so coming back to the gun shows that these four are all that was added.
  EXPECT_EQ(glow->next, gun);
  for (Sprite* s : {crater, static_cast<Sprite*>(smoke), wreck, glow}) {
    EXPECT_EQ(s->x, 100);
    EXPECT_EQ(s->y, 100);
    EXPECT_EQ(s->parent, roof);
  }
}

TEST_F(Turrets, RoofTurretHitPointsByDifficulty) {
  for (uint8_t d : {0, 1, 2}) {
    difficulty = d;
    RoofTurret r(0, 0, 1);
    // 30, 38 and 46 hit points. The constructor reads the difficulty, so it has to be set before
    // the turret is made.
    EXPECT_EQ(r.hitPoints, 30 + 8 * d);
    EXPECT_EQ(r.frame, 1);
    EXPECT_EQ(r.spinAngle, 90);
  }
}

TEST_F(Turrets, FlameRoofTurretSwingsOneDegreeAFrameAroundTheShip) {
  ship->x = 220;
  ship->y = 100;  // aim 0 from (120, 100)
  auto* r = mount(new RoofTurret(120, 100, 0));
  r->spinAngle = 5;
  std::vector<int> seen;
  for (int i = 0; i < 8; ++i) {
    frame();
    seen.push_back(r->spinAngle);
  }
  // The swing closes in by one degree a frame and reaches the aim on the fifth. It does not rest
  // there but steps to 1 and back, so the flame keeps sweeping over the ship.
  EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1, 0, 1, 0, 1}));
  EXPECT_EQ(childCount(lists[4]), 8);  // one flame a frame
  auto* puff = dynamic_cast<FlamePuff*>(lists[4]->firstChild);
  ASSERT_NE(puff, nullptr);
  EXPECT_EQ(puff->collisionLayer, CollisionLayer::EnemyShot);
}

TEST_F(Turrets, RoofTurretFansAreCentredOnTheShip) {
  ship->x = 120;
  ship->y = 280;
  mount(new RoofTurret(120, 100, 3));
  // The frame moves the time on to 64, and the fan comes at once, without the 100-frame wait of
  // the gun turrets.
  scene->time = 63;
  frame();
  std::vector<int> dirs;
  for (Sprite* s : children(lists[10])) dirs.insert(dirs.begin(), s->direction);
  // Five shots 30 degrees apart around the aim of 90, reaching 60 to either side.
  EXPECT_EQ(dirs, (std::vector<int>{30, 60, 90, 120, 150}));
  EXPECT_EQ(lists[10]->firstChild->hitPoints, 4);
}

// What each turret leaves when it dies on a roof: score, item and crater.
TEST_F(Turrets, DeathsPayScoreDropItemsAndLeaveCratersByKind) {
  constexpr int none = -1, natural = 0;
  struct Case {
    const char* name;
    uint8_t difficulty;
    // A function and not a ready turret, because roof turrets read the difficulty as they are made
    // and each case sets its own first.
    std::function<Sprite*()> make;
    int score, item, craterGrow;  // item none: no drop; craterGrow none: no wreck at all
  };
  const Case cases[] = {
      {"GunTurret 27", 1, [] { return new GunTurret(130, 140, 27, 0); }, 3, stageOneChoice, -8},
      {"GunTurret 29", 1, [] { return new GunTurret(130, 140, 29, 2); }, 3, stageOneChoice, -8},
      {"GunTurret 26 (never hit)", 1, [] { return new GunTurret(130, 140, 26, 1); }, 0, none, none},
      {"LaserTurret", 1, [] { return new LaserTurret(130, 140, 58, 90); }, 3, stageOneChoice, -8},
      {"RoofTurret 0 on EASY", 0, [] { return new RoofTurret(130, 140, 0); }, 4, ItemType::SmallShield, natural},
      {"RoofTurret 0 on NORMAL", 1, [] { return new RoofTurret(130, 140, 0); }, 4, none, natural},
      {"RoofTurret 1", 0, [] { return new RoofTurret(130, 140, 1); }, 4, none, natural},
      {"RoofTurret 2", 0, [] { return new RoofTurret(130, 140, 2); }, 4, none, natural},
      {"RoofTurret 3", 1, [] { return new RoofTurret(130, 140, 3); }, 4, stageOneChoice, natural},
      {"RoofTurret 4", 0, [] { return new RoofTurret(130, 140, 4); }, 4, none, natural},
  };
  for (const Case& c : cases) {
    difficulty = c.difficulty;
    scoreCounter = 0;
    drops.clear();
    // Every case dies at the same scene time, so differences in the drops come from the turret and
    // the difficulty.
    scene->time = weaponDropTime;
    auto* node = place(new ElevatedNode(100, 100, 0, 0), 3);
    auto* roof = new ElevatedFace(0, 0, 0, 0, 0, FaceMode::RoofGroup, node);
    node->addChildBack(roof);
    Sprite* gun = c.make();
    roof->addChildBack(gun);
    gun->onEvent(nullptr, SpriteEvent::OutOfHitPoints);
    EXPECT_EQ(scoreCounter, c.score) << c.name << ": score";
    if (c.item == none) {
      EXPECT_TRUE(drops.empty()) << c.name << ": drops an item";
    } else {
      EXPECT_EQ(drops.size(), 1u) << c.name << ": items dropped";
      if (!drops.empty()) {
        EXPECT_EQ(drops[0].type, c.item) << c.name << ": item";
      }
    }
    Sprite* crater = nullptr;
    // The crater is looked up by its picture, so the pointer stays null for a turret that leaves
    // none.
    for (Sprite* s : children(roof))
      if (s->imageSet == getImageSet(30)) crater = s;
    if (c.craterGrow == none) {
      EXPECT_EQ(childCount(roof), 1) << c.name << ": leaves a wreck";
    } else {
      EXPECT_NE(crater, nullptr) << c.name << ": no crater";
      if (crater) {
        EXPECT_EQ(crater->growW, c.craterGrow) << c.name << ": crater size";
        EXPECT_EQ(crater->growH, c.craterGrow) << c.name << ": crater size";
      }
      EXPECT_EQ(childCount(roof), 5) << c.name << ": turret, crater, smoke, wreck and glow";
    }
    // Deleted last, because the roof and crater read above hang below this node.
    delete node;
  }
  drops.clear();
  // The last case leaves the shared difficulty at 0, so it is put back to 1.
  difficulty = 1;
}
