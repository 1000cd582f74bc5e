// The transition scene and its 46 effects, run with two flat test screens that
// record when and where they are updated and drawn.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "engine/color.h"
#include "engine/effect_random.h"
#include "engine/math_tables.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"

namespace {

constexpr uint16_t Blue = 0x001F, Red = 0xF800;

// Fills whatever it draws into with one colour (or a gradient), and records
// each frame it was run in and whether that went to the screen.
class TestScreen : public Scene {
 public:
  explicit TestScreen(uint16_t c) : colour(c) {}
  void enter() override { ++enters; }
  void leave() override { ++leaves; }
  bool update() override {
    ++updates;
    return Scene::update();
  }
  void draw() override {
    ++draws;
    if (gradient) {
      for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
          renderTarget->pixels[y * 240 + x] = static_cast<uint16_t>((y & 31) | ((x & 63) << 5));
    } else {
      renderTarget->fill(colour);
    }
    drawnToScreen = renderTarget == screen;
  }
  uint16_t colour;
  bool gradient = false;
  int enters = 0, leaves = 0, updates = 0, draws = 0;
  bool drawnToScreen = false;
  static Surface* screen;
};
Surface* TestScreen::screen = nullptr;

// Channel by channel, x moved toward y by k/32, rounding down.
uint16_t moved(uint16_t x, uint16_t y, int k) {
  auto ch = [&](int shift, int mask) {
    int a = (x >> shift) & mask, b = (y >> shift) & mask;
    int d = (b - a) * k;
    return a + (d >= 0 ? d / 32 : -((-d + 31) / 32));
  };
  return static_cast<uint16_t>(ch(11, 31) << 11 | ch(5, 63) << 5 | ch(0, 31));
}

class TransitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables();
    saved = renderTarget;
    screen.create(240, 320);
    renderTarget = &screen;
    TestScreen::screen = &screen;
    currentScene = nullptr;
    transitionRunning = nullptr;
  }
  void TearDown() override {
    renderTarget = saved;
    currentScene = nullptr;
    transitionRunning = nullptr;
    screen.freePixels();
  }

  struct Frame {
    bool sourceRan, sourceToScreen, targetRan, targetToScreen;
    Scene* currentAfter;
  };

  // Runs a whole transition from source to target; `look` sees the screen
  // after each frame. Stops after 100 frames if the effect never ends.
  std::vector<Frame> run(int32_t type, const std::function<void(int c)>& look = {}) {
    currentScene = &source;
    TransitionScene* t = TransitionScene::start(&source, &target, type);
    enterScene(t);
    std::vector<Frame> frames;
    for (int c = 1; c <= 100 && currentScene == t; ++c) {
      int su = source.updates, sd = source.draws, tu = target.updates, td = target.draws;
      t->tick();
      EXPECT_EQ(source.updates - su, source.draws - sd);
      EXPECT_EQ(target.updates - tu, target.draws - td);
      frames.push_back({source.draws > sd, source.drawnToScreen, target.draws > td, target.drawnToScreen,
                        currentScene});
      if (look) look(c);
    }
    return frames;
  }

  void fresh() {
    for (TestScreen* s : {&source, &target}) {
      s->enters = s->leaves = s->updates = s->draws = 0;
      s->gradient = false;
    }
  }
  uint16_t px(int x, int y) const { return screen.pixels[y * 240 + x]; }

  Surface* saved = nullptr;
  Surface screen;
  TestScreen source{Blue}, target{Red};
};

enum Where { None, Screen, Off };

struct Schedule {
  int32_t first, last;  // types
  int lastFrame;
  // Where each scene runs on frame c.
  std::function<Where(int c)> source, target;
};

