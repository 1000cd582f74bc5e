// Each stage built by the real game scene with every kind and program the game
// registers, flown through to its boss.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sprites/emitter.h"
#include "engine/sprites/engine_kinds.h"
#include "engine/sprites/parallax_layer.h"
#include "engine/blitter.h"
#include "game/background_layer.h"
#include "game/bosses/boss_kinds_a.h"
#include "game/bosses/boss_kinds_b.h"
#include "game/content/formations.h"
#include "game/content/programs.h"
#include "game/content/stage_programs.h"
#include "game/content/timelines.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/heavy_kinds.h"
#include "game/enemies/more_kinds.h"
#include "game/stage_builders.h"
#include "game/stage_kinds.h"
#include "game/structures/structure_kinds.h"
#include "platform/headless/headless.h"
#include "tests/game_fixture.h"

namespace {

using game_test::StageTest;

// What GameApp registers at start-up.
void registerEverything() {
  // Runs in the SetUp of every Stages test. The tests outside that fixture register just the
  // programs they look up.
  registerCommonPrograms();
  registerFormationPrograms();
  registerEnemyPrograms();
  registerMoreEnemyPrograms();
  registerBossProgramsA();
  registerBossProgramsB();
  registerHeavyPrograms();
  registerTimelinePrograms();
  registerStagePrograms();
  registerEngineObjectKinds();
  registerEnemyKinds();
  registerStructureKinds();
  registerMoreEnemyKinds();
  registerBossKindsA();
  registerBossKindsB();
  registerHeavyKinds();
  registerStageKinds();
  registerGameFillStyles();
}

int countChildren(const Sprite* s) {
  // A null sprite and one without children both count as 0, which lets callers pass a layer
  // without checking it.
  if (!s || !s->firstChild) return 0;
  int n = 0;
  const Sprite* c = s->firstChild;
  // Children form a ring with no null at its end, so the walk stops on returning to the first
  // child; testing before the first step would stop it at once.
  do {
    ++n;
    c = c->next;
  } while (c != s->firstChild);
  return n;
}

uint32_t checksum(const Surface& s) {
  // FNV-1a with a whole pixel folded in at each step instead of a byte. The result depends on
  // pixel order, and unsigned overflow simply wraps.
  uint32_t h = 2166136261u;
  for (int i = 0; i < s.width * s.height; ++i) h = (h ^ s.pixels[i]) * 16777619u;
  return h;
}

// Drives the real scene frame by frame: enter builds a stage, frame advances it by one step, and
// runTo repeats frame up to a scene time. Tests that enter more than one stage clear the scene
// between them.
class Stages : public StageTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, so the registrations are made on the machine it has prepared.
    StageTest::SetUp();
    registerEverything();
  }
  void enter(int stage) {
    stageIndex = static_cast<uint8_t>(stage);
    enterStage();
  }
  // A frame with the ship kept alive: the stage is what is being flown through.
  void frame() {
    // The scene may have no ship at the moment, so its lives and hit points are topped up only
    // when there is one.
    if (PlayerShip* ship = scene->ship()) {
      ship->lives = 5;
      ship->hitPoints = 40;
    }
    // Drops any scene change that is waiting, so the run stays in this stage however the last
    // frame ended.
    pendingScene = nullptr;
    step();
  }
  void runTo(int t) {
    while (scene->time < t) frame();
  }
  // The timelines of list 0: the emitter itself, or the two in its holder.
  std::vector<Sprite*> timelines() {
    Sprite* l0 = scene->layer(0);
    if (!l0) return {};
    // A script on the layer itself marks it as the only timeline; otherwise it is a holder and its
    // children are the timelines.
    if (l0->script) return {l0};
    std::vector<Sprite*> out;
    if (Sprite* c = l0->firstChild) {
      do {
        out.push_back(c);
        c = c->next;
      } while (c != l0->firstChild);
    }
    return out;
  }
  // True only while the word at the current position is a halt. It does not tell a halt in
  // mid-program from the last one, so tests compare pc as well.
  static bool halted(Sprite* t) { return t->script && t->scriptWord() == MotionOp::Halt; }
  void savePicture(int stage) {
    // Stepping does not paint, so the scene is drawn here before the screen is saved.
    scene->draw();
    std::string name = "stage" + std::to_string(stage + 1) + "-" + std::to_string(scene->time) + ".png";
    platform::headless::savePng(testing_support::outputDir() / name, screen.pixels, screen.width, screen.height);
  }
};

