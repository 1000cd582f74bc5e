// The transition scene and its 46 effects, run with two flat test screens that
// record when and where they are updated and drawn, and with two patterned ones
// against a model of every effect (at the end).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "engine/color.h"
#include "engine/effect_random.h"
#include "engine/math_tables.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"

namespace {

// With 5 red, 6 green and 5 blue bits, Blue is a full low field and Red a full high one, both with
// no green. A mix of the two has one channel falling and one rising, so either wrong rounding
// direction shows.
constexpr uint16_t Blue = 0x001F, Red = 0xF800;

// Fills whatever it draws into with one colour (or a gradient), and records
// each frame it was run in and whether that went to the screen.
class TestScreen : public Scene {
 public:
  explicit TestScreen(uint16_t c) : colour(c) {}
  void enter() override { ++enters; }
  void leave() override { ++leaves; }
  // Counts the call and then leaves the work to the base class, which moves the scene's clock;
  // without that call the tests on time would fail.
  bool update() override {
    ++updates;
    return Scene::update();
  }
  void draw() override {
    ++draws;
    if (gradient) {
      // Blue follows the row and repeats every 32, green follows the column and repeats every 64,
      // so direct neighbours differ both ways.
      for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
          renderTarget->pixels[y * 240 + x] = static_cast<uint16_t>((y & 31) | ((x & 63) << 5));
    } else {
      renderTarget->fill(colour);
    }
    // Compares pointers at the moment of drawing, because the effect may point renderTarget at
    // another surface again before the frame ends. The flag keeps its old value on frames where
    // the scene does not draw.
    drawnToScreen = renderTarget == screen;
  }
  uint16_t colour;
  bool gradient = false;
  int enters = 0, leaves = 0, updates = 0, draws = 0;
  bool drawnToScreen = false;
  // Shared by both test scenes and set by the fixture before any scene draws.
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
  // The old render target is saved before it is replaced, and the scene globals are cleared so
  // that no test starts with a transition left by another.
  void SetUp() override {
    initMathTables();
    saved = renderTarget;
    screen.create(240, 320);
    renderTarget = &screen;
    TestScreen::screen = &screen;
    currentScene = nullptr;
    transitionRunning = nullptr;
  }
  // The global render target is put back before the pixels are freed, so it does not point at
  // released memory.
  void TearDown() override {
    renderTarget = saved;
    currentScene = nullptr;
    transitionRunning = nullptr;
    screen.freePixels();
  }

  // The two ToScreen values mean something only when the matching Ran value is true; otherwise
  // they are left from an earlier draw.
  struct Frame {
    bool sourceRan, sourceToScreen, targetRan, targetToScreen;
    Scene* currentAfter;
  };

