// Screen tint, the animated backgrounds and the effect sprites.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/color.h"
#include "engine/effect_random.h"
#include "engine/image_set.h"
#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/sprites/backgrounds.h"
#include "engine/sprites/glows.h"
#include "engine/sprites/screen_tint.h"
#include "engine/surface.h"

namespace {

// A 240 x 320 render target for the duration of a test.
class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables();
    saved = renderTarget;
    screen.create(240, 320);
    renderTarget = &screen;
  }
  void TearDown() override {
    renderTarget = saved;
    screen.freePixels();
  }
  uint16_t px(int x, int y) const { return screen.pixels[y * 240 + x]; }

  Surface* saved = nullptr;
  Surface screen;
};

// ---- ScreenTint --------------------------------------------------------------

std::vector<int> amountsDrawn(ScreenTint& t, int frames) {
  std::vector<int> out;
  for (int i = 0; i < frames; ++i) {
    t.update();
    out.push_back(t.amount);
  }
  return out;
}

std::vector<int> flash(int step) {
  // Each amount twice; push_back, as GCC 12 warns about inserting lists here (a false alarm).
  std::vector<int> v = {0};
  for (int i = 1; i <= 5; ++i) v.push_back(i * step), v.push_back(i * step);
  for (int i = 4; i >= 0; --i) v.push_back(i * step), v.push_back(i * step);
  for (int i = 0; i < 3; ++i) v.push_back(0);
  return v;
}