// One stage's schedule in scene time. The stage number counts from 0, while messages and picture
// names add 1.
struct StageRun {
  int stage;
  int firstFrame;  // the first spawn into `list` after the title
  int list;
  int halt;        // the last timeline's boss frame
  int bossList, bossKindCount;
};

TEST_F(Stages, ListsAreBuiltInOrderAndGroupsRideTheGroundMap) {
  for (int stage = 0; stage < 6; ++stage) {
    enter(stage);
    for (std::size_t i = 0; i < 12; ++i) {
      ASSERT_NE(scene->layer(i), nullptr) << "stage " << stage + 1 << " list " << i;
      const bool onRoot = scene->layer(i)->parent == scene->root;
      // Lists 0, 1 and 5 to 11 hang on the root; 2 to 4 hang on list 1, the ground map, and so
      // move with it.
      EXPECT_EQ(onRoot, i < 2 || i > 4) << "stage " << stage + 1 << " list " << i;
    }
    for (std::size_t i = 2; i <= 4; ++i) EXPECT_EQ(scene->layer(i)->parent, scene->layer(1));
    EXPECT_EQ(timelines().size(), (stage == 1 || stage == 5) ? 2u : 1u);
    game_test::clearGameScene();
  }
}

TEST_F(Stages, AGroundGroupPlacesChildrenWhereTheMapHasMoved) {
  enter(0);
  auto* map = static_cast<ParallaxLayer*>(scene->layer(1));
  // As if the map had already scrolled 6 pixels to the left.
  map->offset = -6;
  for (int flag : {0, 1}) {
    auto* s = new Sprite(100, 50, 0, 0, 0, 0);
    scene->layer(2)->addChild(s, flag);
    // Flag 0 places the child relative to the moved map, 100 - 6 = 94; flag 1 keeps the given x.
    // With either flag the new child becomes the first.
    EXPECT_EQ(s->x, flag ? 100 : 94);
    EXPECT_EQ(scene->layer(2)->firstChild, s);
  }
}

TEST_F(Stages, EachTimelineSpawnsOnTimeAndHaltsAtItsBoss) {
  // Stage 3 halts first for its mid-boss (3250) and is moved on by hand here.
  const StageRun runs[] = {{0, 80, 9, 6016, 3, 0}, {1, 120, 2, 7050, 2, 0}, {2, 50, 5, 3250, 9, 0},
                           {3, 100, 10, 3870, 9, 0}, {4, 60, 10, 5526, 5, 0}, {5, 100, 10, 4864, 3, 0}};
  for (const StageRun& r : runs) {
    SCOPED_TRACE("stage " + std::to_string(r.stage + 1));
    // Seeded again for every stage, so a stage's run does not depend on the ones before it.
    seedGameRand(1);
    enter(r.stage);
    runTo(r.firstFrame - 1);
    EXPECT_EQ(countChildren(scene->layer(r.list)), 0);
    // For the first stage nothing has spawned at 79 or at 80, and something has at 81.
    runTo(r.firstFrame);  // the wait passes here and ends the step; the spawn follows
    EXPECT_EQ(countChildren(scene->layer(r.list)), 0);
    runTo(r.firstFrame + 1);
    EXPECT_GT(countChildren(scene->layer(r.list)), 0);
    runTo(r.firstFrame + 300);
    savePicture(r.stage);
    runTo(r.halt - 1);
    // One frame early, the timeline running program 2 (second stage) or 8 (the others) must not
    // have halted. One running another program may have: where a stage has two, they need not stop
    // together.
    for (Sprite* t : timelines()) EXPECT_FALSE(halted(t) && t->script == getMotionScript(r.stage == 1 ? 2 : 8));
    savePicture(r.stage);
    runTo(r.halt + 2);
    const std::vector<Sprite*> ts = timelines();
    // An empty list would let the loops below pass without checking anything.
    ASSERT_FALSE(ts.empty());
    for (Sprite* t : ts) EXPECT_TRUE(halted(t)) << "timeline at pc " << t->pc;
    runTo(r.halt + 150);
    savePicture(r.stage);
    if (r.stage == 2) {
      // Nothing more comes while the mid-boss lives, however long.
      Sprite* t = ts[0];
      // The position is noted and compared 450 frames later, to show that the halt holds and is
      // not just a long wait.
      const int32_t pc = t->pc;
      runTo(r.halt + 600);
      EXPECT_EQ(t->pc, pc);
      // Stepping over the halt word is what releases the timeline.
      t->pc += 1;  // the mid-boss falls
      const uint16_t fell = scene->time;
      // The second half is timed from the release, not from the start of the stage: 4220 frames
      // on, it must stand on the last word of program 4.
      runTo(fell + 4220 + 2);
      EXPECT_TRUE(halted(t));
      EXPECT_EQ(t->pc, static_cast<int32_t>(getMotionScript(4)->length) - 1);
      runTo(fell + 4300);
      savePicture(r.stage);
    } else {
      // Halted on the very last word, so nothing of the program is left unplayed.
      for (Sprite* t : ts) EXPECT_EQ(t->pc, static_cast<int32_t>(t->script->length) - 1);
    }
    game_test::clearGameScene();
  }
}

