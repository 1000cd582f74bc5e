/*
 * Checks the drawing primitives on small surfaces in three ways: exact pixels worked out by hand,
 * a slow reference walk compared on random input, and a before-and-after copy showing that nothing
 * outside the clip changed. Pic owns the pixels of each surface, and untouched pixels are expected
 * to read 0, so the tests need a new surface to start black. Beams paint the global renderTarget
 * rather than the surface passed first, so BeamTarget swaps in its own picture and puts the old
 * target back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/color.h"
#include "engine/draw.h"
#include "engine/math_tables.h"
#include "tests/support/test_rng.h"

namespace {

using testing_support::Rng;

// Owns its surface's pixels from constructor to destructor. Copying is deleted because two owners
// would free the same pixels.
struct Pic {
  Surface s;
  Pic(int w, int h) { s.create(w, h); }
  ~Pic() { s.freePixels(); }
  Pic(const Pic&) = delete;
  Pic& operator=(const Pic&) = delete;
  // Unchecked: the caller keeps x and y inside the surface, whatever the clip is.
  uint16_t& at(int x, int y) { return s.pixels[y * s.width + x]; }
  std::vector<uint16_t> copy() const { return {s.pixels, s.pixels + s.width * s.height}; }
};

// Pixels outside the clip keep their old values.
void expectOnlyClipChanged(Pic& p, const std::vector<uint16_t>& before) {
  // `before` must be a copy of this same picture, taken after its last refill and before the draw
  // under test.
  for (int y = 0; y < p.s.height; ++y)
    for (int x = 0; x < p.s.width; ++x)
      if (!p.s.clip.contains(static_cast<int16_t>(x), static_cast<int16_t>(y))) {
        // ASSERT_EQ returns from this helper only: the first stray pixel ends the scan, but the
        // calling test goes on.
        ASSERT_EQ(p.at(x, y), before[y * p.s.width + x]) << x << "," << y;
      }
}

class Draw : public ::testing::Test {
 protected:
  // Runs before each test, so a test run alone still finds the tables built.
  void SetUp() override { initMathTables(); }
};

// ---- Runs and spans ----

TEST_F(Draw, RunTextureValues) {
  Pic p(8, 1);
  p.s.fill(0x0101);
  // 0xFFFF and 0xFFDF are holes that leave the pixel below, and 0 ends the run. Of the five values
  // used, only columns 0 and 2 change, and 0x9999 is never reached.
  const uint16_t tex[] = {0x1234, 0xFFFF, 0x5678, 0x0000, 0x9999, 0xFFDF};
  hRun(p.s, 0, 0, 5, tex);
  EXPECT_EQ(p.copy(), (std::vector<uint16_t>{0x1234, 0x0101, 0x5678, 0x0101, 0x0101, 0x0101, 0x0101, 0x0101}));
  const uint16_t holes[] = {0xFFDF, 0x2222};
  hRun(p.s, 4, 0, 2, holes);
  EXPECT_EQ(p.at(4, 0), 0x0101);
  EXPECT_EQ(p.at(5, 0), 0x2222);
}

TEST_F(Draw, SpanAlphaAndClipping) {
  Pic p(20, 20);
  hSpan(p.s, 0, 0, 4, 0xFFFF, 0);
  EXPECT_EQ(p.at(0, 0), 0);
  // Alpha 255 stores the colour unchanged, not 31/32 of it as the blending ring and the graded
  // fill do.
  hSpan(p.s, 0, 1, 4, 0x1234, 255);
  EXPECT_EQ(p.at(3, 1), 0x1234);
  // 128 counts as 16/32, rounded down in each channel: red and blue 31 become 15, green 63 becomes
  // 31.
  hSpan(p.s, 0, 2, 4, 0xFFFF, 128);
  EXPECT_EQ(p.at(2, 2), 0x7BEF);
  hSpan(p.s, 0, 3, 4, 0x1234, 0x1FF);  // only the low byte counts
  EXPECT_EQ(p.at(0, 3), 0x1234);
  dSpan(p.s, 5, 5, 3, 0x4321, 255);
  EXPECT_EQ(p.at(7, 7), 0x4321);

  Pic a(20, 20);
  // Climbs to the right from (0,5) and leaves the surface after (5,0), so 6 of the 10 points are
  // painted. The count below shows that nothing else was.
  aSpan(a.s, 0, 5, 10, 0xFFFF, 255);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a.at(i, 5 - i), 0xFFFF);
  int painted = 0;
  for (uint16_t v : a.copy()) painted += v != 0;
  EXPECT_EQ(painted, 6);
}

TEST_F(Draw, DownRightRunStartsWhereItEntersTheClip) {
  Pic p(10, 10);
  const uint16_t tex[] = {1, 2, 3, 4, 5, 6, 7, 8};
  dRun(p.s, -3, -1, 8, tex);
  // (-3,-1) moved right 3 to (0,2), then already inside: the fourth value first.
  EXPECT_EQ(p.at(0, 2), 4);
  // The eighth value lands at (-3+7, -1+7); (5,7) would need a ninth.
  EXPECT_EQ(p.at(4, 6), 8);
  EXPECT_EQ(p.at(5, 7), 0);
}

// A run or span against the naive walk that visits all n points and keeps
// the ones inside the clip; a run's values before the clip are skipped unread.
void naiveWalk(Pic& p, int x, int y, int n, int dx, int dy, const uint16_t* tex, uint16_t colour, int alpha) {
  // A straight walk cannot re-enter a rectangle it has left, so the first point outside after
  // entering ends the walk.
  bool entered = false;
  for (int i = 0; i < n; ++i, x += dx, y += dy) {
    if (!p.s.clip.contains(static_cast<int16_t>(x), static_cast<int16_t>(y))) {
      if (entered) return;
      continue;
    }
    entered = true;
    uint16_t& d = p.at(x, y);
    if (tex) {
      // A 0 ends the run only when it is met inside the clip; one at a point before the clip is
      // passed over.
      if (tex[i] == 0) return;
      if (tex[i] != 0xFFFF && tex[i] != 0xFFDF) d = tex[i];
    } else if ((alpha & 0xFF) == 255) {
      d = colour;
    } else if (alpha & 0xFF) {
      d = blendColor(d, colour, alpha & 0xFF);
    }
  }
}

TEST_F(Draw, RunsAndSpansStayInTheClipOnRandomInput) {
  using RunFn = void (*)(Surface&, int16_t, int16_t, int16_t, const uint16_t*);
  using SpanFn = void (*)(Surface&, int16_t, int16_t, int16_t, uint16_t, uint16_t);
  // Pairs each run and span with the step the naive walk must take. Rows grow downward, so a dy of
  // -1 climbs.
  struct Dir {
    RunFn run;
    SpanFn span;
    int dx, dy;
  } dirs[] = {{hRun, hSpan, 1, 0}, {vRun, vSpan, 0, 1}, {dRun, dSpan, 1, 1}, {aRun, aSpan, 1, -1}};
  Rng rng(2024);
  Pic got(40, 30), want(40, 30);
  std::vector<uint16_t> tex(80);
  for (int round = 0; round < 3000; ++round) {
    const Dir& d = dirs[round % 4];
    // Both pictures start with the same noise, so comparing them whole also catches stray writes.
    for (int i = 0; i < 40 * 30; ++i) got.s.pixels[i] = want.s.pixels[i] = static_cast<uint16_t>(rng.next());
    const int l = rng.in(0, 39), t = rng.in(0, 29);
    // Right and bottom are picked from l and t upward, so the clip can be empty but never leaves
    // the surface.
    got.s.clip = want.s.clip = Rect::make(l, t, rng.in(l, 40), rng.in(t, 30));
    for (auto& v : tex) {
      const int k = rng.in(0, 30);
      // The three special values are kept rare, and setting the low bit stops an ordinary value
      // from being 0 and ending the run by chance.
      v = k == 0 ? 0 : k == 1 ? 0xFFFF : k == 2 ? 0xFFDF : static_cast<uint16_t>(rng.next() | 1);
    }
    // Starts may lie well outside the surface. A count of zero or less must draw nothing, and the
    // largest, 70, stays within the 80 texture values.
    const int x = rng.in(-45, 45), y = rng.in(-35, 65), n = rng.in(-2, 70);
    const bool isRun = rng.next() % 2;
    const uint16_t colour = static_cast<uint16_t>(rng.next());
    // Goes past 255 to check that only the low byte is used: 300 must act as 44, and 256 as 0.
    const int alpha = rng.in(0, 300);
    const auto before = got.copy();
    if (isRun)
      d.run(got.s, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(n), tex.data());
    else
      d.span(got.s, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(n), colour,
             static_cast<uint16_t>(alpha));
    // A null texture makes the reference walk use the colour and alpha, as a span does.
    naiveWalk(want, x, y, n, d.dx, d.dy, isRun ? tex.data() : nullptr, colour, alpha);
    ASSERT_EQ(got.copy(), want.copy()) << "round " << round;
    expectOnlyClipChanged(got, before);
  }
}

TEST_F(Draw, LinesAndOutline) {
  Pic p(50, 50);
  // The right and bottom coordinates are part of the outline: column 30 and row 40 are painted,
  // column 31 is not.
  drawRectOutline(p.s, Rect::make(10, 20, 30, 40), 7);
  for (int y = 20; y <= 40; ++y) EXPECT_TRUE(p.at(10, y) == 7 && p.at(30, y) == 7) << y;
  for (int x = 10; x <= 30; ++x) EXPECT_TRUE(p.at(x, 20) == 7 && p.at(x, 40) == 7) << x;
  EXPECT_EQ(p.at(11, 21), 0);
  EXPECT_EQ(p.at(31, 40), 0);
  // A line that runs off the surface loses its outside part only.
  hLine(p.s, 45, 0, 60, 9);
  vLine(p.s, 0, 45, 70, 9);
  EXPECT_EQ(p.at(49, 0), 9);
  EXPECT_EQ(p.at(0, 49), 9);
}

// ---- Fills ----

TEST_F(Draw, Gradients) {
  Pic p(6, 6);
  const uint16_t c[] = {1, 2, 3};
  // One colour per row: rows 2 to 4 take 1, 2 and 3 across columns 1 to 3, so (4,4) is just past
  // the width.
  fillRowGradient(p.s, 1, 2, 3, c, 3);
  EXPECT_EQ(p.at(1, 2), 1);
  EXPECT_EQ(p.at(3, 4), 3);
  EXPECT_EQ(p.at(4, 4), 0);
  // Here the colour goes by column, so (1,1) takes the second entry; row 2 is past the height of
  // 2.
  fillColumnGradient(p.s, 0, 0, 2, c, 2);
  EXPECT_EQ(p.at(1, 1), 2);
  EXPECT_EQ(p.at(0, 2), 0);
}

TEST_F(Draw, QuarterDiscs) {
  const uint16_t c[] = {10, 11, 12};
  Pic p(3, 3);
  p.s.fill(99);
  fillQuarterDiscTL(p.s, 0, 0, c, 3);
  // Colour follows the distance from the top-left corner: (2,1), about 2.2 away, takes the third
  // entry, while (2,2), about 2.8 away, is beyond the disc and keeps 99.
  EXPECT_EQ(p.copy(), (std::vector<uint16_t>{10, 11, 12, 11, 11, 12, 12, 12, 99}));
  p.s.fill(99);
  fillQuarterDiscBR(p.s, 0, 0, c, 3);
  // The top-left result in reverse order, since the centre is now the bottom-right pixel.
  EXPECT_EQ(p.copy(), (std::vector<uint16_t>{99, 12, 12, 12, 11, 11, 12, 11, 10}));
  p.s.fill(99);
  fillQuarterDiscTR(p.s, 0, 0, c, 3);
  EXPECT_EQ(p.at(2, 0), 10);
  EXPECT_EQ(p.at(0, 2), 99);
  p.s.fill(99);
  fillQuarterDiscBL(p.s, 0, 0, c, 3);
  EXPECT_EQ(p.at(0, 2), 10);
  EXPECT_EQ(p.at(2, 0), 99);
}

// colourB with red 4 makes table entry i exactly red i.
std::vector<int> diagonalEntries(uint8_t colourMode) {
  Pic p(3, 2);
  FillStyle st;
  st.colourA = 0;
  // The diagonals of a 3x2 area are numbered 0 to 3, so four steps towards red 4 rise by exactly 1
  // each and no rounding blurs the entry number.
  st.colourB = 4 << 11;
  st.colourMode = colourMode;
  fillRectStyled(p.s, Rect::make(0, 0, 3, 2), st);
  std::vector<int> e;
  for (uint16_t v : p.copy()) e.push_back(v >> 11);
  return e;
}

TEST_F(Draw, StyledFillGradientsAndNoise) {
  // Mode 4 picks entry column + row; mode 5 counts columns from the right, so its top row reads 2,
  // 1, 0.
  EXPECT_EQ(diagonalEntries(4), (std::vector<int>{0, 1, 2, 1, 2, 3}));
  EXPECT_EQ(diagonalEntries(5), (std::vector<int>{2, 1, 0, 3, 2, 1}));

  Pic p(5, 3);
  FillStyle cols;
  cols.colourA = 0x001F;
  cols.colourB = 0xF800;
  cols.colourMode = 2;
  fillRectStyled(p.s, Rect::make(0, 0, 5, 3), cols);
  // Mode 2 puts exactly colourA at the bottom-left corner and colourB at the top-right; mode 3
  // swaps them.
  EXPECT_EQ(p.at(0, 2), 0x001F);
  EXPECT_EQ(p.at(4, 0), 0xF800);
  cols.colourMode = 3;
  fillRectStyled(p.s, Rect::make(0, 0, 5, 3), cols);
  EXPECT_EQ(p.at(4, 0), 0x001F);
  EXPECT_EQ(p.at(0, 2), 0xF800);

  // The seed is global and outlives each fill, so it is reset to make the result known. A single
  // pixel steps it to seed * 123 + 59: 0 gives 59, then 59 gives 7316.
  fillNoiseSeed = 0;
  FillStyle noise;
  noise.colourMode = 6;
  fillRectStyled(p.s, Rect::make(0, 0, 1, 1), noise);
  EXPECT_EQ(fillNoiseSeed, 59);
  EXPECT_EQ(p.at(0, 0), 0x4208);
  fillRectStyled(p.s, Rect::make(0, 0, 1, 1), noise);  // the seed carries on
  EXPECT_EQ(fillNoiseSeed, static_cast<uint16_t>(59 * 123 + 59));
}

TEST_F(Draw, StyledFillAlphaAndPatterns) {
  // White at alpha 64 with the diagonal lattice pattern, over black.
  Pic p(8, 8);
  FillStyle st;
  st.colourA = 0xFFFF;
  st.alphaA = 64;
  st.alphaMode = 1;
  st.pattern = 4;
  st.patternMask = 3;
  fillRectStyled(p.s, Rect::make(0, 0, 8, 8), st);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      // Drawn where column + row or row - column is a multiple of 4. Masking works for negative
      // differences too: (4,0) gives -4, whose low two bits are 0.
      const bool out = ((c + r) & 3) && ((r - c) & 3);
      ASSERT_EQ(p.at(c, r), out ? 0 : 0x39E7) << c << "," << r;  // 8/32 of each channel
    }

  // A set mask bit in the coordinate leaves the pixel out: row 2 under pattern 2 with mask 2,
  // column 1 under pattern 3 with mask 1. Pattern 0 draws even with a full mask.
  struct Case {
    uint8_t pattern, mask;
    int c, r;
    bool drawn;
  } cases[] = {{1, 1, 1, 1, false}, {1, 1, 1, 0, true}, {2, 2, 0, 2, false}, {2, 2, 1, 1, true},
               {3, 1, 1, 0, false}, {3, 1, 0, 1, true}, {4, 1, 1, 0, false}, {4, 1, 1, 1, true},  {0, 0xFF, 3, 3, true}};
  for (const Case& k : cases) {
    Pic q(4, 4);
    FillStyle f;
    // alphaA keeps its default, which must leave the colour unblended for exactly 5 to come out.
    f.colourA = 5;
    f.pattern = k.pattern;
    f.patternMask = k.mask;
    fillRectStyled(q.s, Rect::make(0, 0, 4, 4), f);
    EXPECT_EQ(q.at(k.c, k.r), k.drawn ? 5 : 0) << int(k.pattern) << " " << k.c << "," << k.r;
  }

  // Alpha graded across the columns: 0 leaves the pixel, 255 nearly reaches the colour.
  Pic g(4, 1);
  FillStyle ga;
  ga.colourA = 0xFFFF;
  ga.alphaMode = 2;
  ga.alphaA = 0;
  ga.alphaB = 255;
  fillRectStyled(g.s, Rect::make(0, 0, 4, 1), ga);
  EXPECT_EQ(g.at(0, 0), 0);
  EXPECT_EQ(g.at(3, 0), 0xF7BE);  // 31/32: red 30, green 61, blue 30
}

TEST_F(Draw, BevelBox) {
  Pic p(10, 10);
  p.s.fill(1);
  // 6 and 5 are the column and row just past the inside, which covers columns 2 to 5 and rows 2 to
  // 4. The four lines lie one pixel outside it.
  drawBevelBox(p.s, 2, 2, 6, 5, 0xF800, 0x001F);
  EXPECT_EQ(p.at(2, 2), 0x001F);  // edgeB at the top-left
  EXPECT_EQ(p.at(2, 1), 0xF800);  // line above
  EXPECT_EQ(p.at(1, 4), 0xF800);  // line left
  EXPECT_EQ(p.at(5, 5), 0x001F);  // line below
  EXPECT_EQ(p.at(6, 2), 0x001F);  // line right
  // The lines do not meet, so the frame's four corner pixels keep the background.
  for (auto [x, y] : {std::pair{1, 1}, {6, 1}, {1, 5}, {6, 5}}) EXPECT_EQ(p.at(x, y), 1) << x << "," << y;
}

// ---- Rings and sunbursts ----

TEST_F(Draw, RingTouchesItsRadiiOnly) {
  std::vector<uint16_t> colours(256, 0xFFFF);
  std::vector<uint8_t> alphas(256, 255);
  Pic p(9, 9);
  // The outer radius is excluded: with radii 0 and 1 only the centre is painted, not its
  // neighbours at distance 1.
  drawRing(p.s, 4, 4, 0, 1, alphas.data(), colours.data(), 10);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(p.at(x, y), x == 4 && y == 4 ? 0xF7DE : 0);  // white added to black

  // Blend mode at alpha 255: 31/32 of the way.
  Pic b(9, 9);
  // The inner radius is included: (6,4), at distance 2, is painted, while (8,4), at distance 4, is
  // not.
  drawRing(b.s, 4, 4, 2, 4, alphas.data(), colours.data(), 8);
  EXPECT_EQ(b.at(4, 4), 0);
  EXPECT_EQ(b.at(6, 4), 0xF7BE);
  EXPECT_EQ(b.at(8, 4), 0);

  // A ring of radius 255: the far corners of its box lie beyond radius 255 and
  // stay untouched (an 8-bit radius would wrap them to about 104).
  Pic big(300, 300);
  drawRing(big.s, 0, 0, 0, 255, alphas.data(), colours.data(), 10);
  EXPECT_EQ(big.at(254, 0), 0xF7DE);
  EXPECT_EQ(big.at(255, 255), 0);
  // About 283 from the centre; cut to 8 bits that would be about 27, well inside the ring.
  EXPECT_EQ(big.at(200, 200), 0);
}

TEST_F(Draw, RingStaysInTheClipOnRandomInput) {
  Rng rng(8);
  std::vector<uint16_t> colours(256);
  std::vector<uint8_t> alphas(256);
  for (int i = 0; i < 256; ++i) colours[i] = static_cast<uint16_t>(rng.next() | 1), alphas[i] = 200;
  Pic p(50, 40);
  // There is no reference picture here; only pixels outside the clip are judged. Centres may lie
  // far off the surface, the inner radius may exceed the outer, and rounds alternate between
  // adding and blending.
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 50 * 40; ++i) p.s.pixels[i] = static_cast<uint16_t>(rng.next());
    const int l = rng.in(0, 49), t = rng.in(0, 39);
    p.s.clip = Rect::make(l, t, rng.in(l, 50), rng.in(t, 40));
    const auto before = p.copy();
    drawRing(p.s, static_cast<int16_t>(rng.in(-300, 300)), static_cast<int16_t>(rng.in(-300, 300)),
             static_cast<uint8_t>(rng.in(0, 40)), static_cast<uint8_t>(rng.in(0, 255)), alphas.data(),
             colours.data(), round % 2 ? 8 : 10);
    expectOnlyClipChanged(p, before);
  }
}

// Whether the pixel at heading a (from the centre) gets a ray. A heading a
// whole number of periods past the phase gives b = period, not 0: unlit.
bool sunburstHits(int a, const SunburstStyle& st) {
  int b = a - st.phase;
  while (b < 0) b += st.period;
  while (b > st.period) b -= st.period;
  // With phase 10 and period 90, heading 10 gives 0 and is lit, but heading 100 gives 90, which
  // the loop above leaves alone, and is not. The period must be positive or the loops may never
  // end.
  return b < st.bandWidth;
}

TEST_F(Draw, SunburstSectors) {
  Pic p(201, 201);
  SunburstStyle st;
  st.cx = 100;
  st.cy = 100;
  st.colour = 0xFFFF;
  st.alpha = 255;
  st.bandWidth = 45;
  st.period = 90;
  st.phase = 10;
  drawSunburst(p.s, st);
  // Four 45-degree sectors from 10, 100, 190 and 280 degrees.
  EXPECT_EQ(p.at(200, 100), 0);     // 0 degrees
  // 45 - 10 is 35, below the band width of 45, so it is lit. Heading 0 gives -10, which wraps to
  // 80 and is not.
  EXPECT_NE(p.at(200, 200), 0);     // 45
  EXPECT_EQ(p.at(100, 200), 0);     // 90
  EXPECT_NE(p.at(0, 200), 0);       // 135
  EXPECT_NE(p.at(0, 0), 0);         // 225
  EXPECT_NE(p.at(200, 0), 0);       // 315
  // Steps of 3 never land on the centre at 100, where a heading has no meaning.
  for (int y = 0; y < 201; y += 3)
    for (int x = 0; x < 201; x += 3) {
      const int a = angleOf(static_cast<int16_t>(x - 100), static_cast<int16_t>(y - 100));
      ASSERT_EQ(p.at(x, y) != 0, sunburstHits(a, st)) << x << "," << y << " angle " << a;
    }
}

TEST_F(Draw, SunburstPhaseBeyondAPeriodAndZeroPeriod) {
  Pic p(41, 41);
  SunburstStyle st;
  st.cx = 20;
  st.cy = 20;
  st.colour = 0xFFFF;
  st.alpha = 255;
  st.bandWidth = 20;
  st.period = 60;
  // Heading 0 gives -200 and needs four periods added to reach 40, which is unlit. Adding just one
  // would leave -140, below the band width and wrongly lit.
  st.phase = 200;  // more than a full period past small headings
  drawSunburst(p.s, st);
  for (int y = 0; y < 41; y += 2)
    for (int x = 0; x < 41; x += 2) {
      const int a = angleOf(static_cast<int16_t>(x - 20), static_cast<int16_t>(y - 20));
      ASSERT_EQ(p.at(x, y) != 0, sunburstHits(a, st)) << x << "," << y;
    }
  Pic q(8, 8);
  // The centre moves to the corner and the band width stays 20: (7,1) is at about 8 degrees and
  // lit, (4,7) at about 60 and dark.
  st.cx = st.cy = 0;
  st.period = 0;
  st.phase = 0;
  drawSunburst(q.s, st);  // finishes; only headings 0-19 are lit
  EXPECT_NE(q.at(7, 1), 0);
  EXPECT_EQ(q.at(4, 7), 0);
}

// ---- Beams ----

struct BeamTarget {
  Pic target{60, 60};
  // Initialised before the constructor body changes renderTarget, so it holds the old target. The
  // destructor puts it back before the picture's pixels are freed, even when a failed ASSERT
  // leaves the test early.
  Surface* saved = renderTarget;
  BeamTarget() { renderTarget = &target.s; }
  ~BeamTarget() { renderTarget = saved; }
  // Counts non-zero pixels, so it needs a black start and textures without zeros.
  int painted() const {
    int n = 0;
    for (uint16_t v : target.copy()) n += v != 0;
    return n;
  }
};

TEST_F(Draw, BeamsDrawOnlyForTheirWinding) {
  Pic tex(1, 10), other(60, 60);
  for (int i = 0; i < 10; ++i) tex.at(0, i) = 0x1234;
  {
    BeamTarget t;
    // Both ends share column 10, so there are no columns to step over and nothing is drawn.
    drawBeamX(other.s, tex.s, 10, 50, 10, 80);
    EXPECT_EQ(t.painted(), 0);
    drawBeamXFwd(other.s, tex.s, 20, 0, 10, 0);
    EXPECT_EQ(t.painted(), 0);
    drawBeamXBack(other.s, tex.s, 20, 0, 10, 0);
    // From 20 down to 11, one pixel per column.
    EXPECT_EQ(t.painted(), 10);
    EXPECT_EQ(t.target.at(20, 0), 0x1234);
    EXPECT_EQ(t.target.at(10, 0), 0);  // the end column is not drawn
  }
  EXPECT_EQ(other.copy(), std::vector<uint16_t>(3600, 0));  // always the render target

  // Each function is tried along its own winding, where it must draw, and then on ends it must
  // refuse. The two diagonal ones split by slope: 9 across and 3 down is flat, 3 across and 9 down
  // is steep.
  struct Case {
    void (*fn)(Surface&, const Surface&, int16_t, int16_t, int16_t, int16_t);
    int x0, y0, x1, y1;
    bool drawn;
  } cases[] = {
      {drawBeamYFwd, 5, 10, 5, 20, true},   {drawBeamYFwd, 5, 20, 5, 10, false},
      {drawBeamYBack, 5, 20, 5, 10, true},  {drawBeamYBack, 5, 10, 5, 20, false},
      {drawBeamDiagFlat, 0, 0, 9, 3, true}, {drawBeamDiagFlat, 0, 0, 3, 9, false},
      {drawBeamDiagSteep, 0, 0, 3, 9, true}, {drawBeamDiagSteep, 0, 0, 9, 3, false},
      {drawBeamAntiFwd, 0, 30, 9, 25, true}, {drawBeamAntiFwd, 9, 25, 0, 30, false},
      {drawBeamAntiBack, 9, 25, 0, 30, true}, {drawBeamAntiBack, 0, 30, 9, 25, false},
  };
  for (const Case& c : cases) {
    // A new target for each case, so pixels from an earlier one cannot count.
    BeamTarget t;
    c.fn(other.s, tex.s, static_cast<int16_t>(c.x0), static_cast<int16_t>(c.y0), static_cast<int16_t>(c.x1),
         static_cast<int16_t>(c.y1));
    EXPECT_EQ(t.painted() > 0, c.drawn) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
}

TEST_F(Draw, BeamPathsAndTextureRows) {
  Pic dot(1, 1), other(1, 1);
  dot.at(0, 0) = 0x1234;
  {
    BeamTarget t;
    drawBeamDiag(other.s, dot.s, 0, 0, 2, 2);
    EXPECT_EQ(t.painted(), 3);
    // Unlike drawBeamX, the end column is painted, and all three pixels stay in row 0 although the
    // ends are two rows apart.
    EXPECT_TRUE(t.target.at(0, 0) && t.target.at(1, 0) && t.target.at(2, 0));
  }
  // Three texture rows over six columns: a row moves on once its share is passed.
  Pic rows(1, 3);
  rows.at(0, 0) = 1, rows.at(0, 1) = 2, rows.at(0, 2) = 3;
  {
    BeamTarget t;
    drawBeamX(other.s, rows.s, 0, 5, 6, 5);
    std::vector<uint16_t> got;
    for (int x = 0; x < 7; ++x) got.push_back(t.target.at(x, 5));
    // Each row's share is two columns. Column 2 sits exactly on the first share's edge and still
    // shows row 0, so the rows get 3, 2 and 1 columns; column 6 is the undrawn end.
    EXPECT_EQ(got, (std::vector<uint16_t>{1, 1, 1, 2, 2, 3, 0}));
  }
  // A straight beam climbs one row per dx/dy columns.
  {
    BeamTarget t;
    drawBeamX(other.s, dot.s, 0, 0, 4, 2);
    std::vector<int> ys;
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y)
        if (t.target.at(x, y)) ys.push_back(y);
    // The slope is one row per two columns, again only once passed: column 2 stays in row 0 and
    // column 3 moves to row 1. A second pixel in a column would lengthen the list.
    EXPECT_EQ(ys, (std::vector<int>{0, 0, 0, 1}));
  }
}

TEST_F(Draw, BeamsStayInTheClipOnRandomInput) {
  using BeamFn = void (*)(Surface&, const Surface&, int16_t, int16_t, int16_t, int16_t);
  const BeamFn beams[] = {drawBeamX, drawBeamY, drawBeamDiag, drawBeamAnti};
  Rng rng(4242);
  Pic tex(12, 7), other(1, 1);
  // About one texel in five is 0; the low bit keeps the others non-zero.
  for (int i = 0; i < 12 * 7; ++i) tex.s.pixels[i] = static_cast<uint16_t>(rng.next() % 5 ? rng.next() | 1 : 0);
  BeamTarget t;
  for (int round = 0; round < 400; ++round) {
    for (int i = 0; i < 3600; ++i) t.target.s.pixels[i] = static_cast<uint16_t>(rng.next());
    const int l = rng.in(0, 59), tp = rng.in(0, 59);
    // The clip is set on the render target, since that is the surface beams paint.
    t.target.s.clip = Rect::make(l, tp, rng.in(l, 60), rng.in(tp, 60));
    const auto before = t.target.copy();
    beams[round % 4](other.s, tex.s, static_cast<int16_t>(rng.in(-40, 100)), static_cast<int16_t>(rng.in(-40, 100)),
                     static_cast<int16_t>(rng.in(-40, 100)), static_cast<int16_t>(rng.in(-40, 100)));
    expectOnlyClipChanged(t.target, before);
  }
}

}  // namespace