TEST_F(EffectsTest, TintProgramsStepTheAmountEveryOtherFrame) {
  struct Case {
    uint16_t id;
    std::vector<int> amounts;
    uint16_t colour;
    int32_t mode;
  };
  std::vector<int> grey = {0};
  for (int a = 5; a <= 255; a += 5) grey.insert(grey.end(), {a, a});
  grey.insert(grey.end(), {255, 255, 255});
  const std::vector<Case> cases = {
      {TintScript::WhiteFlash, flash(50), 0xFFFF, 0},
      {TintScript::RedFlash, flash(40), 0xF800, 0},
      {TintScript::FadeToGrey, grey, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ScreenTint t(c.id);
    EXPECT_EQ(t.amount, 0);
    EXPECT_EQ(amountsDrawn(t, static_cast<int>(c.amounts.size())), c.amounts);
    EXPECT_EQ(t.colour, c.colour);
    EXPECT_EQ(t.mode, c.mode);
    EXPECT_EQ(t.scriptWord(), MotionOp::Halt);
  }
}

TEST_F(EffectsTest, TintPlayNeverCutsARunningEffectShort) {
  ScreenTint t(0);
  EXPECT_EQ(t.script, nullptr);
  t.play(5);  // not a tint program
  EXPECT_EQ(t.script, nullptr);

  t.play(TintScript::WhiteFlash);
  amountsDrawn(t, 4);
  EXPECT_EQ(t.amount, 100);
  t.play(TintScript::RedFlash);  // ignored during the flash
  amountsDrawn(t, 2);
  EXPECT_EQ(t.amount, 150);
  EXPECT_EQ(t.colour, 0xFFFF);

  // A held grey fade gives way to a flash, which starts from nothing.
  t.play(TintScript::FadeToGrey);  // still flashing: ignored
  amountsDrawn(t, 30);
  t.play(TintScript::FadeToGrey);
  amountsDrawn(t, 120);
  ASSERT_EQ(t.amount, 255);
  ASSERT_EQ(t.mode, 1);
  t.play(TintScript::WhiteFlash);
  EXPECT_EQ(t.amount, 0);
  amountsDrawn(t, 2);
  EXPECT_EQ(t.mode, 0);
  EXPECT_EQ(t.amount, 50);
}

TEST_F(EffectsTest, TintRunsARegisteredProgramWithItsOwnWords) {
  static const int16_t words[] = {202, 300, 200, 0x07E0, 201, 0, 203, -44, 22};
  static const MotionScript program{words, sizeof words / sizeof words[0]};
  registerMotionScript(77, &program);
  ScreenTint t(77);
  t.update();
  EXPECT_EQ(t.amount, static_cast<uint8_t>(300 - 44));
  EXPECT_EQ(t.colour, 0x07E0);
  registerMotionScript(77, nullptr);
}

TEST_F(EffectsTest, TintDrawBlendsTowardTheColourOrEachPixelsGrey) {
  ScreenTint t(0);
  t.amount = 0;
  screen.fill(0x1234);
  t.draw();
  EXPECT_EQ(px(0, 0), 0x1234);  // amount 0 draws nothing

  t.amount = 128;
  t.colour = 0xF800;
  t.draw();
  EXPECT_EQ(px(239, 319), blendColor(0x1234, 0xF800, 128));

  t.mode = 1;
  t.amount = 255;
  screen.pixels[0] = 0xFFFF;
  screen.pixels[1] = 0x0000;
  screen.pixels[2] = 0xF800;
  t.draw();
  EXPECT_EQ(px(0, 0), blendColor(0xFFFF, 0xFFDF, 255));  // g 31, not pure white
  EXPECT_EQ(px(1, 0), 0x0000);
  EXPECT_EQ(px(2, 0), blendColor(0xF800, 7 * 0x0841, 255));  // (0 + 31 + 0) >> 2

  t.mode = 2;  // no such mode: nothing
  screen.fill(0x1234);
  t.draw();
  EXPECT_EQ(px(5, 5), 0x1234);
}

// ---- backgrounds ---------------------------------------------------------------

TEST_F(EffectsTest, FireSeedsTheBottomRowFromTheCentreOutOnlyOnce) {
  ASSERT_EQ(fireEffectState.instances, 0) << "a flame left burning by an earlier test";
  fireEffectState.width = 0;
  effectRandom.seed(7);
  {
    FireEffect f;
    f.update();
    EXPECT_EQ(fireEffectState.width, 10);
    const uint8_t* row0 = fireEffectState.heat;
    for (int x = 0; x < 240; ++x) {
      if (x < 115 || x > 124 + 14) {
        EXPECT_EQ(row0[x], 0) << x;
      }
      EXPECT_TRUE(row0[x] == 0 || row0[x] == 254);
    }
    for (int i = 0; i < 40; ++i) {
      f.update();
      EXPECT_EQ(fireEffectState.heat[239], 0);  // the seeding stops before the last column
    }
    EXPECT_EQ(fireEffectState.width, 240);
    for (int i = 0; i < 240 * 320; ++i) ASSERT_LE(fireEffectState.heat[i], 254);
    // A cell from the rows above it (this frame) and itself (last frame).
    f.draw();
    for (int x = 0; x < 240; ++x) {
      ASSERT_EQ(px(x, 0), 0x0001);
      ASSERT_EQ(px(x, 1), 0x0001);
    }
    for (int y = 2; y < 320; y += 37)
      for (int x = 0; x < 240; x += 13)
        ASSERT_EQ(px(x, y), fireEffectState.palette[fireEffectState.heat[(321 - y) * 240 + 239 - x]]);
    EXPECT_EQ(fireEffectState.palette[0], 0x0000);
    EXPECT_EQ(fireEffectState.palette[85], 0xF800);
    EXPECT_EQ(fireEffectState.palette[170], 0xFFE0);
  }
  EXPECT_EQ(fireEffectState.heat, nullptr);
  // The second flame of the run starts at full width.
  FireEffect again;
  again.update();
  EXPECT_EQ(fireEffectState.width, 240);
  bool outsideCentre = false;
  for (int x = 0; x < 240; ++x) outsideCentre |= (x < 115 || x > 138) && fireEffectState.heat[x] != 0;
  EXPECT_TRUE(outsideCentre);
}

TEST_F(EffectsTest, FlamesShareTheirBuffersUntilTheLastOneGoes) {
  ASSERT_EQ(fireEffectState.instances, 0) << "a flame left burning by an earlier test";
  auto first = std::make_unique<FireEffect>();
  const uint8_t* heat = fireEffectState.heat;
  {
    FireEffect second;
    second.update();
    EXPECT_EQ(fireEffectState.heat, heat);
  }
  EXPECT_EQ(fireEffectState.heat, heat) << "the first flame still burns";
  first->update();
  first->draw();
  first.reset();
  EXPECT_EQ(fireEffectState.heat, nullptr);
  EXPECT_EQ(fireEffectState.palette, nullptr);
}

TEST_F(EffectsTest, FireBlurIsComputedInPlaceInLinearOrder) {
  fireEffectState.width = 240;
  FireEffect f;
  uint8_t* h = fireEffectState.heat;
  // Last frame's values: one hot cell in row 2.
  h[2 * 240 + 10] = 200;
  std::vector<uint8_t> before(h, h + 240 * 320);
  effectRandom.seed(3);
  f.update();
  // Row 1 reads row 0 (just seeded) and itself; row 2 already sees row 1's new values.
  auto at = [&](int i) { return i < 0 ? 0 : static_cast<int>(h[i]); };
  for (int i : {240 + 5, 2 * 240 + 10, 2 * 240 + 11, 3 * 240 + 10}) {
    // Recompute from the final buffer: rows above are final, the cell's own
    // previous value comes from before.
    const int up = i - 240;
    int expect = (at(i - 480) + 2 * at(up) + at(up - 2) + at(up - 1) + at(up + 1) + at(up + 2) + before[i]) >> 3;
    EXPECT_EQ(h[i], expect) << i;
  }
  EXPECT_EQ(h[2 * 240 + 10], (200 + 2 * h[240 + 10] + h[240 + 8] + h[240 + 9] + h[240 + 11] + h[240 + 12] + h[10]) >> 3);
}

TEST_F(EffectsTest, PlasmaTilesOneBufferSharedByEveryInstance) {
  plasmaState.phase[0] = plasmaState.phase[1] = plasmaState.phase[2] = plasmaState.phase[3] = 0;
  {
    PlasmaBackground a;
    ASSERT_NE(plasmaState.values, nullptr);
    const uint8_t* shared = plasmaState.values;
    a.update();
    // Row 0: c and d step by 1 and 2 across the row, a = b = 0.
    EXPECT_EQ(plasmaState.values[0], 0);
    EXPECT_EQ(plasmaState.values[1], plasmaState.sine[2] + plasmaState.sine[1]);
    EXPECT_EQ(plasmaState.sine[32], 30);
    EXPECT_EQ(plasmaState.sine[96], -30);
    // A negative sum wraps to a byte.
    bool wrapped = false;
    for (int i = 0; i < 128 * 128; ++i) wrapped |= plasmaState.values[i] >= 136;
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(plasmaState.phase[0], 1);
    EXPECT_EQ(plasmaState.phase[1], static_cast<uint8_t>(-2));
    EXPECT_EQ(plasmaState.phase[2], static_cast<uint8_t>(-1));
    EXPECT_EQ(plasmaState.phase[3], 3);
    {
      PlasmaBackground b;
      EXPECT_EQ(plasmaState.values, shared);
      a.update();
      b.update();  // both running: the phases move twice a frame
      EXPECT_EQ(plasmaState.phase[0], 3);
      EXPECT_EQ(plasmaState.phase[3], 9);
    }
    EXPECT_EQ(plasmaState.values, shared);  // still one left
    a.draw();
    for (int y = 0; y < 128; y += 9) {
      EXPECT_EQ(px(5, y), plasmaState.palette[plasmaState.values[y * 128 + 5]]);
      EXPECT_EQ(px(128 + 7, y), px(7, y));
      EXPECT_EQ(px(7, 128 + y), px(7, y));
    }
    EXPECT_EQ(px(239, 319), px(111, 63));
  }
  EXPECT_EQ(plasmaState.values, nullptr);
  EXPECT_EQ(plasmaState.instances, 0);
}

TEST_F(EffectsTest, StreaksLeadWithTheirBrightEndAndRestartAtTheirEdge) {
  StreakGrid g;
  EXPECT_EQ(g.rising[31], 0x87F0);
  EXPECT_EQ(g.falling[0], 0x87F0);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(g.horizontal[i].y, 10 * i);
    EXPECT_EQ(g.horizontal[i].x, i % 2 ? -31 : 240);
    const int s = i % 2 ? -g.horizontal[i].speed : g.horizontal[i].speed;
    EXPECT_GE(s, 3);
    EXPECT_LE(s, 10);
  }
  // Left-moving: light end on the left; right-moving: on the right.
  g.horizontal[1] = {100, 50, -5};
  g.horizontal[2] = {20, 60, 4};
  g.draw();
  EXPECT_EQ(px(100, 50), g.falling[0]);
  EXPECT_EQ(px(131, 50), g.falling[31]);
  EXPECT_EQ(px(20 + 31, 60), 0x87F0);
  EXPECT_EQ(px(5, 3), 0x0001);
  EXPECT_EQ(px(239, 30), 0x0200);  // the grid line under streak 3

  // Restarts: leaving on the left, on the right, and rows wrapping.
  g.horizontal[1] = {-29, 319, -3};
  g.horizontal[2] = {236, 5, 4};
  g.vertical[1] = {239, -30, -3};
  g.update();
  EXPECT_EQ(g.horizontal[1].x, 240);
  EXPECT_LT(g.horizontal[1].speed, 0);
  EXPECT_EQ(g.horizontal[1].y, 0);
  EXPECT_EQ(g.horizontal[2].x, -31);
  EXPECT_GT(g.horizontal[2].speed, 0);
  EXPECT_EQ(g.horizontal[2].y, 6);
  EXPECT_EQ(g.vertical[1].y, 320);
  EXPECT_EQ(g.vertical[1].x, 0);
}

