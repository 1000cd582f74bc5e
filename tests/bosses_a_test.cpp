// The shared boss recipes and the bosses of stages 1-3 on a small game-like
// scene: phases, gem conversion, shakes, defeat counts and the stage clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/sprites/emitter.h"
#include "engine/sprites/gauge.h"
#include "engine/sprites/screen_tint.h"
#include "engine/sprites/text_sprite.h"
#include "engine/transition_scene.h"
#include "game/bosses/boss_common.h"
#include "game/bosses/boss_kinds_a.h"
#include "game/bosses/stage1_boss.h"
#include "game/bosses/stage2_boss.h"
#include "game/bosses/stage3_bosses.h"
#include "game/enemies/enemy_common.h"
#include "game/enemies/aircraft.h"
#include "game/enemies/more_kinds.h"
#include "game/game_scene.h"
#include "screens/stage_result_scene.h"
#include "platform/headless/headless.h"
#include "tests/enemies_fixture.h"
#include "tests/support/motor.h"

using namespace enemies_test;

namespace {

// The motor's pulses since the last look; every boss pulses 250 ms on, 20 off.
int motorPulses() { return testing_support::playedMotorPulses(250, 20); }

// Puts the boss recipes on the enemy fixture's scene and owns the globals a fight touches: tint,
// difficulty, pending scene, score and chain. TearDown resets these, because the tests compare
// exact totals such as 10 or 1160 and a leftover value would shift them.
class BossTest : public EnemyTest {
 protected:
  // The difficulty is saved before the base set-up runs, so TearDown puts back the value from
  // outside the test whatever happens in between.
  void SetUp() override {
    savedDifficulty = difficulty;
    EnemyTest::SetUp();
    tint = new ScreenTint(0);
    // The scene singleton only borrows this pointer; the fixture creates and deletes the tint.
    GameScene::instance()->tint = tint;
    pendingScene = nullptr;
  }
  void TearDown() override {
    // Detach before deleting, or the singleton, which outlives the test, would keep a dangling
    // tint.
    GameScene::instance()->tint = nullptr;
    delete tint;
    pendingScene = nullptr;
    EnemyTest::TearDown();
    difficulty = savedDifficulty;
    scoreCounter = chainGauge = 0;
  }
  // The layer decides what a cancellation makes of the bullet: layer 6 turns into a gem, layer 4
  // just disappears. The position matters too, since the gem appears where the bullet was.
  Sprite* bullet(int list, int layer, int16_t x, int16_t y) {
    auto* b = new Sprite(x, y, 0, 0, 0, 0);
    b->collisionLayer = layer;
    lists[list]->addChild(b, 1);
    return b;
  }
  static int countKind(const Sprite* l, auto pred) {
    int n = 0;
    for (Sprite* c : children(l)) n += pred(c) ? 1 : 0;
    return n;
  }
  // Deletes a boss and the strength bars that would outlive it.
  void removeBoss(Sprite* b) {
    // This takes out every gauge in list 11, not just the one belonging to b. With two bosses on
    // the scene, the first call already removes both bars.
    for (Sprite* c : children(lists[11]))
      if (dynamic_cast<SegmentGauge*>(c)) delete c;
    delete b;
  }
  ScreenTint* tint = nullptr;
  uint8_t savedDifficulty = 0;
  testing_support::QuietMotor motor;
};

bool isGem(const Sprite* s) { return dynamic_cast<const ScoreGem*>(s) != nullptr; }

// A phase is passed only when the strength is strictly below the next threshold, and a call moves
// the phase by one at most, however deep the blow went.
TEST_F(BossTest, ThresholdsPassOnePhasePerCall) {
  uint16_t phase = 0;
  // One heavy blow below every threshold: the phases follow one per call.
  for (uint16_t want = 1; want <= 4; ++want) {
    EXPECT_TRUE(boss::passThreshold(phase, 10, boss::stage1BossBThresholds));
    EXPECT_EQ(phase, want);
  }
  // After the fourth threshold there is nothing left to pass, so even a strength of 0 returns
  // false and leaves the phase at 4.
  EXPECT_FALSE(boss::passThreshold(phase, 0, boss::stage1BossBThresholds));
  EXPECT_EQ(phase, 4);
  phase = 0;
  EXPECT_FALSE(boss::passThreshold(phase, 1600, boss::stage1BossBThresholds));  // below, not at
  EXPECT_TRUE(boss::passThreshold(phase, 1599, boss::stage1BossBThresholds));
  // Thresholds are asked for by the phase they lead into, counting from 1: phase 1 begins below
  // 1600, phase 4 below 200.
  EXPECT_EQ(boss::thresholdOf(boss::stage1BossBThresholds, 1), 1600);
  EXPECT_EQ(boss::thresholdOf(boss::stage1BossBThresholds, 4), 200);
}

// With no bullets to convert, the other effects must still happen. Entering phase 1 of this recipe
// costs one motor pulse and pays 10 points.
TEST_F(BossTest, PhaseChangeWithEmptyListStillFlashesShakesVibratesAndScores) {
  auto* b = place(new Sprite(120, 80, 0, 0, 0, 0), 9);
  boss::changePhase(*b, boss::stage1BossBRecipe, 1);
  EXPECT_NE(tint->script, nullptr);
  EXPECT_EQ(b->script, &boss::quakeScript);
  EXPECT_EQ(motorPulses(), 1);
  EXPECT_EQ(scoreCounter, 10);
  EXPECT_EQ(countKind(lists[11], isGem), 0);
  // Smoke and blast near the boss, as its first children.
  EXPECT_EQ(childCount(b), 2);
}

TEST_F(BossTest, CancellationTurnsOnlyEnemyShotsIntoGems) {
  auto* b = place(new Sprite(120, 80, 0, 0, 0, 0), 9);
  // This recipe takes its bullets from list 10; the twin-arm recipe, tested further down, takes
  // them from list 4.
  bullet(10, 6, 30, 40);
  bullet(10, 4, 50, 60);  // a shootable mine: gone without a gem
  bullet(10, 6, 70, 80);
  boss::changePhase(*b, boss::stage1BossBRecipe, 4);
  EXPECT_EQ(lists[10]->firstChild, nullptr);
  std::vector<std::pair<int, int>> gems;
  for (Sprite* c : children(lists[11]))
    if (isGem(c)) gems.push_back({c->x, c->y});
  // The gems are compared unsorted, so they must also come out in the order of the bullets they
  // replace.
  EXPECT_EQ(gems, (std::vector<std::pair<int, int>>{{30, 40}, {70, 80}}));
  EXPECT_EQ(motorPulses(), 5);  // the change into the defeat
}

// Every bullet on screen gives its gem, also one going at its next update for
// having hit the ship the frame before; one a sweep already made a gem of
// gives no second.
TEST_F(BossTest, CancellationGivesAGemForEveryBulletNoSweepTurned) {
  auto* b = place(new Sprite(120, 80, 0, 0, 0, 0), 9);
  auto shot = [&](int16_t x, int16_t y) {
    Sprite* s = spawnObject(0, x, y, 0, 0, 0, 25, 1);
    lists[10]->addChild(s, 1);
    return s;
  };
  // Three bullets in three states: one already spent by a hit, one already swept, one untouched.
  Sprite* hit = shot(30, 40);
  Sprite* swept = shot(50, 60);
  shot(70, 80);
  hit->damage = 40;  // the ship's blow, spent at the bullet's next update
  frame();
  // The spent bullet must still hang in the list with state Remove when the phase changes. Without
  // these two checks the test could pass with the bullet already gone and prove nothing.
  ASSERT_EQ(hit->hitPoints, 0);
  ASSERT_EQ(hit->state, SpriteState::Remove);
  ASSERT_TRUE(sweepIntoGem(*swept));
  boss::changePhase(*b, boss::stage1BossBRecipe, 1);
  EXPECT_EQ(lists[10]->firstChild, nullptr);
  std::vector<std::pair<int, int>> gems;
  for (Sprite* c : children(lists[11]))
    if (isGem(c)) gems.push_back({c->x, c->y});
  // The swept bullet's gem was made before the other two, so list order says nothing here. Three
  // entries after sorting also prove that (50, 60) was not turned twice.
  std::sort(gems.begin(), gems.end());
  EXPECT_EQ(gems, (std::vector<std::pair<int, int>>{{30, 40}, {50, 60}, {70, 80}}));
}

TEST_F(BossTest, ScrollerShakeLeavesTheBossProgramAlone) {
  auto* map = lists[1];
  auto* b = place(new Sprite(120, 80, 0, 0, 0, 0), 2);
  auto* core = new Sprite(120, 80, 0, 0, 0, 0);
  // The core is passed as the fourth argument of changePhase, which makes it, rather than the
  // boss, the parent of the smoke and the blast.
  b->addChildBack(core);
  bullet(4, 6, 10, 10);
  boss::changePhase(*b, boss::twinArmRecipe, 2, core);
  // This recipe shakes by giving the map list a script. The boss keeps its own script, here still
  // null, where the stage 1 recipe would have replaced it with the quake.
  EXPECT_EQ(map->script, &boss::scrollerQuakeScript);
  EXPECT_EQ(b->script, nullptr);
  EXPECT_EQ(childCount(core), 2);  // smoke and blast on the core
  EXPECT_EQ(scoreCounter, 12);
  EXPECT_EQ(countKind(lists[11], isGem), 1);
}

TEST_F(BossTest, QuakeEndsWhereItBeganAndScrollerQuakeScrollsOn) {
  auto* b = place(new Sprite(120, 80, 0, 0, 0, 0), 9);
  b->setScript(&boss::quakeScript);
  int maxDx = 0;
  for (int i = 0; i < 30; ++i) {
    frame();
    maxDx = std::max(maxDx, std::abs(b->x - 120));
  }
  // The half-pixel carry of the step table can leave one pixel over.
  EXPECT_LE(std::abs(b->x - 120), 1);
  EXPECT_EQ(b->y, 80);
  EXPECT_EQ(b->speed, 0);
  // Halt shows that the script ran to its end within the 30 frames; otherwise the position checks
  // could have caught it in mid-shake.
  EXPECT_EQ(b->scriptWord(), MotionOp::Halt);
  EXPECT_LE(maxDx, 4);
  lists[1]->setScript(&boss::scrollerQuakeScript);
  frame(30);
  // The map's shake must not end at rest as the boss's does: it leaves speed 1 in direction 90, so
  // the stage keeps scrolling.
  EXPECT_EQ(lists[1]->speed, 1);
  EXPECT_EQ(lists[1]->direction, 90);
}

// Updates until the stage clears; returns how many it took (0: never).
int defeatUpdates(Sprite& b, uint16_t& phase, const boss::Recipe& r, int limit = 400) {
  // Here n is both the number of calls and the time handed to runDefeat. The caller must null
  // pendingScene first, or a leftover scene would be reported as a clear on update 1.
  for (int n = 1; n <= limit; ++n) {
    boss::runDefeat(b, phase, r, static_cast<uint16_t>(n));
    if (pendingScene) return n;
  }
  return 0;
}

TEST_F(BossTest, CountedDefeatClearsOnItsUpdateOrAtTheBottom) {
  struct Case {
    const boss::Recipe* recipe;
    int16_t y;
    int want;
  };
  // The bottom limit belongs to the recipe. At y 320 the stage 3 boss clears on its first update,
  // while the twin-arm boss still counts to 151 and needs y 321 to clear at once.
  for (const Case& c : {Case{&boss::twinArmRecipe, 100, 151}, Case{&boss::stage3BossRecipe, 100, 151},
                        Case{&boss::stage5BossBRecipe, 100, 101}, Case{&boss::stage3BossRecipe, 320, 1},
                        Case{&boss::twinArmRecipe, 320, 151}, Case{&boss::twinArmRecipe, 321, 1}}) {
    pendingScene = nullptr;
    // The boss stands on the stack outside any list, so only the direct runDefeat calls advance
    // it.
    Sprite b(120, c.y, 0, 0, 0, 0);
    uint16_t phase = 4;
    EXPECT_EQ(defeatUpdates(b, phase, *c.recipe), c.want) << c.recipe->bonus << " at y " << c.y;
    // Phase 4 is the running defeat; the clear itself moves the phase on to 5.
    EXPECT_EQ(phase, 5);
    // The defeat throws its explosions into list 4; they are dropped here so the next case starts
    // with an empty list.
    for (Sprite* e : children(lists[4])) e->state = SpriteState::Remove;
    clearList(4);
  }
}

TEST_F(BossTest, StageClearHappensOnceWithTransitionToResults) {
  Sprite b(120, 100, 0, 0, 0, 0);
  uint16_t phase = 4;
  scoreCounter = 1000;
  ASSERT_EQ(defeatUpdates(b, phase, boss::stage3BossRecipe), 151);
  // The clear pays this recipe's bonus of 160 on top of the 1000 already there.
  EXPECT_EQ(scoreCounter, 1160);
  EXPECT_EQ(pendingScene, TransitionScene::instance());
  EXPECT_EQ(transitionType, 38);
  EXPECT_EQ(transitionSource, GameScene::instance());
  EXPECT_EQ(transitionTarget, StageResultScene::instance());
  // Nulling the scene makes a second clear visible. With the phase at 5, a hundred further calls
  // must neither request a scene nor pay the bonus again.
  pendingScene = nullptr;
  for (int n = 0; n < 100; ++n) boss::runDefeat(b, phase, boss::stage3BossRecipe, static_cast<uint16_t>(n));
  EXPECT_EQ(pendingScene, nullptr);
  EXPECT_EQ(scoreCounter, 1160);
}

TEST_F(BossTest, DefeatStreamThrowsThreeTwoOrNoExplosions) {
  Sprite b(120, 100, 0, 0, 0, 0);
  for (uint16_t t : {1, 3, 4}) {
    // The list keeps filling over the loop, so each step counts only the explosions added since
    // this point: three at time 1, two at time 3, none at time 4.
    int before = childCount(lists[4]);
    boss::throwDefeatExplosions(b, t, 10, lists[4]);
    EXPECT_EQ(childCount(lists[4]) - before, t == 1 ? 3 : t == 3 ? 2 : 0) << t;
  }
  // Into the boss itself when no list is named.
  boss::throwDefeatExplosions(b, 5, 22, nullptr);
  EXPECT_EQ(childCount(&b), 3);
  // The spread is a limit to either side of the boss: with 22 around x 120, explosions land
  // between 98 and 142.
  for (Sprite* e : children(&b)) EXPECT_LE(std::abs(e->x - 120), 22);
}

TEST_F(BossTest, GaugeAndBannerGoToTheEffectsList) {
  Sprite owner(120, 80, 0, 0, 0, 0);
  SegmentGauge* g = boss::addGauge(boss::twinArmThresholds, 5, &owner);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->owner.get(), &owner);
  EXPECT_EQ(g->parent, lists[11]);
  boss::addWarningBanner();
  // The gauge went into list 11 first, yet the banner is expected as first child: it is added in
  // front of what is there.
  auto* banner = dynamic_cast<TextSprite*>(lists[11]->firstChild);
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->x, 120);
  EXPECT_EQ(banner->y, 80);
}