TEST_F(Stages, AStageRunTwiceFromTheSameSeedGivesTheSameFrames) {
  std::vector<uint32_t> first;
  for (int pass = 0; pass < 2; ++pass) {
    enter(0);
    std::vector<uint32_t> sums;
    for (int t = 0; t < 1400; ++t) {
      frame();
      // Samples frames 0, 100 and so on up to 1300, which makes 14 sums a pass.
      if (t % 100 == 0) {
        scene->draw();
        sums.push_back(checksum(screen));
      }
    }
    // The first pass only records; the second is compared with it, and the first differing entry
    // tells the hundred frames in which the runs parted.
    if (pass == 0)
      first = sums;
    else
      EXPECT_EQ(sums, first);
    game_test::clearGameScene();
  }
}

// The background layer on its own, over a picture with a known pattern.
class Background : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::freshMachine("stages-background");
    picture.create(240, 320);
    // The final | 1 keeps every pixel nonzero, so an unpainted black screen cannot pass for the
    // picture. One row down adds as much as 80 pixels to the right, so sample points have to be
    // chosen with that repeat in mind.
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) picture.pixels[y * 240 + x] = static_cast<uint16_t>((x * 3 + y * 240 + 1) | 1);
    set = new StripImageSet(picture, 1);
    screen.create(240, 320);
    // renderTarget is global: it is kept here and put back in TearDown before the screen it points
    // to is freed.
    saved = renderTarget;
    renderTarget = &screen;
  }
  void TearDown() override {
    renderTarget = saved;
    // The set was built on the picture, so it goes before the picture's pixels do.
    delete set;
    picture.freePixels();
    screen.freePixels();
  }
  // The caller owns the layer and must be rid of it before TearDown deletes the image set.
  BackgroundLayer* make(int16_t x, int16_t y, int16_t speed) {
    auto* layer = new BackgroundLayer(x, y, speed, 0, 0, 0);
    layer->setImageSet(set);
    return layer;
  }
  Surface picture, screen;
  ImageSet* set = nullptr;
  Surface* saved = nullptr;
};

TEST_F(Background, DrawsWrappedAtItsPosition) {
  std::unique_ptr<BackgroundLayer> owned(make(0, 0, 0));
  BackgroundLayer& layer = *owned;
  layer.alpha = 0;
  layer.draw();
  EXPECT_EQ(screen.pixel(0, 0), picture.pixel(0, 0));
  EXPECT_EQ(screen.pixel(239, 319), picture.pixel(239, 319));
  // Screen point (sx, sy) shows picture point (sx - x, sy - y), wrapped at 240 and 320: with x 100
  // and y 40 the corner shows (140, 280).
  layer.x = 100;
  layer.y = 40;
  layer.draw();
  EXPECT_EQ(screen.pixel(0, 0), picture.pixel(140, 280));
  EXPECT_EQ(screen.pixel(100, 40), picture.pixel(0, 0));
  EXPECT_EQ(screen.pixel(99, 39), picture.pixel(239, 319));
}