// ---- RayBurst, RadialGlow, Trail ------------------------------------------------

class CountingBurst : public RayBurst {
 public:
  using RayBurst::RayBurst;
  void draw() override {
    ++draws;
    RayBurst::draw();
  }
  static int draws;
};
int CountingBurst::draws = 0;

// Frames until the burst is gone, drawing the tree after each update.
int drawsBeforeGone(uint16_t lifetime) {
  CountingBurst::draws = 0;
  Sprite parent(0, 0, 0, 0, 0, 0);
  parent.addChildBack(new CountingBurst(120, 160, lifetime));
  for (int i = 0; i < 200 && parent.firstChild; ++i) {
    parent.update();
    parent.draw();
  }
  EXPECT_EQ(parent.firstChild, nullptr);
  return CountingBurst::draws;
}

TEST_F(EffectsTest, RayBurstIsDrawnOnOneFrameFewerThanItsLifetime) {
  EXPECT_EQ(drawsBeforeGone(1), 0);
  EXPECT_EQ(drawsBeforeGone(60), 59);

  RayBurst b(100, 50, 10);
  b.update();
  EXPECT_EQ(b.style.cx, 100);
  EXPECT_EQ(b.style.phase, 10);
  for (int i = 0; i < 5; ++i) b.update();
  EXPECT_EQ(b.style.phase, 0);  // back to 0 at the period
  screen.fill(0);
  b.draw();
  // Phase 0, bands of 15 degrees every 60: right of the centre is in a band.
  EXPECT_NE(px(200, 50), 0);
  EXPECT_EQ(px(100, 150), 0);  // 90 degrees: outside 60..75
}