// ---- stage 1 ------------------------------------------------------------------

TEST_F(BossTest, FirstFormSleepsUntilItsWakeTime) {
  auto* a = place(new Stage1BossA(120, 100, 32), 3);
  // This blow stays pending. The strength must still read 1000 after 919 frames, and the boss
  // becomes hittable only on frame 6920.
  a->damage = 500;  // nothing applies while it sleeps
  scene->time = 6000;
  frame(919);  // last frame: 6919
  EXPECT_EQ(a->collisionLayer, 0);
  EXPECT_EQ(a->hitPoints, 1000);
  EXPECT_EQ(lists[4]->firstChild, nullptr);
  frame();
  EXPECT_EQ(a->collisionLayer, 4);
}

TEST_F(BossTest, WornFirstFormFiresStoredAimsByDifficulty) {
  for (int level : {0, 1, 2}) {
    difficulty = static_cast<uint8_t>(level);
    auto* a = place(new Stage1BossA(120, 100, 32), 3);
    // 700 of 1000 puts the boss in its worn state, where it fires these volleys.
    a->hitPoints = 700;
    scene->time = 7040 - 1;  // frame 7040: (t & 127) == 0, the aims are taken
    ship->x = 40;
    frame();
    uint16_t left = a->aimLeft, right = a->aimRight;
    // The left gun sits 22 pixels left of the boss, at x 98, so its aim is measured from there and
    // not from the boss's centre.
    EXPECT_EQ(left, aimAngle(98, 100));
    ship->x = 200;  // the volleys still go where the ship was
    // Whatever was fired on the aiming frame is dropped, leaving only the volley under test to be
    // counted.
    clearList(4);
    scene->time = 7048;
    frame();  // 7049: (t & 7) == 1, and no ring
    // Both guns fire the same number, so the list holds 4, 12 or 16 shots on difficulty 0, 1 and
    // 2.
    int perGun = level == 0 ? 2 : level == 1 ? 6 : 8;
    auto shots = children(lists[4]);
    EXPECT_EQ(static_cast<int>(shots.size()), 2 * perGun) << level;
    int atLeft = 0;
    // The difficulty adds shots in other directions; exactly two from the left half follow the
    // stored aim at every level.
    for (Sprite* s : shots) atLeft += s->direction == left && s->x < 120;
    EXPECT_EQ(atLeft, 2);
    EXPECT_EQ(a->aimRight, right);
    removeBoss(a);
    clearList(4);
  }
}