  // Runs a whole transition from source to target; `look` sees the screen
  // after each frame. Stops after 100 frames if the effect never ends.
  std::vector<Frame> run(int32_t type, const std::function<void(int c)>& look = {}) {
    // The source has to be current before the transition is entered, since it is the scene being
    // left. The loop ends when the transition is no longer current, and the frame that hands over
    // is still recorded, so the number of frames equals the number of the last frame.
    currentScene = &source;
    TransitionScene* t = TransitionScene::start(&source, &target, type);
    enterScene(t);
    std::vector<Frame> frames;
    for (int c = 1; c <= 100 && currentScene == t; ++c) {
      // The counters run on over the whole transition, so each frame takes the difference across
      // one tick. Updates and draws must rise together: a scene drawn without an update, or the
      // reverse, fails here.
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

  // Resets the counters and the pattern but not the scene's time, so a test that looks at the
  // clock must compare with a value read before the run.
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

// Off means that the scene draws into a surface other than the screen, None that it does not run
// in that frame.
enum Where { None, Screen, Off };

// One row covers the types from first to last, both included, that share a length and the same
// scene placement.
struct Schedule {
  int32_t first, last;  // types
  int lastFrame;
  // Where each scene runs on frame c.
  std::function<Where(int c)> source, target;
};

const std::vector<Schedule>& schedules() {
  // The inner lambda holds its own copy of w, so it stays valid in the static table after this
  // function has returned.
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
      // This has to stop the test when it fails, because the loop below indexes frames by frame
      // number up to lastFrame.
      ASSERT_EQ(static_cast<int>(frames.size()), s.lastFrame);
      EXPECT_EQ(transitionLastFrame(type), s.lastFrame);
      int sourceRuns = 0;
      for (int c = 1; c <= s.lastFrame; ++c) {
        SCOPED_TRACE(::testing::Message() << "frame " << c);
        const Frame& f = frames[c - 1];
        const Where ws = s.source(c), wt = s.target(c);
        EXPECT_EQ(f.sourceRan, ws != None);
        // Where the scene drew is compared only if it should have run, since the recorded flag is
        // stale otherwise.
        if (ws != None) {
          EXPECT_EQ(f.sourceToScreen, ws == Screen);
        }
        EXPECT_EQ(f.targetRan, wt != None);
        if (wt != None) {
          EXPECT_EQ(f.targetToScreen, wt == Screen);
        }
        sourceRuns += f.sourceRan;
        // The target must become current on the last frame and on no earlier one.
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
  // A set is compared, not a sum of lengths, so a type listed twice cannot hide one that is left
  // out.
  EXPECT_EQ(seen.size(), 46u);
}

TEST_F(TransitionTest, WhileRunningTheFlagIsSetAndTheOffScreenPictureStartsBlack) {
  currentScene = &source;
  TransitionScene* t = TransitionScene::start(&source, &target, 0);
  EXPECT_EQ(TransitionScene::instance(), t);
  EXPECT_EQ(TransitionScene::target(), &target);
  enterScene(t);
  EXPECT_EQ(transitionRunning, t);
  // The target is entered as soon as the transition is, before its first frame, because the
  // effects already draw it while the source is still shown.
  EXPECT_EQ(target.enters, 1);
  EXPECT_EQ(t->time, 0);
  ASSERT_NE(transitionSurface, nullptr);
  for (int i = 0; i < 240 * 320; ++i) ASSERT_EQ(transitionSurface->pixels[i], 0) << i;
  t->tick();
  EXPECT_EQ(t->time, 1);
  // Type 0 lasts 20 frames, so one tick must not hand over. The loop after this lets the
  // transition finish by itself, so it does not end the test halfway.
  EXPECT_EQ(currentScene, t);
  while (currentScene == t) t->tick();
}

TEST_F(TransitionTest, RandomTypeIsOneOfTheFortySixAndVaries) {
  std::set<int32_t> types;
  for (int i = 0; i < 50; ++i) {
    // The type is picked inside start, so it can be read at once and no frame has to run.
    TransitionScene::start(&source, &target, TransitionType::Random);
    ASSERT_GE(transitionType, 0);
    ASSERT_LE(transitionType, 45);
    types.insert(transitionType);
  }
  EXPECT_GT(types.size(), 1u);
}

// Drawn from the game's own generator, from seeds as the start-up's clock may
// give them, a random transition comes up as every effect of the list above
// and as nothing else.
TEST_F(TransitionTest, RandomTypeReachesEveryListedEffectAndNoOther) {
  std::set<int32_t> listed;
  for (const Schedule& s : schedules())
    for (int32_t type = s.first; type <= s.last; ++type) listed.insert(type);
  ASSERT_EQ(listed.size(), 46u);
  // The generator and the transition's globals are shared by the whole program; they are saved
  // here and put back at the end so that this test does not change what later ones see.
  const uint32_t savedState = effectRandom.state();
  Scene* const savedSource = transitionSource;
  Scene* const savedTarget = transitionTarget;
  const int32_t savedType = transitionType;
  for (uint32_t seed : {0u, 1u, 0x0001E240u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    effectRandom.seed(seed);
    // Filled anew for each seed, so every seed has to reach all the effects on its own and not
    // just together with the others.
    std::set<int32_t> missing = listed;
    std::set<int32_t> others;
    // With an even pick each of the 46 types is expected about 43 times in 2000 draws, so a type
    // that never comes up points to the range and not to chance.
    for (int i = 0; i < 2000; ++i) {
      TransitionScene::start(&source, &target, TransitionType::Random);
      if (!listed.count(transitionType)) others.insert(transitionType);
      missing.erase(transitionType);
    }
    EXPECT_EQ(missing, std::set<int32_t>{}) << "never picked";
    EXPECT_EQ(others, std::set<int32_t>{}) << "picked, not in the list";
  }
  // The saved state is given back through seed, which continues the generator from where it stood.
  effectRandom.seed(savedState);
  transitionSource = savedSource;
  transitionTarget = savedTarget;
  transitionType = savedType;
}

// One pixel of one frame: the whole transition is run with Blue going to Red, and the pixel is
// read after the tick of that frame.
struct Spot {
  int32_t type;
  int frame;
  int x, y;
  uint16_t expected;
  const char* what;
};

TEST_F(TransitionTest, SpotPixels) {
  const uint16_t white = 0xFFFF;
  // The expected colours follow from the effect formulas. In the comb at frame 1 the row pair at
  // 160 has width 16, so x 0 to 15 is Red on the even row and 224 to 239 on the odd one. In the
  // falling wipe the level at row 0 is 2 * 22 = 44, and 44 / 8 gives 5 parts of 32.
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
    // Without this check a frame that is never reached would leave got at 0, which a spot
    // expecting black would accept.
    ASSERT_TRUE(looked);
    EXPECT_EQ(got, s.expected) << std::hex << got << " vs " << s.expected;
  }
}

TEST_F(TransitionTest, LastFrameOfTheWipesLeavesNoSourcePixel) {
  // (The gradual wipes, fades and zooms hand over part of the way.)
  for (int32_t type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 22, 41, 42, 44, 45}) {
    SCOPED_TRACE(type);
    fresh();
    // Holds the index of the first wrong pixel, or -1 for none; the scan stops there so that only
    // one failure is reported for each type.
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
  // Every size divides both 240 and 320, so the blocks tile the screen with none cut off. The last
  // size, 1, leaves the picture without blocks.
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
        // The edge test is kept to frames 1 and 10 because the source's share shrinks with time.
        // By frame 19 only 4 parts of 32 of it remain, and a step of 2 in green between
        // neighbouring blocks can round away to nothing. The bound on x keeps the right-hand
        // neighbour on the screen.
        if ((c == 1 || c == 10) && x + n < 240) {
          ASSERT_NE(px(x + n - 1, y), px(x + n, y)) << x << "," << y;
        }
      }
  });
}

TEST_F(TransitionTest, RandomDissolvesDrawFromTheKeptSeed) {
  // A known start value lets the test repeat the effect's draws from the first pixel on.
  dissolveSeed = 0;
  fresh();
  std::vector<uint16_t> firstRow;
  run(39, [&](int c) {
    if (c == 1) firstRow.assign(screen.pixels, screen.pixels + 240);
  });
  uint32_t seed = 0;
  for (int j = 0; j < 240; ++j) {
    // The unsigned product wraps modulo 2 to the 32, which is part of the sequence. Five bits from
    // bit 16 up give a draw of 0 to 31, and frame 1 takes the pixel on 0 or 1, about one in
    // sixteen.
    seed = seed * 214013u + 2531011u;
    ASSERT_EQ(firstRow[j], ((seed >> 16) & 31) <= 1 ? Red : Blue) << j;
  }
  // One step per pixel per frame, kept for the next transition.
  uint32_t expect = 0;
  // The count is 2,304,000 steps. It holds only if pixels that already show the target draw a
  // number as well, in every one of the 30 frames.
  for (int i = 0; i < 240 * 320 * 30; ++i) expect = expect * 214013u + 2531011u;
  EXPECT_EQ(dissolveSeed, expect);

  // Rows: one step per row, the whole row taken.
  fresh();
  // The seed is not set back here: the second transition must go on from where the first one
  // stopped.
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
    // Equal first and last columns show that one draw decides the row from end to end.
    ASSERT_EQ(lastColumn[i], firstColumn[i]);
  }
}

// ---------------------------------------------------------------------------
// Every pixel of every frame of the 46 effects against a model of them kept
// here, apart from the effect routines. The two screens draw patterns that
// differ in every pixel and change on every run of the scene, so a pixel
// taken from the wrong place, the wrong picture or the wrong frame shows.

uint16_t patternPixel(int id, int x, int y, uint32_t time) {
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^
               static_cast<uint32_t>(id + 1) * 0xC2B2AE3Du ^ time * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 13;
  return static_cast<uint16_t>(h >> 8);
}

// Leaves update to the base class, which moves time before draw reads it; the first picture of a
// run therefore belongs to the start time plus one.
class PatternScreen : public Scene {
 public:
  explicit PatternScreen(int i) : id(i) {}
  void enter() override {}
  void leave() override {}
  void draw() override {
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) renderTarget->pixels[y * 240 + x] = patternPixel(id, x, y, time);
  }
  int id;
};