TEST_F(Background, WordsSetTheAlphaAndEnoughOfThemHideIt) {
  // Static, as is the program below, so the words outlive the layer that runs them.
  static int16_t words[31 * 2 + 2];
  words[0] = 20100;
  words[1] = 0;
  // Word 20101 adds its argument to the alpha. Thirty pairs here and one more after the loop give
  // 31 * 8 = 248.
  for (int i = 0; i < 30; ++i) {
    words[2 + 2 * i] = 20101;
    words[3 + 2 * i] = 8;
  }
  words[62] = 20101;
  words[63] = 8;
  static MotionScript program{words, 64};
  std::unique_ptr<BackgroundLayer> owned(make(0, 0, 0));
  BackgroundLayer& layer = *owned;
  layer.setScript(&program);
  // A single update runs all 64 words, since none of them ends the step.
  layer.update();
  EXPECT_EQ(layer.alpha, 248);
  // A known colour underneath shows that the layer left the screen alone.
  screen.fill(0x1234);
  layer.draw();
  EXPECT_EQ(screen.pixel(10, 10), 0x1234);
}

TEST_F(Background, ATintShowsThePictureHalfWayToTheColour) {
  // Filled before setTint, so that the tint is worked out from plain blue.
  picture.fill(0x0000 | 0x001F);  // blue
  BackgroundLayer* layer = make(0, 0, 0);
  layer->setTint(0xF800);
  ASSERT_NE(layer->tinted, nullptr);
  layer->alpha = 0;
  layer->draw();
  const uint16_t p = screen.pixel(5, 5);
  // Full red is 31 in its five bits, so half is about 15; the range leaves room for rounding.
  EXPECT_GE(p >> 11, 14);
  EXPECT_LE(p >> 11, 17);
  EXPECT_LE(p & 0x1F, 17);
  EXPECT_EQ(layer->collide(layer), false);
  delete layer;
}

TEST_F(Background, WrapsItsPositionAfterMoving) {
  // With speed 20, x starts 10 short of its right limit and y only 5 from 0, so a single step can
  // cross an edge. The checks ask only that the result is back in range.
  std::unique_ptr<BackgroundLayer> owned(make(230, 5, 20));
  BackgroundLayer& layer = *owned;
  layer.update();
  EXPECT_GE(layer.x, 0);
  EXPECT_LT(layer.x, 240);
  layer.direction = 270;
  layer.update();
  EXPECT_GE(layer.y, 0);
  EXPECT_LT(layer.y, 320);
}

}  // namespace

namespace {

TEST_F(Background, CloudProgramHoldsThenFadesOutAndIsRemoved) {
  registerStagePrograms();
  Sprite root(0, 0, 0, 0, 0, 0);
  BackgroundLayer* layer = make(0, 0, 0);
  layer->setScriptId(10);
  root.addChildFront(layer);
  // Compares addresses without following the pointer, so it can be asked even after the layer is
  // gone.
  auto stillThere = [&] { return root.firstChild == layer; };
  // The hold lasts 1031 updates; from the next one on, each adds 8 to the alpha.
  for (int i = 0; i < 1031; ++i) root.update();
  ASSERT_TRUE(stillThere());
  EXPECT_EQ(layer->alpha, 0) << "opaque while it holds";
  root.update();
  EXPECT_EQ(layer->alpha, 8);
  for (int i = 0; i < 29; ++i) root.update();
  // Stops the test before the next line reads a layer that may have been removed.
  ASSERT_TRUE(stillThere());
  EXPECT_EQ(layer->alpha, 240);
  root.update();  // the 31st step reaches 248, where nothing shows, and ends the layer
  // Only the root is examined, as the layer must not be touched once its program has ended it.
  EXPECT_EQ(root.firstChild, nullptr);
}

TEST(StagePrograms, LengthsOfTheProgramsWithAGivenLength) {
  registerTimelinePrograms();
  registerStagePrograms();
  struct Case {
    uint16_t id;
    std::size_t words;
  };
  // Exact word counts, so a word lost from or added to either program shows up here.
  for (const Case& c : {Case{5, 326}, Case{9, 8}}) {
    const MotionScript* p = getMotionScript(c.id);
    ASSERT_NE(p, nullptr) << c.id;
    EXPECT_EQ(p->length, c.words) << "program " << c.id;
  }
  for (uint16_t id = 1; id <= 8; ++id) {
    const MotionScript* p = getMotionScript(id);
    ASSERT_NE(p, nullptr) << id;
    // The final word has to be a halt, as nothing follows it for the timeline to run on into.
    EXPECT_EQ(p->words[p->length - 1], MotionOp::Halt) << "timeline " << id << " ends on its halt";
  }
}

}  // namespace