TEST_F(BossTest, HeavyBlowStartsTheHandOverAtOnce) {
  auto* a = place(new Stage1BossA(120, 100, 32), 3);
  // The clock moves before the sprites update, so this frame runs as 6920, the wake time.
  scene->time = 6919;
  frame();
  a->damage = 400;  // 1000 -> 600 in one frame
  frame();  // applies the damage
  frame();  // sees it
  auto* b = dynamic_cast<Stage1BossB*>(lists[9]->firstChild);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->x, 120);
  // The second form starts above the screen and flies in by its own script.
  EXPECT_EQ(b->y, -100);
  EXPECT_EQ(lists[1]->script, &boss::scrollerSlideScript);
  EXPECT_NE(dynamic_cast<TextSprite*>(lists[11]->firstChild), nullptr);
  EXPECT_EQ(motorPulses(), 16);
  EXPECT_EQ(a->collisionLayer, 0);
  EXPECT_EQ(lists[3]->firstChild->script, &stage1_programs::risingImage);
  // The first form goes on updating while it sinks, so these frames would show a hand-over that
  // repeats itself.
  frame(5);
  EXPECT_EQ(childCount(lists[9]), 1);  // one second form only
  EXPECT_GT(childCount(lists[4]), 0);  // it sinks in explosions
}