struct GlowProgram {
  std::vector<int16_t> words;
  MotionScript view() const { return {words.data(), words.size()}; }
};

TEST_F(EffectsTest, GlowRingsStartEmptyAndFollowTheirProgram) {
  GlowProgram p{{304, 2, 5, 307, -3, 22}};
  MotionScript prog = p.view();
  const MotionScript* kept91 = getMotionScript(91);  // a formation of the game's
  registerMotionScript(91, &prog);
  {
    RadialGlow g(50, 60, 10, 91);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(g.ringAlphas[i], 0);
      EXPECT_EQ(g.ringColours[i], 0);
    }
    g.update();
    EXPECT_EQ(g.firstRing, 9);  // 2 - 3 wraps to 255, clamped to ringCount - 1
    EXPECT_EQ(g.lastRing, 2);
  }
  GlowProgram ramps{{302, 0x0000, 0x001F, 303, 0, 100, 304, 0, 4, 308, 309, 305, 6, 306, 6, 308, 309, 22}};
  prog = ramps.view();
  {
    RadialGlow g(50, 60, 10, 91);
    g.colourFrom = 0;
    g.update();
    EXPECT_EQ(std::vector<int>(g.ringAlphas, g.ringAlphas + 5), (std::vector<int>{0, 25, 50, 75, 0}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.ringColours[i], lerpColor(0, 0x001F, static_cast<uint16_t>(i), 4));
    EXPECT_EQ(g.ringAlphas[6], 0);  // first == last: entry first = the start value
    EXPECT_EQ(g.ringColours[6], 0x0000);
  }
  // Drawn from firstRing to lastRing - 1, exclusive.
  GlowProgram solid{{300, -1, 301, 255, 304, 0, 5, 22}};
  prog = solid.view();
  {
    RadialGlow g(50, 60, 10, 91);
    g.update();
    screen.fill(0);
    g.draw();
    EXPECT_EQ(px(50, 60), 0xF7BE);  // alpha 255 moves 31/32 of the way
    EXPECT_EQ(px(53, 60), 0xF7BE);
    EXPECT_EQ(px(54, 60), 0);
    EXPECT_EQ(px(55, 60), 0);
    g.lastRing = 10;  // not below ringCount: nothing
    screen.fill(0);
    g.draw();
    EXPECT_EQ(px(50, 60), 0);
  }
  registerMotionScript(91, kept91);
}