const std::vector<Schedule>& schedules() {
  auto always = [](Where w) { return [w](int) { return w; }; };
  static const std::vector<Schedule> s = {
      {0, 1, 20, always(Screen), always(Off)},
      {2, 5, 21, always(Screen), always(Off)},
      {6, 9, 27, always(Screen), always(Off)},
      {10, 13, 22, always(Screen), always(Off)},
      {14, 14, 15, always(Screen), always(Off)},
      {15, 15, 15, always(Off), always(Screen)},
      {16, 16, 15, always(Screen), always(Off)},
      {17, 17, 15, always(Off), always(Screen)},
      {18, 18, 20, always(Screen), always(Off)},
      {19, 19, 20, always(Off), always(Screen)},
      {20, 21, 40, [](int c) { return c <= 20 ? Screen : None; }, [](int c) { return c > 20 ? Screen : None; }},
      {22, 22, 25, always(Screen), always(Off)},
      {23, 23, 25, always(Off), always(Screen)},
      {24, 34, 20, always(Screen), always(Off)},
      {35, 35, 20, always(Screen), always(Off)},
      {36, 36, 20, always(Off), always(Screen)},
      {37, 37, 20, always(Off), always(Off)},
      {38, 38, 41, [](int c) { return c <= 20 ? Off : None; },
       [](int c) { return c > 20 && c <= 40 ? Off : None; }},
      {39, 40, 30, [](int c) { return c == 1 ? Screen : None; }, always(Off)},
      {41, 41, 15, always(Screen), always(Off)},
      {42, 42, 15, [](int c) { return c == 1 ? Screen : None; }, always(Off)},
      {43, 43, 20, always(Off), always(Screen)},
      {44, 45, 28, always(Off), always(Screen)},
  };
  return s;
}

TEST_F(TransitionTest, EveryTypeRunsItsScenesWhereItShouldAndEndsOnItsLastFrame) {
  std::set<int32_t> seen;
  for (const Schedule& s : schedules()) {
    for (int32_t type = s.first; type <= s.last; ++type) {
      SCOPED_TRACE(::testing::Message() << "type " << type);
      seen.insert(type);
      fresh();
      const uint16_t sourceTime = source.time;
      std::vector<Frame> frames = run(type);
      ASSERT_EQ(static_cast<int>(frames.size()), s.lastFrame);
      EXPECT_EQ(transitionLastFrame(type), s.lastFrame);
      int sourceRuns = 0;
      for (int c = 1; c <= s.lastFrame; ++c) {
        SCOPED_TRACE(::testing::Message() << "frame " << c);
        const Frame& f = frames[c - 1];
        const Where ws = s.source(c), wt = s.target(c);
        EXPECT_EQ(f.sourceRan, ws != None);
        if (ws != None) {
          EXPECT_EQ(f.sourceToScreen, ws == Screen);
        }
        EXPECT_EQ(f.targetRan, wt != None);
        if (wt != None) {
          EXPECT_EQ(f.targetToScreen, wt == Screen);
        }
        sourceRuns += f.sourceRan;
        EXPECT_EQ(f.currentAfter == &target, c == s.lastFrame);
      }
      // Each run advances the scene's own clock once.
      EXPECT_EQ(source.time - sourceTime, sourceRuns);
      // Handed over: the source left once, the target entered once and current.
      EXPECT_EQ(currentScene, &target);
      EXPECT_EQ(transitionRunning, nullptr);
      EXPECT_EQ(transitionSurface, nullptr);
      EXPECT_EQ(source.leaves, 1);
      EXPECT_EQ(target.enters, 1);
      EXPECT_EQ(target.leaves, 0);
      EXPECT_EQ(source.enters, 0);
    }
  }
  EXPECT_EQ(seen.size(), 46u);
}

TEST_F(TransitionTest, WhileRunningTheFlagIsSetAndTheOffScreenPictureStartsBlack) {
  currentScene = &source;
  TransitionScene* t = TransitionScene::start(&source, &target, 0);
  EXPECT_EQ(TransitionScene::instance(), t);
  EXPECT_EQ(TransitionScene::target(), &target);
  enterScene(t);
  EXPECT_EQ(transitionRunning, t);
  EXPECT_EQ(target.enters, 1);
  EXPECT_EQ(t->time, 0);
  ASSERT_NE(transitionSurface, nullptr);
  for (int i = 0; i < 240 * 320; ++i) ASSERT_EQ(transitionSurface->pixels[i], 0) << i;
  t->tick();
  EXPECT_EQ(t->time, 1);
  EXPECT_EQ(currentScene, t);
  while (currentScene == t) t->tick();
}

TEST_F(TransitionTest, RandomTypeIsOneOfTheFortySixAndVaries) {
  std::set<int32_t> types;
  for (int i = 0; i < 50; ++i) {
    TransitionScene::start(&source, &target, TransitionType::Random);
    ASSERT_GE(transitionType, 0);
    ASSERT_LE(transitionType, 45);
    types.insert(transitionType);
  }
  EXPECT_GT(types.size(), 1u);
}

struct Spot {
  int32_t type;
  int frame;
  int x, y;
  uint16_t expected;
  const char* what;
};