TEST_F(BossTest, SecondFormPhasesClampTheirStrengthAndShrinkToClear) {
  auto* b = place(new Stage1BossB(120, 80, 8), 9);
  // The entrance script is dropped and the collision layer set by hand, because the entrance would
  // otherwise switch the layer on only at its end.
  b->script = nullptr;  // past its entrance
  b->collisionLayer = 4;
  const uint16_t thresholds[4] = {1600, 1200, 700, 200};
  for (int p = 0; p < 4; ++p) {
    // Each blow goes 150 below the threshold, and the boss puts the strength back up to it: 1450
    // becomes 1600 in phase 1, and 50 becomes 200 in phase 4. Extra damage therefore never carries
    // into the next phase.
    b->hitPoints = static_cast<uint16_t>(thresholds[p] - 150);
    frame();
    EXPECT_EQ(b->phase, p + 1);
    EXPECT_EQ(b->hitPoints, thresholds[p]);
    b->setScript(nullptr);  // skip the shake
  }
  EXPECT_EQ(b->collisionLayer, 0);
  EXPECT_EQ(b->sideLeft->script, nullptr);
  int updates = 1;  // the update that entered the defeat also shrank
  while (!pendingScene && updates < 200) {
    frame();
    ++updates;
  }
  EXPECT_EQ(updates, 80);
  EXPECT_EQ(b->phase, 5);
  // 80 updates took off 160, two per update, counting the one that entered the defeat.
  EXPECT_EQ(b->growW, -160);
}