using Picture = std::vector<uint16_t>;

// The colour arithmetic the effects are described with.
uint32_t spread(uint16_t p) { return (p | static_cast<uint32_t>(p) << 16) & 0x07E0F81Fu; }
// The mask drops the fractions that the shift left in the gaps; green is then brought down next to
// red and blue.
uint16_t fold(uint32_t v) {
  v &= 0x07E0F81Fu;
  return static_cast<uint16_t>((v | v >> 16) & 0xFFFF);
}
// x moved toward y by k/32.
uint16_t toward(uint16_t x, uint16_t y, uint32_t k) { return fold(spread(x) + (((spread(y) - spread(x)) * k) >> 5)); }
// a moved toward b by alpha/256, red and blue packed together, green apart.
uint16_t blendModel(uint16_t a, uint16_t b, unsigned alpha) {
  const int32_t rb = (a & 0xF81F) + ((((b & 0xF81F) - (a & 0xF81F)) * static_cast<int32_t>((alpha & 0xFF) >> 3)) >> 5);
  const int32_t g = (a & 0x07E0) + ((((b & 0x07E0) - (a & 0x07E0)) * static_cast<int32_t>((alpha & 0xFF) >> 2)) >> 6);
  return static_cast<uint16_t>(((g & 0x07E0) | (rb & ~0x07E0)) & 0xFFFF);
}

