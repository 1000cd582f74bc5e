/*
 * Checks how image sets build their frames: cut from strips, turned in steps from one picture, or
 * computed as explosions from a seeded generator. Sources are small pictures drawn by a colour
 * function, so the expected pixels can be worked out from their coordinates. Heading tests rely on
 * a rotated set storing turns from 0 to 45 degrees and reaching the other directions through the
 * blitter's mirror and swap flags. The explosion tests compare frames made from equal and
 * different seeds and recompute the heat of one frame independently.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <set>
#include <vector>

#include "engine/image_set.h"
#include "engine/random.h"

namespace {

// The colour function is a plain function pointer, so the lambdas passed in cannot capture
// anything. A rotated set given the result keeps that very surface as its frame 0; the strip test
// frees its picture itself.
Surface* picture(int w, int h, uint16_t (*colour)(int x, int y)) {
  Surface* s = newSurface(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s->pixels[y * w + x] = colour(x, y);
  return s;
}

// ---- strips ------------------------------------------------------------------

TEST(ImageSet, StripsAreCutIntoEqualFramesAndTheRestIsDropped) {
  // Each pixel encodes its place, 0x100 * (row + 1) + column, so 0x201 can only come from column 1
  // of row 1.
  Surface* pic = picture(5, 2, [](int x, int y) { return static_cast<uint16_t>(0x100 * (y + 1) + x); });
  // Five columns cut into two frames give 5 / 2 = 2 columns each; column 4 is left over and
  // appears in neither.
  StripImageSet strips(*pic, 2);
  EXPECT_EQ(strips.kind, ImageSet::Strip);
  ASSERT_EQ(strips.count, 2);
  EXPECT_EQ(strips.width(), 2);
  EXPECT_EQ(strips.height(), 2);
  for (int f = 0; f < 2; ++f)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) EXPECT_EQ(strips.frame(f)->pixel(x, y), 0x100 * (y + 1) + 2 * f + x);
  EXPECT_EQ(strips.frame(2), nullptr);

  // Five frames filled from two pictures; a strip running past the end stops there.
  ImageSet set(5);
  EXPECT_EQ(set.kind, ImageSet::Frames);
  // The picture is cut into five frames one pixel wide, but just slots 3 and 4 exist from there
  // on. Slot 4 therefore holds column 1, and its lower pixel is 0x201.
  set.addStrip(3, *pic, 5);
  EXPECT_EQ(set.frame(0), nullptr);
  ASSERT_NE(set.frame(3), nullptr);
  ASSERT_NE(set.frame(4), nullptr);
  EXPECT_EQ(set.frame(3)->width, 1);
  EXPECT_EQ(set.frame(4)->pixel(0, 1), 0x201);
  EXPECT_EQ(set.width(), 0);  // frame 0 is still missing
  set.addStrip(0, *pic, 3);
  EXPECT_EQ(set.frame(2)->pixel(0, 0), 0x102);
  EXPECT_EQ(set.width(), 1);
  // A count of zero must be handled before the width is divided by it, and it must leave the set
  // usable.
  set.addStrip(0, *pic, 0);  // nothing to cut
  EXPECT_EQ(set.frame(5), nullptr);
  pic->freePixels();
  delete pic;
}

// A resource that cannot be found still yields surfaces of width 0, so code that asks for a frame
// by a valid index gets a pointer it can follow.
TEST(ImageSet, MissingPicturesGiveEmptyFramesNotNulls) {
  ImageSet frames(60000, 3);
  ASSERT_EQ(frames.count, 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(frames.frame(i), nullptr);
    EXPECT_EQ(frames.frame(i)->width, 0);
  }
  StripImageSet strips(60000, 4);
  ASSERT_NE(strips.frame(3), nullptr);
  EXPECT_EQ(strips.width(), 0);
  RotatedImageSet rotated(60000, 10);
  uint8_t flags = 0;
  ASSERT_NE(rotated.frameFor(100, flags), nullptr);
  EXPECT_EQ(rotated.frame(9)->width, 0);
}

// ---- headings ----------------------------------------------------------------

TEST(RotatedImageSet, FrameAndFlagsForAHeading) {
  // Ten frames cover 0 to 45 degrees in steps of 45 / 9 = 5. Angle 200 uses frame 4, a turn of 20
  // degrees, with flags 3, which negate both axes: 20 + 180 = 200. Angle 65535 is not reduced
  // modulo 360, as the remainder 15 would select frame 3 and frame 0 is expected.
  RotatedImageSet ten(picture(8, 8, [](int, int) -> uint16_t { return 1; }), 10);
  // With a single frame the flags alone choose the nearest quarter turn: 45 to 135 gives 5, 136 to
  // 225 gives 1, 226 to 315 gives 4, and the rest 0.
  RotatedImageSet one(picture(8, 8, [](int, int) -> uint16_t { return 1; }), 1);
  EXPECT_EQ(ten.kind, ImageSet::Rotated);
  struct Case {
    RotatedImageSet* set;
    uint16_t angle;
    int frame;
    uint8_t flags;
  } cases[] = {
      {&ten, 0, 0, 0},   {&ten, 45, 9, 0},  {&ten, 90, 0, 7},   {&ten, 180, 0, 1},   {&ten, 200, 4, 3},
      {&ten, 270, 0, 4}, {&ten, 359, 0, 2}, {&ten, 360, 0, 0},  {&ten, 60, 6, 7},    {&ten, 120, 6, 5},
      {&ten, 300, 6, 6}, {&ten, 4, 0, 0},   {&ten, 5, 1, 0},    {&ten, 65535, 0, 0}, {&one, 100, 0, 5},
      {&one, 300, 0, 4}, {&one, 44, 0, 0},  {&one, 45, 0, 5},   {&one, 135, 0, 5},   {&one, 136, 0, 1},
      {&one, 225, 0, 1}, {&one, 226, 0, 4}, {&one, 315, 0, 4},  {&one, 316, 0, 0},   {&one, 360, 0, 0},
  };
  for (const Case& c : cases) {
    // Preset to a value that is not a valid orientation, so a call that forgets to write the flags
    // is caught even where 0 is expected.
    uint8_t flags = 0xAA;
    Surface* s = c.set->frameFor(c.angle, flags);
    EXPECT_EQ(s, c.set->frame(static_cast<uint16_t>(c.frame))) << c.set->count << " frames, angle " << c.angle;
    EXPECT_EQ(flags, c.flags) << c.set->count << " frames, angle " << c.angle;
  }
}

// Where a heading pointing right in the source ends up once blitted with the
// flags (T(u, v) of the blitter's orientation table, applied to a vector).
double shownAngle(double sourceDegrees, uint8_t flags) {
  double rad = sourceDegrees * std::numbers::pi / 180, dx = std::cos(rad), dy = std::sin(rad);
  // The result is kept apart from dx and dy because the swapping cases need both original
  // components. Flags 7 exchange them, turning 30 degrees into 60; flags 0 match no case and leave
  // the vector alone.
  double x = dx, y = dy;
  switch (flags) {
    case 1: x = -dx; break;
    case 2: y = -dy; break;
    case 3: x = -dx, y = -dy; break;
    case 4: x = -dy, y = -dx; break;
    case 5: x = -dy, y = dx; break;
    case 6: x = dy, y = -dx; break;
    case 7: x = dy, y = dx; break;
  }
  double a = std::atan2(y, x) * 180 / std::numbers::pi;
  // atan2 answers between -180 and 180, so negative results are moved up to match headings counted
  // from 0 to 359.
  return a < 0 ? a + 360 : a;
}

TEST(RotatedImageSet, EveryHeadingIsShownWithinHalfAStep) {
  for (int count : {10, 6, 4, 2, 1}) {
    RotatedImageSet set(picture(4, 4, [](int, int) -> uint16_t { return 1; }), static_cast<uint16_t>(count));
    double step = count > 1 ? 45 / (count - 1) : 90;
    for (int a = 0; a < 360; ++a) {
      uint8_t flags = 0;
      Surface* s = set.frameFor(static_cast<uint16_t>(a), flags);
      int f = -1;
      // The set returns just a surface, so its frame number, and with it the turn, is recovered by
      // comparing pointers.
      for (int i = 0; i < count; ++i)
        if (set.frame(static_cast<uint16_t>(i)) == s) f = i;
      ASSERT_GE(f, 0);
      double turned = count > 1 ? f * 45.0 / (count - 1) : 0;
      double off = std::fabs(shownAngle(turned, flags) - a);
      // Takes the shorter way round the circle: showing 0 for a heading of 359 is off by 1 degree,
      // not 359.
      off = std::min(off, 360 - off);
      // Integer steps round down, so a heading is at most one step short.
      EXPECT_LT(off, count > 1 ? step : 46.0) << count << " frames, angle " << a << " frame " << f
                                               << " flags " << int(flags);
    }
  }
}

// ---- rotated pictures --------------------------------------------------------

TEST(RotatedImageSet, ARayFromTheCentreTurnsClockwiseByEachStep) {
  // 32 x 32, a one-pixel ray from the centre to the right edge.
  Surface* pic = picture(32, 32, [](int x, int y) -> uint16_t { return y == 16 && x >= 16 ? 0xFFFF : 0; });
  RotatedImageSet set(pic, 10);
  EXPECT_EQ(set.frame(0), pic);  // the picture itself
  for (int f = 1; f < 10; ++f) {
    const Surface& s = *set.frame(static_cast<uint16_t>(f));
    ASSERT_EQ(s.width, 32);
    double th = f * 5 * std::numbers::pi / 180;
    // Every lit pixel lies on the ray (y grows downward: clockwise), and the
    // ray is unbroken out to radius 13.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        if (!s.pixel(x, y)) continue;
        // These are the pixel's coordinates in axes turned by the same angle: distance along the
        // ray and distance to its side. A margin of 1.5 pixels allows for rounding and blended
        // edges while still rejecting a ray on the opposite side or turned the wrong way.
        double along = (x - 16) * std::cos(th) + (y - 16) * std::sin(th);
        double across = -(x - 16) * std::sin(th) + (y - 16) * std::cos(th);
        EXPECT_GT(along, -1.5) << "frame " << f << " at " << x << "," << y;
        EXPECT_LT(std::fabs(across), 1.5) << "frame " << f << " at " << x << "," << y;
      }
    for (int r = 2; r <= 13; ++r) {
      int cx = 16 + static_cast<int>(std::lround(r * std::cos(th)));
      int cy = 16 + static_cast<int>(std::lround(r * std::sin(th)));
      bool lit = false;
      // The exact point may fall between pixels, so one lit pixel in the 3 x 3 block around it is
      // enough. Radius 13 keeps that block inside the picture: 16 + 13 + 1 = 30.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) lit = lit || s.pixel(cx + dx, cy + dy);
      EXPECT_TRUE(lit) << "frame " << f << " radius " << r;
    }
  }
}

TEST(RotatedImageSet, ASymmetricCrossBecomesADiagonalCrossAtFortyFiveDegrees) {
  // A plus sign three pixels thick through the centre of a 24 x 24 picture.
  Surface* pic = picture(24, 24, [](int x, int y) -> uint16_t {
    return (std::abs(x - 12) <= 1 && y >= 2 && y <= 22) || (std::abs(y - 12) <= 1 && x >= 2 && x <= 22) ? 0x07E0 : 0;
  });
  RotatedImageSet set(pic, 10);
  const Surface& x45 = *set.frame(9);
  // The arms reach 10 pixels from the centre, and on the diagonal that is 10 / 1.414, about 7
  // pixels in each direction, so the check stops at 7.
  for (int r = 3; r <= 7; ++r) {
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        EXPECT_EQ(x45.pixel(12 + sx * r, 12 + sy * r), 0x07E0) << r << " " << sx << " " << sy;
        // The arms have left the axes.
        EXPECT_EQ(x45.pixel(12 + sx * (r + 2), 12), 0);
        EXPECT_EQ(x45.pixel(12, 12 + sy * (r + 2)), 0);
      }
  }
  // Inside the arms all four neighbours are set, so the mix of equal colours
  // stays that colour to within the truncation.
  for (int f = 1; f < 10; ++f) {
    const Surface& s = *set.frame(static_cast<uint16_t>(f));
    uint16_t c = s.pixel(12, 12);
    // Blending may lose one step of green, from 63 to 62, which is 0x07C0. Red and blue must stay
    // at zero.
    EXPECT_GE(c, 0x07C0) << f;
    EXPECT_LE(c, 0x07E0) << f;
    EXPECT_EQ(c & 0xF81F, 0) << f;
  }
}

TEST(RotatedImageSet, AnOddSizeLeavesTheLastColumnAndRowEmpty) {
  Surface* pic = picture(15, 15, [](int, int) -> uint16_t { return 0xF800; });
  RotatedImageSet set(pic, 4);
  for (int f = 1; f < 4; ++f) {
    const Surface& s = *set.frame(static_cast<uint16_t>(f));
    for (int i = 0; i < 15; ++i) {
      EXPECT_EQ(s.pixel(14, i), 0);
      EXPECT_EQ(s.pixel(i, 14), 0);
    }
    // The centre must be lit, or a frame that was left wholly empty would satisfy the border
    // checks too.
    EXPECT_NE(s.pixel(7, 7), 0);
  }
}

// ---- explosions --------------------------------------------------------------

TEST(ExplosionImageSet, LevelsRiseThenFade) {
  // The rise matches 16 * e / 9 rounded down, for example 16 * 5 / 9 = 8, and reaches 16 at frame
  // 9. It holds through frame 11 and then loses one level every two frames, ending at 13.
  const int want[18] = {0, 1, 3, 5, 7, 8, 10, 12, 14, 16, 16, 16, 15, 15, 14, 14, 13, 13};
  for (int e = 0; e < 18; ++e) EXPECT_EQ(ExplosionImageSet::level(e, 18), want[e]) << e;
}

TEST(ExplosionImageSet, FramesFromAFixedSeed) {
  // The first two sets share a seed and must agree in every pixel; the third has another seed and
  // must differ from the first somewhere.
  ExplosionImageSet a(48, 18, 1234), b(48, 18, 1234), c(48, 18, 99);
  EXPECT_EQ(a.kind, ImageSet::Frames);
  ASSERT_EQ(a.count, 18);
  EXPECT_EQ(a.width(), 48);
  EXPECT_EQ(a.height(), 48);
  std::set<uint16_t> palette(std::begin(ExplosionImageSet::palette), std::end(ExplosionImageSet::palette));
  bool differs = false;
  int brightest = 0, brightestFrame = -1;
  for (int e = 0; e < 18; ++e) {
    const Surface& s = *a.frame(static_cast<uint16_t>(e));
    int lit = 0, white = 0;
    for (int i = 0; i < 48 * 48; ++i) {
      uint16_t p = s.pixels[i];
      ASSERT_TRUE(palette.count(p)) << "frame " << e << " pixel " << i;
      ASSERT_EQ(p, b.frame(static_cast<uint16_t>(e))->pixels[i]);
      differs = differs || p != c.frame(static_cast<uint16_t>(e))->pixels[i];
      lit += p != 0;
      white += p == 0xFFFF;
      // Level 0 adds no heat, so the first frame is black throughout.
      if (e == 0) {
        EXPECT_EQ(p, 0);
      }
    }
    for (int i = 0; i < 48; ++i) {
      EXPECT_EQ(s.pixel(i, 0), 0);
      EXPECT_EQ(s.pixel(0, i), 0);
    }
    // The strict comparison keeps the earliest of several equally white frames.
    if (white > brightest) brightest = white, brightestFrame = e;
    if (e >= 3) {
      EXPECT_GT(lit, 0) << e;
    }
  }
  EXPECT_TRUE(differs);
  // The particles start together, so the heat piles up at the centre early on.
  EXPECT_GT(brightest, 0);
  EXPECT_LE(brightestFrame, 12);
  EXPECT_EQ(a.frame(9)->pixel(24, 24), 0xFFFF);
}

TEST(ExplosionImageSet, HeatIsTheSumOfEveryParticlesFalloff) {
  // Two frames: frame 1 has level 16 and every particle has moved once from
  // the centre by its first velocities, drawn from the same generator.
  constexpr int size = 32;
  ExplosionImageSet set(size, 2, 5);
  Random rng(5);
  std::vector<int> heat(size * size, 0);
  for (int i = 0; i < ExplosionImageSet::particleCount; ++i) {
    // Velocities are 16.16 fixed point, where 65536 is one pixel. The row component is drawn
    // before the column component, and this order must match the set's own or the two generators
    // would assign different values.
    int vp = rng.next() * 4 - 65534, vq = rng.next() * 4 - 65534;
    // The shift rounds toward negative infinity, so a particle moved up by even 1/65536 of a pixel
    // lands in row 15, not 16.
    int row0 = (16 * 65536 + vp) >> 16, col0 = (16 * 65536 + vq) >> 16;
    // Row 0 and column 0 are skipped because explosion frames leave them black.
    for (int row = 1; row < size; ++row)
      for (int col = 1; col < size; ++col) {
        int a = std::abs(row - row0), b = std::abs(col - col0);
        // Heat halves for every two steps of distance: 16 at the particle, 16 >> 2 = 4 when a + b
        // is 4, and 0 from 10 upward. Nothing negative is added, so capping at 63 after each
        // particle gives the same result as capping the final sum.
        if (a <= 6 && b <= 6) heat[row * size + col] = std::min(63, heat[row * size + col] + (16 >> ((a + b) / 2)));
      }
  }
  int dim = 0;
  for (int i = 0; i < size * size; ++i) {
    // Dividing by 4 maps heat 0 to 63 onto palette entries 0 to 15.
    EXPECT_EQ(set.frame(1)->pixels[i], ExplosionImageSet::palette[heat[i] / 4]) << i % size << "," << i / size;
    dim += heat[i] > 0 && heat[i] < 63;
  }
  EXPECT_GT(dim, 20);  // the falloff is seen, not only the capped core
}

}  // namespace