TEST_F(BossTest, EntranceEndsAndGunsStart) {
  auto* b = place(new Stage1BossB(120, -100, 8), 9);
  frame(320);
  EXPECT_EQ(b->collisionLayer, 0);
  frame(100);
  EXPECT_EQ(b->collisionLayer, 4);
  EXPECT_NEAR(b->y, 80, 4);  // 180 px down, give or take the step table's carry
  EXPECT_EQ(b->speed, 0);
  EXPECT_EQ(b->sideLeft->script, &stage1_programs::gunSpiral);
  EXPECT_EQ(b->centre->script, &stage1_programs::centreGun);
  EXPECT_EQ(b->lowRight->script, &stage1_programs::gunBurst);
}

int jetCount(const Sprite* b) {
  int n = 0;
  for (Sprite* c : children(b)) n += dynamic_cast<JetFighter*>(c) != nullptr;
  return n;
}

TEST_F(BossTest, JetsFlyOneWayAndFireTheOther) {
  auto* b = place(new Stage1BossB(120, 80, 8), 9);
  b->script = nullptr;
  b->phase = 3;
  b->collisionLayer = 4;
  // 700 is not below the last threshold of 200, so the boss stays in phase 3 while the jets
  // launch.
  b->hitPoints = 700;
  for (uint16_t t : {uint16_t(1), uint16_t(129)}) {
    scene->time = static_cast<uint16_t>(t - 1);
    frame();
    // A new jet goes to the front of the boss's children, so the first child is the one launched
    // on this frame. Its own first child is its gun.
    Sprite* jet = b->firstChild;
    EXPECT_EQ(jet->direction, t == 1 ? 180 : 0);
    EXPECT_EQ(jet->hitPoints, 8);
    EXPECT_EQ(jet->firstChild->script, t == 1 ? &stage1_programs::jetGunLeft : &stage1_programs::jetGunRight);
  }
  // The two launches lie 128 frames apart on the clock, one in each direction, and the first jet
  // is still there when the second comes.
  EXPECT_EQ(jetCount(b), 2);
}

// ---- stage 2 ------------------------------------------------------------------

int newSplitBullets(Sprite* l, int pattern) {
  int n = 0;
  for (Sprite* s : children(l))
    if (auto* b = dynamic_cast<SplitBullet*>(s)) n += b->pattern == pattern;
  return n;
}

TEST_F(BossTest, TwinArmPhaseZeroCadenceByDifficulty) {
  struct Case {
    uint8_t difficulty;
    uint16_t t;
    int straight, aimed;
  };
  // Straight and aimed shots keep separate clocks, and both shift with the difficulty. At time 97,
  // difficulty 2 fires one of each and difficulty 1 fires nothing; difficulty 1 has its straight
  // shot at 129 and its aimed one at 41.
  for (const Case& c : {Case{2, 97, 1, 1}, Case{1, 97, 0, 0}, Case{1, 129, 1, 0}, Case{2, 129, 0, 1},
                        Case{2, 33, 0, 1}, Case{1, 41, 0, 1}, Case{0, 33, 0, 0}}) {
    difficulty = c.difficulty;
    // A fresh boss per row guarantees phase 0 and no state from the row before.
    auto* b = place(new TwinArmBoss(120, 100), 2);
    scene->time = static_cast<uint16_t>(c.t - 1);
    frame();
    EXPECT_EQ(newSplitBullets(lists[4], 0), c.straight) << int(c.difficulty) << " " << c.t;
    EXPECT_EQ(newSplitBullets(lists[4], 1), c.aimed) << int(c.difficulty) << " " << c.t;
    removeBoss(b);
    clearList(4);
  }
}