struct ModelRect {
  int l, t, r, b;
};

// The whole screen drawn from the rectangle `from` of `src`, nearest pixel,
// mode 7 (level < 0) or mode 8 at the given level.
void scaledOverScreen(Picture& dst, const Picture& src, ModelRect from, int level) {
  const int sw = from.r - from.l, sh = from.b - from.t;
  for (int j = 0; j < 320; ++j) {
    const int sy = from.t + (j + 1) * (sh - 1) / 320;
    for (int i = 0; i < 240; ++i) {
      const int sx = from.l + (i + 1) * (sw - 1) / 240;
      const uint16_t s = src[sy * 240 + sx];
      uint16_t& d = dst[j * 240 + i];
      if (level < 0)
        d = s;
      else if (level == 128)
        d = static_cast<uint16_t>((s & d & 0x0821) + (((s & 0xF7DE) + (d & 0xF7DE)) >> 1));
      else
        d = toward(s, d, static_cast<uint32_t>((level & 0xFF) >> 3));
    }
  }
}

// Keeps what the transition keeps between frames: the visible picture, the off-screen one, both
// clocks and the dissolve seed. The dissolves depend on the screen surviving from one frame to the
// next.
struct Model {
  Picture screen, off;
  uint32_t sourceTime, targetTime, seed;
  int type;

  // The clock moves before the drawing, in the order of a real scene's update and draw. Drawing
  // first would leave the model one picture behind.
  void runSource(Picture& into) {
    ++sourceTime;
    draw(0, sourceTime, into);
  }
  void runTarget(Picture& into) {
    ++targetTime;
    draw(1, targetTime, into);
  }
  // Time is cut to 16 bits, the width the tests use for a scene's clock, while the model counts in
  // 32.
  static void draw(int id, uint32_t time, Picture& into) {
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) into[y * 240 + x] = patternPixel(id, x, y, time & 0xFFFF);
  }
  // Copies to the same position, so taking a pixel twice in a frame does no harm; the overlapping
  // spans of the iris rely on this.
  void take(int x, int y) { screen[y * 240 + x] = off[y * 240 + x]; }
  uint32_t nextDraw() {
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) & 31;
  }

  void frame(int c);
};