TEST_F(TransitionTest, SpotPixels) {
  const uint16_t white = 0xFFFF;
  const std::vector<Spot> spots = {
      // comb: the middle rows lead, even rows from the left, odd from the right
      {0, 1, 15, 160, Red, "comb even row inside"},
      {0, 1, 16, 160, Blue, "comb even row outside"},
      {0, 1, 224, 161, Red, "comb odd row inside"},
      {0, 1, 223, 161, Blue, "comb odd row outside"},
      {0, 1, 0, 0, Blue, "comb top row not yet"},
      // shutter: 8 rows a frame from each edge
      {1, 1, 100, 7, Red, "shutter top"},
      {1, 1, 100, 8, Blue, "shutter below top"},
      {1, 1, 100, 312, Red, "shutter bottom"},
      {1, 1, 100, 311, Blue, "shutter above bottom"},
      // cell wipes: bars in 16-pixel bands along the diagonal, cells from four edges
      {2, 1, 0, 0, Red, "diagonal p 0 <= 15 - d"},
      {2, 1, 2, 0, Blue, "diagonal p 2"},
      {2, 1, 15, 0, Red, "diagonal p 15 >= d"},
      {2, 1, 16, 0, Red, "next band p 0"},
      {2, 1, 17, 0, Blue, "next band p 1"},
      {6, 1, 0, 319, Red, "cell left edge"},
      {6, 1, 1, 319, Red, "cell right edge of previous"},
      {6, 1, 2, 319, Blue, "cell inside"},
      {6, 1, 0, 0, Blue, "far cell not yet"},
      // corners in: 8 x 48 pieces of the target at frame 1
      {14, 1, 0, 0, Red, "corner top-left"},
      {14, 1, 7, 47, Red, "corner top-left inner end"},
      {14, 1, 8, 0, Blue, "beside the corner"},
      {14, 1, 0, 48, Blue, "below the corner"},
      {14, 1, 232, 272, Red, "corner bottom-right"},
      {14, 1, 231, 319, Blue, "beside bottom-right"},
      {14, 15, 120, 160, Red, "corners in, all target"},
      // fades through black and white
      {20, 1, 5, 5, moved(0, Blue, 30), "black fade k 30"},
      {20, 20, 5, 5, moved(0, Blue, 1), "black fade k 1 is black"},
      {20, 21, 5, 5, moved(0, Red, 3), "target at k 3"},
      {20, 40, 5, 5, moved(0, Red, 31), "target at k 31"},
      {21, 1, 5, 5, moved(white, Blue, 30), "white fade k 30"},
      // iris: radius 8 at frame 1, the whole screen at 25; closing to nothing
      {22, 1, 112, 160, Red, "iris left rim"},
      {22, 1, 111, 160, Blue, "iris outside left"},
      {22, 1, 127, 160, Red, "iris right rim"},
      {22, 1, 128, 160, Blue, "iris outside right"},
      {22, 1, 120, 152, Red, "iris top rim"},
      {22, 1, 120, 151, Blue, "iris above"},
      {22, 25, 0, 0, Red, "iris open at the corner"},
      {22, 25, 239, 319, Red, "iris open at the far corner"},
      {23, 1, 0, 0, Red, "closing iris outside radius 192"},
      {23, 1, 0, 160, Blue, "closing iris inside"},
      {23, 25, 120, 160, Red, "closed iris"},
      // soft wipes
      {25, 1, 5, 0, moved(Blue, Red, 5), "falling wipe L 44"},
      {25, 1, 5, 11, moved(Blue, Red, 2), "falling wipe L 22"},
      {25, 1, 5, 22, Blue, "falling wipe L 0"},
      {24, 1, 5, 319, moved(Blue, Red, 5), "rising wipe L 42 at the bottom"},
      {24, 20, 5, 319, Red, "rising wipe L 878"},
      {24, 20, 5, 0, moved(Blue, Red, 30), "rising wipe L 240 at the top"},
      {34, 1, 5, 5, moved(Blue, Red, 3), "cross-fade L 27"},
      {34, 20, 5, 5, moved(Blue, Red, 31), "cross-fade 31/32 at the end"},
      // zooms: the target fades in as it settles
      {35, 1, 120, 160, moved(Red, Blue, 28), "zoom in level 228"},
      {35, 20, 120, 160, Red, "zoom in settled"},
      {36, 1, 120, 160, moved(Blue, Red, 3), "zoom out level 27"},
      {37, 20, 0, 0, Red, "zoom cross settled"},
      // squash and flash: white at frame 20, the target from white
      {38, 20, 50, 50, white, "all white"},
      {38, 40, 50, 50, blendColor(white, Red, 240), "target keeps 240"},
      // dissolves: the sweep from the top and the pinwheel
      {41, 1, 120, 0, Red, "sweep straight up"},
      {41, 1, 120, 319, Blue, "sweep not yet down"},
      {41, 15, 120, 319, Red, "sweep takes every pixel"},
      {42, 1, 200, 159, Red, "pinwheel blade at 0 degrees"},
      {42, 1, 119, 300, Blue, "pinwheel 90 & 15 = 10"},
      {42, 10, 119, 300, Red, "pinwheel at frame 10"},
      // flashing bands
      {44, 1, 5, 0, Blue, "top band waits"},
      {44, 1, 5, 300, moved(Blue, white, 6), "bottom band starts a = 0"},
      {44, 28, 5, 0, Red, "all target at the end"},
      {45, 1, 5, 0, moved(Blue, white, 9), "top band first a = 1"},
      {45, 1, 5, 40, moved(Blue, white, 6), "second band a = 0"},
      {45, 1, 5, 100, Blue, "fourth band waits"},
      {45, 9, 5, 0, moved(Red, white, 27), "a = 9 shows the target"},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(::testing::Message() << "type " << s.type << " frame " << s.frame << ": " << s.what);
    fresh();
    uint16_t got = 0;
    bool looked = false;
    run(s.type, [&](int c) {
      if (c == s.frame) {
        got = px(s.x, s.y);
        looked = true;
      }
    });
    ASSERT_TRUE(looked);
    EXPECT_EQ(got, s.expected) << std::hex << got << " vs " << s.expected;
  }
}