TEST_F(BossTest, OnlyTheCoreCanBeHit) {
  auto* b = place(new TwinArmBoss(120, 100), 2);
  EXPECT_EQ(b->collisionLayer, 0);
  EXPECT_EQ(b->core->collisionLayer, 2);
  EXPECT_EQ(b->core->hitPoints, 2000);
  for (Sprite* s : {b->armLeft, b->armRight, b->clawLeft, b->clawRight}) EXPECT_EQ(s->collisionLayer, 0);
  for (Sprite* s : children(b))
    if (s != b->core) {
      EXPECT_EQ(s->collisionLayer, 0);
    }
  auto* gauge = dynamic_cast<SegmentGauge*>(lists[11]->firstChild);
  ASSERT_NE(gauge, nullptr);
  // The bar must follow the core, since that is where the 2000 points of strength are kept.
  EXPECT_EQ(gauge->owner.get(), b->core);
  // Tree order: turrets then core; the core holds right arm, left arm, guns 6..0.
  auto kids = children(b->core);
  // Two arms and seven guns make nine. The guns come in falling order, so index 8 holds gun 0.
  ASSERT_EQ(kids.size(), 9u);
  EXPECT_EQ(kids[0], b->armRight);
  EXPECT_EQ(kids[1], b->armLeft);
  EXPECT_EQ(kids[8], static_cast<Sprite*>(b->guns[0]));
}

TEST_F(BossTest, TwinArmRingsAreEvenAndCarryOverkill) {
  difficulty = 2;
  auto* b = place(new TwinArmBoss(120, 100), 2);
  b->core->damage = 1100;  // 2000 -> 900: three thresholds, one a frame
  // One frame applies the damage and three more pass one threshold each. This boss does not lift
  // its strength to the threshold, so the full 1100 counts and 900 remains.
  frame(4);
  EXPECT_EQ(b->phase, 3);
  EXPECT_EQ(b->core->hitPoints, 900);
  // The two times are 2 * 128 + 1 and 3 * 128 + 1, so bit 7 is clear for the first and set for the
  // second. That selects pattern 2 with blit mode 4, then pattern 3 with blit mode 3.
  for (uint16_t t : {uint16_t(257), uint16_t(385)}) {
    clearList(4);
    scene->time = static_cast<uint16_t>(t - 1);
    frame();
    std::vector<int> dirs;
    for (Sprite* s : children(lists[4]))
      if (auto* sb = dynamic_cast<SplitBullet*>(s)) {
        dirs.push_back(s->direction);
        EXPECT_EQ(sb->pattern, 2 + ((t >> 7) & 1));
        EXPECT_EQ(s->blitMode, (t & 128) ? 3 : 4);
      }
    ASSERT_EQ(dirs.size(), 15u);
    std::sort(dirs.begin(), dirs.end());
    // The ring may start anywhere from 0 to 63. Directions may then run past a full circle, up to
    // 63 + 14 * 24 = 399.
    EXPECT_LT(dirs[0], 64);
    // 15 bullets at steps of 24 make 360, so the gap between last and first is also 24.
    for (std::size_t i = 1; i < dirs.size(); ++i) EXPECT_EQ(dirs[i] - dirs[i - 1], 24);
  }
}

// ---- stage 3 ------------------------------------------------------------------

TEST_F(BossTest, MidBossClearsTheGroundAndItsDeathMovesTheTimelineOneWord) {
  // These two stand in for ground enemies; creating the mid-boss must empty list 3 at once, before
  // any frame runs.
  place(new Sprite(50, 50, 0, 0, 0, 0), 3);
  place(new Sprite(60, 50, 0, 0, 0, 0), 3);
  auto* layer8 = place(new Sprite(0, 0, 0, 0, 0, 0), 8);
  layer8->pc = 9;
  lists[0]->pc = 41;
  auto* m = place(new Stage3MidBoss(64), 9);
  EXPECT_EQ(lists[3]->firstChild, nullptr);
  EXPECT_EQ(lists[1]->state, SpriteState::Hidden);
  frame(40);
  EXPECT_EQ(m->collisionLayer, 0);
  frame();
  EXPECT_EQ(m->collisionLayer, 4);
  EXPECT_NEAR(m->y, 50, 4);  // 160 px down, give or take the step table's carry
  EXPECT_EQ(m->growW, 0);
  EXPECT_EQ(m->growH, 0);
  // The mid-boss counts as beaten at 150 already, without reaching zero.
  m->hitPoints = 150;
  scoreCounter = 0;
  frame();
  // The death releases the stage: the timeline in list 0 steps from 41 to 42, the layer in list 8
  // jumps from 9 to 15, and the hidden map returns to normal.
  EXPECT_EQ(lists[0]->pc, 42);
  EXPECT_EQ(layer8->pc, 15);
  EXPECT_EQ(lists[1]->state, SpriteState::Normal);
  EXPECT_EQ(scoreCounter, 20);
  EXPECT_EQ(chainGauge, 30);
  EXPECT_NE(dynamic_cast<BigExplosion*>(lists[11]->firstChild), nullptr);
  // Starts at 1 because the frame of the death counts as the first of the 31 until the sprite is
  // gone.
  int frames = 1;
  while (lists[9]->firstChild && frames < 100) {
    frame();
    ++frames;
  }
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(lists[0]->pc, 42);  // once only
}