// Must be called once for each frame with c counting up from 1, since it moves the clocks and the
// seed and builds on the last picture. Each branch tests only its upper limit and depends on the
// ones before it for the lower.
void Model::frame(int c) {
  const int t = type;
  if (t == 0) {
    runSource(screen);
    runTarget(off);
    for (int k = 0; k < 160; ++k) {
      // k counts pairs of rows, and the width falls by one pixel for each pair away from the
      // middle. At frame 1 pair 80 gets 16 and pair 0 gets none; at frame 20 pair 0 gets 320 - 80
      // = 240, so the slowest row is complete.
      const int w = std::clamp(16 * c - std::abs(k - 80), 0, 240);
      for (int x = 0; x < w; ++x) {
        take(x, 2 * k);
        take(239 - x, 2 * k + 1);
      }
    }
  } else if (t == 1) {
    runSource(screen);
    runTarget(off);
    for (int y = 0; y < 8 * c && y < 320; ++y)
      for (int x = 0; x < 240; ++x) {
        take(x, y);
        take(x, 319 - y);
      }
  } else if (t <= 13) {
    runSource(screen);
    runTarget(off);
    for (int i = 0; i < 320; ++i)
      for (int j = 0; j < 240; ++j) {
        // The mirrored directions run from 320 or 240 down to 1 and not from 319 or 239 down to 0.
        // This shifts their bands by one pixel against the others: in type 6 the bottom row has a
        // = 1.
        const int a = (t == 2 || t == 3 || t == 8 || t == 9) ? i : 320 - i;
        const int b = (t == 2 || t == 4 || t == 10 || t == 12) ? j : 240 - j;
        int p, d;
        if (t <= 5) {
          p = (a + b) & 15;
          d = ((a + b) >> 4) - 2 * c + 16;
        } else if (t <= 9) {
          p = a & 15;
          d = (a >> 4) - c + 16;
        } else {
          p = b & 15;
          d = (b >> 4) - c + 16;
        }
        // p is the place in a 16-pixel band and d falls as the wipe advances. With d at 16 or more
        // nothing is taken, at 15 only p 0 and p 15, and at 8 or less the whole band, so a bar
        // grows from both edges inward. The cells test both directions with the same d and close
        // from four sides.
        bool in;
        if (t == 6 || t == 8 || t == 10 || t == 11)
          in = (a & 15) >= d || (a & 15) <= 15 - d || (b & 15) >= d || (b & 15) <= 15 - d;
        else
          in = p >= d || p <= 15 - d;
        if (in) take(j, i);
      }
  } else if (t <= 19) {
    // Either pieces of the target come in over the source, or pieces of the source stay on top of
    // the target and shrink; the scene that supplies the pieces is the one drawn off screen.
    if (t == 14 || t == 16 || t == 18) {
      runTarget(off);
      runSource(screen);
    } else {
      runSource(off);
      runTarget(screen);
    }
    // B is the width and A the height of each of four pieces that meet at the centre (120, 160).
    // Type 14 starts at 8 by 48 and reaches 120 by 160 at frame 15. Type 15 ends with width 0,
    // which copies nothing and leaves the target alone.
    const int B = t == 14 || t == 16 ? 8 * c : t == 15 || t == 17 ? 8 * (15 - c) : 120;
    const int A = t == 14 ? 8 * c + 40 : t == 15 ? 8 * (20 - c) : t <= 17 ? 160 : t == 18 ? 8 * c : 8 * (20 - c);
    auto copy = [&](ModelRect from, int x, int y) {
      for (int v = from.t; v < from.b; ++v)
        for (int u = from.l; u < from.r; ++u) {
          const int dx = x + u - from.l, dy = y + v - from.t;
          if (dx >= 0 && dx < 240 && dy >= 0 && dy < 320) screen[dy * 240 + dx] = off[v * 240 + u];
        }
    };
    // Each piece is cut from beside the centre of the off-screen picture and placed in its own
    // screen corner, so the picture seems to slide together or apart instead of being uncovered in
    // place.
    copy({120 - B, 160 - A, 120, 160}, 0, 0);
    copy({120, 160 - A, 120 + B, 160}, 240 - B, 0);
    copy({120 - B, 160, 120, 160 + A}, 0, 320 - A);
    copy({120, 160, 120 + B, 160 + A}, 240 - B, 320 - A);
  } else if (t <= 21) {
    if (c <= 20)
      runSource(screen);
    else
      runTarget(screen);
    // k is the share of the picture kept, out of 32. It goes from (19 * 12 + 15) / 8 = 30 at frame
    // 1 down to 1 at frame 20, where the scenes change over, and up to 31 at frame 40. A little of
    // the fade colour therefore remains on the last frame.
    const uint32_t k = static_cast<uint32_t>((std::abs(20 - c) * 12 + 15) >> 3);
    const uint16_t colour = t == 20 ? 0x0000 : 0xFFFF;
    for (uint16_t& p : screen) p = toward(colour, p, k);
  } else if (t <= 23) {
    int r;
    if (t == 22) {
      runTarget(off);
      runSource(screen);
      // At frame 25 the radius is 200, the distance from the centre to a corner (120 across, 160
      // down), so the circle covers the screen.
      r = 8 * c;
    } else {
      runTarget(screen);
      runSource(off);
      r = 8 * (25 - c);
    }
    // Rows off the screen are skipped, and the right end mirrors the left one about the middle
    // between columns 119 and 120. A left end of 120 gives an empty span.
    auto span = [&](int left, int row) {
      if (row < 0 || row > 319) return;
      left = std::max(left, 0);
      for (int x = left; x <= 239 - left; ++x) take(x, row);
    };
    // Walks one eighth of the circle with whole numbers and fills rows by symmetry. With r = 8 the
    // first step fills row 160 from 112 to 127. e tells whether the edge has drifted outward, in
    // which case y drops by one.
    int x = 0, y = r, e = 3 - 2 * r;
    while (x < y) {
      span(120 - x, 160 + y);
      span(120 - x, 160 - y);
      span(120 - y, 160 + x);
      span(120 - y, 160 - x);
      if (e < 0) {
        e += 4 * x + 6;
      } else {
        // e has to be updated with the old x and y; changing y first would bend the circle.
        e += 4 * (x - y) + 10;
        y -= 1;
      }
      x += 1;
    }
    // Fills the diagonal rows when the walk ends exactly on them. For radius 0, the last frame of
    // the closing iris, the loop does not run and this span is empty, so only the target is seen.
    if (x == y) {
      span(120 - x, 160 + y);
      span(120 - x, 160 - y);
    }
  } else if (t <= 34) {
    runSource(screen);
    runTarget(off);
    const int F = 30 * c;
    for (int r = 0; r < 320; ++r)
      for (int x = 0; x < 240; ++x) {
        // Distances from the middle of a 16-pixel cell, from -8 to 7, used by the cell effects 30
        // to 33.
        const int g = (r & 15) - 8, h = (x & 15) - 8;
        // A level of 0 or less keeps the source, 256 or more shows the target, and between them
        // level / 8 is the share out of 32. In type 30 at frame 1 the middle of a cell has level
        // 30, so 3 parts of 32, while its corner is far below 0; at frame 20 the corner has 600 -
        // 256 = 344 and is complete.
        const int L = t == 24   ? 2 * (r + 22 * c - 320)
                      : t == 25 ? 2 * (22 * c - r)
                      : t == 26 ? 2 * (F - x - r)
                      : t == 27 ? 2 * (F + x - r - 239)
                      : t == 28 ? 2 * (F + r - x - 239)
                      : t == 29 ? 2 * (r + x + F - 478)
                      : t == 30 ? F - 2 * h * h - 2 * g * g
                      : t == 31 ? F - 4 * h * g
                      : t == 32 ? F - 4 * g * g
                      : t == 33 ? F - 4 * h * h
                                : 12 * c + 15;
        uint16_t& p = screen[r * 240 + x];
        if (L >= 256)
          p = off[r * 240 + x];
        else if (L > 0)
          p = toward(p, off[r * 240 + x], static_cast<uint32_t>(L >> 3));
      }
  } else if (t <= 37) {
    // Grows with the square of the frame, from 0 to 100, so the zoom starts slowly. The inner
    // rectangle of 40 by 120 widens to the full screen, and the outer one shrinks from the full
    // screen to that same inner rectangle.
    const int m = (c * c) >> 2;
    if (t == 35) {
      runSource(screen);
      runTarget(off);
      scaledOverScreen(screen, off, {100 - m, 100 - m, 140 + m, 220 + m}, 240 - 12 * c);
    } else if (t == 36) {
      runSource(off);
      runTarget(screen);
      scaledOverScreen(screen, off, {m, m, 240 - m, 320 - m}, 12 * c + 15);
    } else {
      // The off-screen picture serves both scenes in turn, so the source must be scaled onto the
      // screen before the target is drawn over it. The second scaling then blends with the
      // enlarged source already there.
      runSource(off);
      scaledOverScreen(screen, off, {m, m, 240 - m, 320 - m}, -1);
      runTarget(off);
      scaledOverScreen(screen, off, {100 - m, 100 - m, 140 + m, 220 + m}, 240 - 12 * c);
    }
  } else if (t == 38) {
    if (c <= 20) {
      const int k = (c * c) >> 3;
      runSource(off);
      scaledOverScreen(screen, off, {k, k, 239 - k, 319 - k}, -1);
      // The picture's share reaches 0 at frame 20, which makes the whole screen white and hides
      // the change of scene.
      for (uint16_t& p : screen) p = blendModel(0xFFFF, p, static_cast<unsigned>(240 - 12 * c));
    } else if (c <= 40) {
      const int d = c - 20, m = (d * d) >> 2;
      runTarget(off);
      scaledOverScreen(screen, off, {100 - m, 100 - m, 140 + m, 220 + m}, -1);
      for (uint16_t& p : screen) p = blendModel(0xFFFF, p, static_cast<unsigned>(12 * d));
    }
  } else if (t <= 42) {
    // Types 39, 40 and 42 draw the source once and then only add target pixels to what is there;
    // drawing it again would wipe out those taken earlier. Type 41 can redraw each frame because
    // its region only grows.
    if (c == 1 || t == 41) runSource(screen);
    runTarget(off);
    for (int i = 0; i < 320; ++i) {
      // A draw is made for type 40 only and before the row's pixels; an extra one for another type
      // would make the final seeds differ.
      const uint32_t rowDraw = t == 40 ? nextDraw() : 0;
      for (int j = 0; j < 240; ++j) {
        // The sweep widens by 12 degrees on each side of straight up and covers all 360 at frame
        // 15. The pinwheel repeats every 16 degrees and adds one degree to each blade per frame;
        // angle 90 has remainder 10, so it turns at frame 10. The two calls pass the axes in
        // opposite order.
        bool in;
        if (t == 39)
          in = static_cast<int>(nextDraw()) <= c;
        else if (t == 40)
          in = static_cast<int>(rowDraw) <= c;
        else if (t == 41)
          in = std::abs(180 - angleOf(static_cast<int16_t>(i - 159), static_cast<int16_t>(j - 119))) <= 12 * c;
        else
          in = (angleOf(static_cast<int16_t>(j - 119), static_cast<int16_t>(i - 159)) & 15) <= c;
        if (in) take(j, i);
      }
    }
  } else if (t == 43) {
    static const int sizes[20] = {2, 2, 4, 5, 8, 8, 16, 20, 20, 40, 20, 20, 16, 8, 8, 5, 4, 2, 2, 1};
    runSource(off);
    runTarget(screen);
    const int s = sizes[c - 1];
    // Each channel is summed and divided by itself, rounding down, since averaging packed pixels
    // would carry from one channel into the next.
    auto average = [&](const Picture& p, int x0, int y0) {
      int r = 0, g = 0, b = 0;
      for (int y = y0; y < y0 + s; ++y)
        for (int x = x0; x < x0 + s; ++x) {
          const uint16_t v = p[y * 240 + x];
          r += v >> 11;
          g += (v >> 5) & 63;
          b += v & 31;
        }
      const int n = s * s;
      return static_cast<uint16_t>((r / n) << 11 | (g / n) << 5 | (b / n));
    };
    // The screen is both read and overwritten, which works because blocks do not overlap and a
    // block's colour is fixed before its first pixel is written. The target's share goes from 1 to
    // 30 parts of 32, so the last frame still holds some source.
    for (int y0 = 0; y0 < 320; y0 += s)
      for (int x0 = 0; x0 < 240; x0 += s) {
        const uint16_t colour =
            toward(average(off, x0, y0), average(screen, x0, y0), static_cast<uint32_t>((12 * c) >> 3));
        for (int y = y0; y < y0 + s; ++y)
          for (int x = x0; x < x0 + s; ++x) screen[y * 240 + x] = colour;
      }
  } else {
    runSource(off);
    runTarget(screen);
    for (int n = 0; n < 10; ++n) {
      // The frame on which this band begins to flash: 1 to 10 from the bottom up for type 44, 0 to
      // 9 from the top down for type 45.
      const int b = t == 44 ? 10 - n : n;
      for (int y = 32 * n; y < 32 * n + 32; ++y)
        for (int x = 0; x < 240; ++x) {
          uint16_t& p = screen[y * 240 + x];
          const uint16_t src = off[y * 240 + x];
          if (c < b) {
            p = src;
          } else if (c <= b + 16) {
            const int a = c - b;
            // The share of white rises from 48 / 8 = 6 parts of 32 at a = 0 to 30 at a = 8 and
            // falls back to 6 at a = 16. The source is swapped for the target just after the peak,
            // where it shows least. Later frames leave the target as drawn.
            const int L = 240 - 24 * std::abs(a - 8);
            p = toward(a <= 8 ? src : p, 0xFFFF, static_cast<uint32_t>(L >> 3));
          }
        }
    }
  }
}