TEST_F(EffectsTest, TrailShowsItsLastPositionsAndShrinksOnItsWord) {
  // Eight 2 x 2 frames, each its own colour.
  Surface strip;
  strip.create(16, 2);
  for (int f = 0; f < 8; ++f)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) strip.pixels[y * 16 + 2 * f + x] = static_cast<uint16_t>(0x0100 * (f + 1));
  registerImageSet(120, new StripImageSet(strip, 8));
  strip.freePixels();
  GlowProgram p{{5, 12, 201, 22}};
  MotionScript prog = p.view();
  const MotionScript* kept92 = getMotionScript(92);  // a formation of the game's
  registerMotionScript(92, &prog);

  auto shown = [&](Trail& t) {
    screen.fill(0);
    t.draw();
    std::set<uint16_t> colours(screen.pixels, screen.pixels + 240 * 320);
    colours.erase(0);
    return static_cast<int>(colours.size());
  };
  Sprite parent(0, 0, 0, 0, 0, 0);
  auto* t = new Trail(20, 100, 8, 0, 92, 120);  // 4 pixels a frame to the right
  parent.addChildBack(t);
  EXPECT_EQ(t->trailLength, 8);
  std::vector<int> counts;
  for (int frame = 1; frame <= 22; ++frame) {
    parent.update();
    counts.push_back(shown(*t));
  }
  // Grows to 8, then shrinks one a frame on the shrink word, then goes on.
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0, 8, 8}));
  EXPECT_EQ(t->pc, 3);
  // Frame 0 sits at the head.
  EXPECT_EQ(px(t->x, t->y), 0x0100);

  // The parent's movement shifts the trail, not its own position.
  parent.speed = 2;  // one pixel a frame along 0 degrees
  const int16_t x = t->x;
  parent.update();
  EXPECT_EQ(t->offsetX, 1);
  EXPECT_EQ(t->x, x + 4);

  Trail bare(0, 0, 0, 0, 0, 120);  // no program: the shrink test is false
  for (int i = 0; i < 3; ++i) bare.update();
  EXPECT_EQ(bare.filled, 3);
  registerMotionScript(92, kept92);
  delete getImageSet(120);
  registerImageSet(120, nullptr);
}

}  // namespace