TEST_F(BossTest, BrokenCannonStaysBrokenAndSilent) {
  auto* c = place(new MidBossCannon(100, 100), 9);
  frame(61);
  EXPECT_EQ(c->collisionLayer, 4);
  c->damage = 60;
  frame();
  EXPECT_EQ(c->frame, 1);
  EXPECT_EQ(c->collisionLayer, 0);
  EXPECT_EQ(scoreCounter, 20);
  // A second report of the same death must not pay another 20 points.
  c->onEvent(nullptr, SpriteEvent::OutOfHitPoints);
  EXPECT_EQ(scoreCounter, 20);
  // The children left from the cannon's working time are removed, so a laser found after 300
  // frames can only have been fired by the broken cannon.
  for (Sprite* s : children(c)) s->state = SpriteState::Remove;
  frame(300);
  int lasers = 0;
  for (Sprite* s : children(c)) lasers += dynamic_cast<Laser*>(s) != nullptr;
  EXPECT_EQ(lasers, 0);
}

TEST_F(BossTest, Stage3BossIsAGroundTargetWithABoxOnly) {
  auto* b = place(new Stage3Boss(120, 100, 0, 67), 3);
  ship->x = 120;
  ship->y = 100;  // right on it: the ship's body cannot touch a ground target
  EXPECT_FALSE(b->collide(ship));
  struct Case {
    int16_t x, y;
    bool hit;
  };
  // The first three shots lie on one row: x 150 still hits and 152 does not, which pins the right
  // edge of the box to within two pixels.
  for (const Case& c : {Case{120, 100, true}, Case{150, 100, true}, Case{152, 100, false}, Case{120, 126, false}}) {
    Sprite shot(c.x, c.y, 0, 0, 0, 0);
    shot.collisionLayer = CollisionLayer::PlayerShot;
    shot.width = shot.height = 12;  // 12 x 12 box, solid
    shot.hitPoints = 1;
    EXPECT_EQ(b->collide(&shot), c.hit) << c.x << "," << c.y;
  }
}