// The name only makes failure messages readable; type selects the effect and last is the frame
// that must hand over.
struct Effect {
  int32_t type;
  int last;
  const char* name;
};

const Effect effects[46] = {
    {0, 20, "comb wipe"},
    {1, 20, "shutter"},
    {2, 21, "diagonal bars from the top-left"},
    {3, 21, "diagonal bars from the top-right"},
    {4, 21, "diagonal bars from the bottom-left"},
    {5, 21, "diagonal bars from the bottom-right"},
    {6, 27, "cells by rows from the bottom"},
    {7, 27, "bars by rows from the bottom"},
    {8, 27, "cells by rows from the top"},
    {9, 27, "bars by rows from the top"},
    {10, 22, "cells by columns from the left"},
    {11, 22, "cells by columns from the right"},
    {12, 22, "bars by columns from the left"},
    {13, 22, "bars by columns from the right"},
    {14, 15, "corners in"},
    {15, 15, "corners out"},
    {16, 15, "side doors close"},
    {17, 15, "side doors open"},
    {18, 20, "top and bottom close"},
    {19, 20, "top and bottom open"},
    {20, 40, "fade through black"},
    {21, 40, "fade through white"},
    {22, 25, "iris opens"},
    {23, 25, "iris closes"},
    {24, 20, "soft wipe rising from the bottom"},
    {25, 20, "soft wipe falling from the top"},
    {26, 20, "soft wipe from the top-left"},
    {27, 20, "soft wipe from the top-right"},
    {28, 20, "soft wipe from the bottom-left"},
    {29, 20, "soft wipe from the bottom-right"},
    {30, 20, "growing dots"},
    {31, 20, "cell quarters"},
    {32, 20, "horizontal bars in cells"},
    {33, 20, "vertical bars in cells"},
    {34, 20, "cross-fade"},
    {35, 20, "zoom in"},
    {36, 20, "zoom out"},
    {37, 20, "zoom cross"},
    {38, 41, "squash and flash"},
    {39, 30, "random pixels"},
    {40, 30, "random rows"},
    {41, 15, "sweep from the top"},
    {42, 15, "pinwheel"},
    {43, 20, "mosaic"},
    {44, 28, "bands, bottom first"},
    {45, 28, "bands, top first"},
};

