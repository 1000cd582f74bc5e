// The shared boss recipes and the bosses of stages 1-3 on a small game-like
// scene: phases, gem conversion, shakes, defeat counts and the stage clear.
#include <gtest/gtest.h>

#include <vector>

#include "engine/sprites/gauge.h"
#include "engine/sprites/screen_tint.h"
#include "engine/sprites/text_sprite.h"
#include "engine/transition_scene.h"
#include "game/bosses/boss_common.h"
#include "game/game_scene.h"
#include "screens/stage_result_scene.h"
#include "tests/enemies_fixture.h"

using namespace enemies_test;

namespace {

struct Pulse {
  uint16_t pulses, on, off;
};
std::vector<Pulse> pulses;

class BossTest : public EnemyTest {
 protected:
  static void TearDownTestSuite() {
    for (uint16_t id = 0; id < imageSetCapacity; ++id) {
      delete getImageSet(id);
      registerImageSet(id, nullptr);
    }
  }
  void SetUp() override {
    EnemyTest::SetUp();
    pulses.clear();
    boss::vibrateHook = [](uint16_t n, uint16_t on, uint16_t off) { pulses.push_back({n, on, off}); };
    tint = new ScreenTint(0);
    GameScene::instance()->tint = tint;
    pendingScene = nullptr;
  }
  void TearDown() override {
    GameScene::instance()->tint = nullptr;
    delete tint;
    pendingScene = nullptr;
    EnemyTest::TearDown();
  }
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
  ScreenTint* tint = nullptr;
};

bool isGem(const Sprite* s) { return dynamic_cast<const ScoreGem*>(s) != nullptr; }

TEST_F(BossTest, ThresholdsPassOnePhasePerCall) {
  uint16_t phase = 0;
  // One heavy blow below every threshold: the phases follow one per call.
  for (uint16_t want = 1; want <= 4; ++want) {
    EXPECT_TRUE(boss::passThreshold(phase, 10, boss::stage1BossBThresholds));
    EXPECT_EQ(phase, want);
  }
  EXPECT_FALSE(boss::passThreshold(phase, 0, boss::stage1BossBThresholds));
  EXPECT_EQ(phase, 4);
  phase = 0;
  EXPECT_FALSE(boss::passThreshold(phase, 1600, boss::stage1BossBThresholds));  // below, not at
  EXPECT_TRUE(boss::passThreshold(phase, 1599, boss::stage1BossBThresholds));
  EXPECT_EQ(boss::thresholdOf(boss::stage1BossBThresholds, 1), 1600);
  EXPECT_EQ(boss::thresholdOf(boss::stage1BossBThresholds, 4), 200);
}

TEST_F(BossTest, PhaseChangeWithEmptyListStillFlashesShakesVibratesAndScores) {
  auto* b = place(new Sprite(120, 80, 0, 0, 0, 0), 9);
  boss::changePhase(*b, boss::stage1BossBRecipe, 1);
  EXPECT_NE(tint->script, nullptr);
  EXPECT_EQ(b->script, &boss::quakeScript);
  ASSERT_EQ(pulses.size(), 1u);
  EXPECT_EQ(pulses[0].pulses, 1);
  EXPECT_EQ(pulses[0].on, 250);
  EXPECT_EQ(pulses[0].off, 20);
  EXPECT_EQ(scoreCounter, 10);
  EXPECT_EQ(countKind(lists[11], isGem), 0);
  // Smoke and blast near the boss, as its first children.
  EXPECT_EQ(childCount(b), 2);
}

TEST_F(BossTest, CancellationTurnsOnlyEnemyShotsIntoGems) {
  auto* b = place(new Sprite(120, 80, 0, 0, 0, 0), 9);
  bullet(10, 6, 30, 40);
  bullet(10, 4, 50, 60);  // a shootable mine: gone without a gem
  bullet(10, 6, 70, 80);
  boss::changePhase(*b, boss::stage1BossBRecipe, 4);
  EXPECT_EQ(lists[10]->firstChild, nullptr);
  std::vector<std::pair<int, int>> gems;
  for (Sprite* c : children(lists[11]))
    if (isGem(c)) gems.push_back({c->x, c->y});
  EXPECT_EQ(gems, (std::vector<std::pair<int, int>>{{30, 40}, {70, 80}}));
  ASSERT_EQ(pulses.size(), 1u);
  EXPECT_EQ(pulses[0].pulses, 5);  // the change into the defeat
}

TEST_F(BossTest, ScrollerShakeLeavesTheBossProgramAlone) {
  auto* map = lists[1];
  auto* b = place(new Sprite(120, 80, 0, 0, 0, 0), 2);
  auto* core = new Sprite(120, 80, 0, 0, 0, 0);
  b->addChildBack(core);
  bullet(4, 6, 10, 10);
  boss::changePhase(*b, boss::twinArmRecipe, 2, core);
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
  EXPECT_EQ(b->scriptWord(), MotionOp::Halt);
  EXPECT_LE(maxDx, 4);
  lists[1]->setScript(&boss::scrollerQuakeScript);
  frame(30);
  EXPECT_EQ(lists[1]->speed, 1);
  EXPECT_EQ(lists[1]->direction, 90);
}

// Updates until the stage clears; returns how many it took (0: never).
int defeatUpdates(Sprite& b, uint16_t& phase, const boss::Recipe& r, int limit = 400) {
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
  for (const Case& c : {Case{&boss::twinArmRecipe, 100, 151}, Case{&boss::stage3BossRecipe, 100, 151},
                        Case{&boss::stage5BossBRecipe, 100, 101}, Case{&boss::stage3BossRecipe, 320, 1},
                        Case{&boss::twinArmRecipe, 320, 151}, Case{&boss::twinArmRecipe, 321, 1}}) {
    pendingScene = nullptr;
    Sprite b(120, c.y, 0, 0, 0, 0);
    uint16_t phase = 4;
    EXPECT_EQ(defeatUpdates(b, phase, *c.recipe), c.want) << c.recipe->bonus << " at y " << c.y;
    EXPECT_EQ(phase, 5);
    for (Sprite* e : children(lists[4])) e->state = SpriteState::Remove;
    clearList(4);
  }
}

TEST_F(BossTest, StageClearHappensOnceWithTransitionToResults) {
  Sprite b(120, 100, 0, 0, 0, 0);
  uint16_t phase = 4;
  scoreCounter = 1000;
  ASSERT_EQ(defeatUpdates(b, phase, boss::stage3BossRecipe), 151);
  EXPECT_EQ(scoreCounter, 1160);
  EXPECT_EQ(pendingScene, TransitionScene::instance());
  EXPECT_EQ(transitionType, 38);
  EXPECT_EQ(transitionSource, GameScene::instance());
  EXPECT_EQ(transitionTarget, StageResultScene::instance());
  pendingScene = nullptr;
  for (int n = 0; n < 100; ++n) boss::runDefeat(b, phase, boss::stage3BossRecipe, static_cast<uint16_t>(n));
  EXPECT_EQ(pendingScene, nullptr);
  EXPECT_EQ(scoreCounter, 1160);
}

TEST_F(BossTest, DefeatStreamThrowsThreeTwoOrNoExplosions) {
  Sprite b(120, 100, 0, 0, 0, 0);
  for (uint16_t t : {1, 3, 4}) {
    int before = childCount(lists[4]);
    boss::throwDefeatExplosions(b, t, 10, lists[4]);
    EXPECT_EQ(childCount(lists[4]) - before, t == 1 ? 3 : t == 3 ? 2 : 0) << t;
  }
  // Into the boss itself when no list is named.
  boss::throwDefeatExplosions(b, 5, 22, nullptr);
  EXPECT_EQ(childCount(&b), 3);
  for (Sprite* e : children(&b)) EXPECT_LE(std::abs(e->x - 120), 22);
}

TEST_F(BossTest, GaugeAndBannerGoToTheEffectsList) {
  Sprite owner(120, 80, 0, 0, 0, 0);
  SegmentGauge* g = boss::addGauge(boss::twinArmThresholds, 5, &owner);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->owner, &owner);
  EXPECT_EQ(g->parent, lists[11]);
  boss::addWarningBanner();
  auto* banner = dynamic_cast<TextSprite*>(lists[11]->firstChild);
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->x, 120);
  EXPECT_EQ(banner->y, 80);
}

}  // namespace