TEST_F(TransitionTest, LastFrameOfTheWipesLeavesNoSourcePixel) {
  // (The gradual wipes, fades and zooms hand over part of the way.)
  for (int32_t type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 22, 41, 42, 44, 45}) {
    SCOPED_TRACE(type);
    fresh();
    int bad = -1;
    run(type, [&](int c) {
      if (c != transitionLastFrame(type)) return;
      for (int i = 0; i < 240 * 320 && bad < 0; ++i)
        if (screen.pixels[i] != Red) bad = i;
    });
    EXPECT_EQ(bad, -1) << "at x " << bad % 240 << " y " << bad / 240;
  }
}

TEST_F(TransitionTest, MosaicBlocksHaveTheSizeOfTheirFrame) {
  const int sizes[20] = {2, 2, 4, 5, 8, 8, 16, 20, 20, 40, 20, 20, 16, 8, 8, 5, 4, 2, 2, 1};
  fresh();
  source.gradient = true;
  run(43, [&](int c) {
    SCOPED_TRACE(c);
    const int n = sizes[c - 1];
    // Uniform inside a block, changing across the block edges (the source
    // is a gradient both ways).
    for (int y = 0; y < 320; y += n)
      for (int x = 0; x < 240; x += n) {
        ASSERT_EQ(px(x, y), px(x + n - 1, y + n - 1));
        if ((c == 1 || c == 10) && x + n < 240) {
          ASSERT_NE(px(x + n - 1, y), px(x + n, y)) << x << "," << y;
        }
      }
  });
}

TEST_F(TransitionTest, RandomDissolvesDrawFromTheKeptSeed) {
  dissolveSeed = 0;
  fresh();
  std::vector<uint16_t> firstRow;
  run(39, [&](int c) {
    if (c == 1) firstRow.assign(screen.pixels, screen.pixels + 240);
  });
  uint32_t seed = 0;
  for (int j = 0; j < 240; ++j) {
    seed = seed * 214013u + 2531011u;
    ASSERT_EQ(firstRow[j], ((seed >> 16) & 31) <= 1 ? Red : Blue) << j;
  }
  // One step per pixel per frame, kept for the next transition.
  uint32_t expect = 0;
  for (int i = 0; i < 240 * 320 * 30; ++i) expect = expect * 214013u + 2531011u;
  EXPECT_EQ(dissolveSeed, expect);

  // Rows: one step per row, the whole row taken.
  fresh();
  const uint32_t start = dissolveSeed;
  std::vector<uint16_t> firstColumn, lastColumn;
  run(40, [&](int c) {
    if (c != 1) return;
    for (int i = 0; i < 320; ++i) {
      firstColumn.push_back(px(0, i));
      lastColumn.push_back(px(239, i));
    }
  });
  seed = start;
  for (int i = 0; i < 320; ++i) {
    seed = seed * 214013u + 2531011u;
    ASSERT_EQ(firstColumn[i], ((seed >> 16) & 31) <= 1 ? Red : Blue) << i;
    ASSERT_EQ(lastColumn[i], firstColumn[i]);
  }
}

}  // namespace