// Also saves the dissolve seed, because its test sets a new one for each effect.
class TransitionModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables();
    saved = renderTarget;
    savedSeed = dissolveSeed;
    screen.create(240, 320);
    renderTarget = &screen;
    currentScene = nullptr;
    transitionRunning = nullptr;
  }
  void TearDown() override {
    renderTarget = saved;
    dissolveSeed = savedSeed;
    currentScene = nullptr;
    transitionRunning = nullptr;
    screen.freePixels();
  }
  Surface* saved = nullptr;
  uint32_t savedSeed = 0;
  Surface screen;
};

TEST_F(TransitionModelTest, EveryPixelOfEveryFrameOfEveryEffect) {
  std::set<int32_t> seen;
  for (const Effect& e : effects) {
    seen.insert(e.type);
    PatternScreen source(0), target(1);
    // Scene times away from 0, so that the patterns are not those of a fresh scene.
    source.time = 500;
    target.time = 7000;
    // Another start value for each effect, so the random ones do not run through the same
    // sequence.
    dissolveSeed = 0x1234567u + static_cast<uint32_t>(e.type);
    // What the screen held before: a third picture.
    for (int i = 0; i < 240 * 320; ++i) screen.pixels[i] = patternPixel(2, i % 240, i / 240, 0);

    // Copies the screen, clocks and seed before the transition starts, so both sides begin from
    // the same state. The off-screen picture starts black, as the transition's own does.
    Model model{Picture(screen.pixels, screen.pixels + 240 * 320), Picture(240 * 320, 0), source.time, target.time,
                dissolveSeed, e.type};
    currentScene = &source;
    TransitionScene* t = TransitionScene::start(&source, &target, e.type);
    enterScene(t);
    int c = 0;
    bool same = true;
    // Model and transition take the same frame number in step. The cap of 100 stops an effect that
    // never hands over.
    while (currentScene == t && c < 100 && same) {
      ++c;
      t->tick();
      model.frame(c);
      for (int i = 0; i < 240 * 320; ++i)
        if (screen.pixels[i] != model.screen[i]) {
          int differing = 0;
          // Pixels before i were equal, so counting from i gives the total for the frame.
          for (int k = i; k < 240 * 320; ++k) differing += screen.pixels[k] != model.screen[k];
          ADD_FAILURE() << "type " << e.type << " (" << e.name << "), frame " << c << ": first differing pixel (x "
                        << i % 240 << ", y " << i / 240 << "): expected 0x" << std::hex << model.screen[i]
                        << ", got 0x" << screen.pixels[i] << std::dec << " (" << differing
                        << " pixels differ in all)";
          same = false;
          break;
        }
    }
    // After a mismatch the transition is still run to its end, because its two scenes are local to
    // this pass of the loop and must not be in use once they are gone. The checks below are
    // skipped, as the model stopped early.
    if (!same) {
      while (currentScene == t) t->tick();
      continue;
    }
    EXPECT_EQ(c, e.last) << "type " << e.type << " (" << e.name << ") hands over on frame " << c;
    EXPECT_EQ(currentScene, &target) << "type " << e.type;
    // Equal clocks show that each scene ran as often as the model says, even in frames where its
    // picture was covered.
    EXPECT_EQ(source.time, model.sourceTime) << "type " << e.type << ": runs of the source";
    EXPECT_EQ(target.time, model.targetTime) << "type " << e.type << ": runs of the target";
    EXPECT_EQ(dissolveSeed, model.seed) << "type " << e.type << ": draws of the dissolve";
  }
  EXPECT_EQ(seen.size(), 46u);
}

}  // namespace