TEST_F(BossTest, PhaseTwoBulletsOnePerSector) {
  auto* b = place(new Stage3Boss(120, 100, 0, 67), 3);
  b->hitPoints = 1100;
  frame();
  EXPECT_EQ(b->hitPoints, 1600);  // overkill is absorbed
  // 1100 lies below the first two thresholds, 1600 and 1200, but the first frame raised the
  // strength to 1600. The same blow has to be dealt again to reach phase 2.
  b->hitPoints = 1100;
  frame();
  ASSERT_EQ(b->phase, 2);
  EXPECT_EQ(b->hitPoints, 1200);
  clearList(4);
  while ((b->counter + 1) & 7) frame();
  for (Sprite* s : children(lists[4])) s->state = SpriteState::Remove;
  // The loop stopped just before a multiple of 8; two frames step over it, so that the loop below
  // waits for the next one.
  frame(2);
  while ((b->counter + 1) & 7) frame();
  // Older shots are marked for removal and go during the next frame, leaving only what that frame
  // fires.
  for (Sprite* s : children(lists[4])) s->state = SpriteState::Remove;
  frame();
  std::vector<int> sectors;
  // Speed and shrink rate pick this pattern out of whatever else was thrown. A direction such as
  // 95 falls into sector 95 / 30 = 3, and each of the twelve sectors must hold exactly one bullet.
  for (Sprite* s : children(lists[4]))
    if (s->speed == 8 && s->growW == -4) sectors.push_back(s->direction / 30);
  std::sort(sectors.begin(), sectors.end());
  EXPECT_EQ(sectors, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// Everything that moves or can be hit, folded frame by frame.
void fold(uint64_t& h, const Sprite* s) {
  // An FNV-1a style hash, taking a whole value per step. Coordinates pass through 16 bits first,
  // so a negative one is not sign-extended over all 64.
  for (uint64_t v : {uint64_t(uint16_t(s->x)), uint64_t(uint16_t(s->y)), uint64_t(s->hitPoints), uint64_t(s->state)})
    h = (h ^ v) * 1099511628211ull;
  // The children form a ring, so the walk ends on meeting the first child again. Their order goes
  // into the hash as well.
  if (Sprite* c = s->firstChild) do {
      fold(h, c);
      c = c->next;
    } while (c != s->firstChild);
}

TEST_F(BossTest, FightsRepeatThemselvesFromTheSameSeed) {
  auto run = [&] {
    // Both runs need the same starting state: the random seed, the clock, the map's motion, the
    // ship, and the sound and explosion counters that the previous run moved on.
    seedGameRand(2210);
    scene->time = 0;
    lists[1]->setScript(nullptr);
    lists[1]->x = lists[1]->y = lists[1]->speed = 0;
    ship->hitPoints = ship->damage = 0;
    explosionSoundTime = gemSoundTime = laserSoundTime = 0;
    explosionFrameCounter = burstFrameCounter = burstAngle = 0;
    auto* twin = place(new TwinArmBoss(120, 100), 2);
    auto* s3 = place(new Stage3Boss(120, 160, 0, 67), 3);
    std::vector<uint64_t> hashes;
    for (int f = 0; f < 1400; ++f) {
      // The ship sweeps from x 80 to 159 and jumps back, so aimed fire gets changing but
      // repeatable targets.
      ship->x = static_cast<int16_t>(120 + (f % 80) - 40);
      // 1400 frames give 28 blows of 90, 2520 in all, enough to wear down the core's 2000.
      if (f % 50 == 0) {
        twin->core->damage = 90;
        s3->damage = 90;
      }
      frame();
      // The hash starts afresh each frame, so the first differing entry names the frame where two
      // runs parted.
      uint64_t h = 14695981039346656037ull;
      fold(h, scene->root);
      hashes.push_back(h);
    }
    // Phase 5 proves that the comparison covers the fights right through both defeats.
    EXPECT_EQ(twin->phase, 5);
    EXPECT_EQ(s3->phase, 5);
    removeBoss(twin);
    removeBoss(s3);
    for (int n : {2, 4, 10, 11}) clearList(n);
    return hashes;
  };
  auto first = run();
  pendingScene = nullptr;
  EXPECT_EQ(first, run());
}

// Each boss drawn with its real pictures over a few hundred frames of its
// fight; one frame of each is saved for a person to look at.
TEST_F(BossTest, BossesDrawWithTheirPictures) {
  difficulty = 2;
  struct Shot {
    const char* name;
    Sprite* (*make)();
    int list;
  };
  const Shot shots[] = {
      {"stage1-craft", [] { return static_cast<Sprite*>(new Stage1BossB(120, 80, 8)); }, 9},
      {"stage2-twin-arm", [] { return static_cast<Sprite*>(new TwinArmBoss(120, 120)); }, 2},
      {"stage3-mid-boss", [] { return static_cast<Sprite*>(new Stage3MidBoss(64)); }, 9},
      {"stage3-boss", [] { return static_cast<Sprite*>(new Stage3Boss(120, 200, 0, 67)); }, 3},
  };
  for (const Shot& s : shots) {
    Sprite* b = s.make();
    place(b, s.list);
    // The craft is built at its fighting position already; its entrance script would move it away.
    if (auto* craft = dynamic_cast<Stage1BossB*>(b)) craft->script = nullptr;
    for (int f = 0; f < 300; ++f) {
      frame();
      if (f % 10 == 0) {
        // The screen is wiped before each drawing, so the saved picture shows only the last one,
        // from frame 290.
        screen.fill(0x2104);
        scene->draw();
      }
    }
    auto path = testing_support::outputDir() / (std::string("bosses-") + s.name + ".png");
    // The picture is not compared with anything; only the drawing and the writing of the file are
    // tested.
    EXPECT_TRUE(platform::headless::savePng(path, screen.pixels, screen.width, screen.height));
    removeBoss(b);
    for (int n : {2, 4, 9, 10, 11}) clearList(n);
  }
}

TEST_F(BossTest, KindsAndProgramsAreRegistered) {
  Sprite* b = spawnObject(29, 120, -80, 0, 270, 0, 0, 0);
  EXPECT_NE(dynamic_cast<TwinArmBoss*>(b), nullptr);
  // The boss puts its strength bar into list 11 as it is built, so a plain delete would leave the
  // bar behind.
  removeBoss(b);
  for (uint16_t id : {19, 20, 31, 32, 33, 34, 35, 55}) EXPECT_NE(getMotionScript(id), nullptr) << id;
  EXPECT_EQ(getMotionScript(55)->length, 21u);
  EXPECT_EQ(getMotionScript(19)->length, 57u);
  Sprite* a = newStage1BossA(0, 0);
  ASSERT_NE(dynamic_cast<Stage1BossA*>(a), nullptr);
  EXPECT_EQ(a->imageSet, getImageSet(32));
  EXPECT_EQ(a->hitPoints, 1000);
  delete a;
}

}  // namespace
