// The fast blit paths against a slow reference written pixel by pixel from the
// rules, plus the hand-computed values of the individual modes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/blitter.h"
#include "engine/color.h"
#include "tests/support/test_rng.h"

namespace {

// Test pictures need many zero pixels, since zero is transparent in the keyed modes and in the
// overlap test. A plain random 16-bit value would almost never be zero; here a quarter of the
// draws are forced to it.
struct Rng : testing_support::Rng {
  using testing_support::Rng::Rng;
  // Mostly random colours, with transparent pixels and the channel extremes.
  uint16_t pixel() {
    switch (next() % 8) {
      case 0:
      case 1: return 0;
      case 2: return 0xFFFF;
      // Shifts by 0, 5 or 10 give 0xF800, 0x07C0 or 0x003E. The first is full red, the second
      // green without its lowest bit, and the last blue 30 with green 1, so it straddles two
      // channels.
      case 3: return static_cast<uint16_t>(0xF800 >> (next() % 3 * 5));
      default: return static_cast<uint16_t>(next());
    }
  }
};

// Owns the pixels of one surface and frees them at the end of its scope, also when an ASSERT
// leaves the test early. Copying is deleted so that one Pic alone frees what it created.
struct Pic {
  Surface s;
  Pic(int w, int h) { s.create(w, h); }
  ~Pic() { s.freePixels(); }
  Pic(const Pic&) = delete;
  Pic& operator=(const Pic&) = delete;
  uint16_t& at(int x, int y) { return s.pixels[y * s.width + x]; }
  void randomise(Rng& r) {
    for (int i = 0; i < s.width * s.height; ++i) s.pixels[i] = r.pixel();
  }
  // Takes the whole surface, whatever the clip, so comparing two copies also catches a write
  // outside the clip.
  std::vector<uint16_t> copy() const { return {s.pixels, s.pixels + s.width * s.height}; }
};

// ---- Reference: the rules read literally, one pixel at a time. ----

uint16_t channels(int r5, int g6, int b5) { return static_cast<uint16_t>(r5 << 11 | g6 << 5 | b5); }

// Spreading moves green to the upper half and leaves gaps between the channels for the products
// with a, which runs from 0 to 31. Negative differences borrow across the gaps, and the final mask
// removes that. The destination's share is at most 31/32: s 0xF800 over d 0x001F at a = 31 gives
// blue 31 * 31 / 32 = 30 and red 0, so 0x001E.
uint16_t refPacked(uint16_t s, uint16_t d, uint32_t a) {
  uint32_t S = (s | static_cast<uint32_t>(s) << 16) & 0x07E0F81F;
  uint32_t D = (d | static_cast<uint32_t>(d) << 16) & 0x07E0F81F;
  uint32_t R = (S + (((D - S) * a) >> 5)) & 0x07E0F81F;
  return static_cast<uint16_t>((R | R >> 16) & 0xFFFF);
}

// Halving first leaves the top bit of each channel free to catch the carry, and a carry fills its
// channel. The masks drop the lowest bit of red and green, and the shifts that of blue, so 0x1234
// on black gives 0x1214. Doubling moves green's carry into red's lowest bit: 0xF800 on 0xF800
// gives 0xF000, while white on white keeps red at 31.
uint16_t refAdd(uint16_t s, uint16_t d) {
  uint32_t h = ((d & 0xF7DF) >> 1) + ((s & 0xF7DF) >> 1);
  if (h & 0x8000) h |= 0xF800;
  if (h & 0x0400) h |= 0x07E0;
  if (h & 0x0010) h |= 0x001F;
  return static_cast<uint16_t>((h << 1) & 0xFFFF);
}

// The new destination pixel, or d itself where the rule leaves it.
uint16_t refRule(int mode, uint16_t p, uint16_t s, uint16_t d, bool scaled) {
  const int r5 = s >> 11, g6 = (s >> 5) & 63, b5 = s & 31;
  // In modes 7, 8, 13 and 15 a zero source pixel is a colour like any other; elsewhere it leaves
  // the destination alone.
  const bool keyed = !(mode == 7 || mode == 8 || mode == 13 || mode == 15);
  if (keyed && s == 0) return d;
  if (mode <= 5) {
    uint16_t c = s;
    // A 5-bit channel moved into green is doubled and green moved into a 5-bit place is halved, so
    // green's lowest bit is lost or zero in every swap but mode 4, which leaves green in place.
    if (mode == 1) c = channels(r5, b5 << 1, g6 >> 1);
    if (mode == 2) c = channels(g6 >> 1, b5 << 1, r5);
    if (mode == 3) c = channels(g6 >> 1, r5 << 1, b5);
    if (mode == 4) c = channels(b5, g6, r5);
    if (mode == 5) c = channels(b5, r5 << 1, g6 >> 1);
    // Clearing each channel's lowest bit lets the sum be halved without a bit falling into the
    // next channel. The sum is an int, so its 17th bit survives: 0xF800 with p 0xFFFF is 0xF000 +
    // 0xF7DE = 0x1E7DE, halved to 0xF3EF. A p of 0x0821 has only the cleared bits and does not
    // tint.
    if (p & 0xF7DE) c = static_cast<uint16_t>(((c & 0xF7DE) + (p & 0xF7DE)) >> 1);
    return c;
  }
  switch (mode) {
    // The source serves only as a mask here. 0x7BEF removes the bits that the shift pushes from
    // one channel into the top of the next.
    case 6: return static_cast<uint16_t>((d >> 1) & 0x7BEF);
    case 7: return s;
    case 8:
      // The whole parameter must equal 128 for this branch; 0x0180 has the same low byte but goes
      // through refPacked. The first term restores the lowest bit where both pixels have it:
      // 0x0821 averaged with itself stays 0x0821, where the halved sum alone would give 0.
      if (p == 128) return static_cast<uint16_t>((s & d & 0x0821) + (((s & 0xF7DE) + (d & 0xF7DE)) >> 1));
      return refPacked(s, d, (p & 0xFF) >> 3);
    case 9: return refPacked(s, d, (p & 0xFF) >> 3);
    case 10: return refAdd(s, d);
    case 11: return p;
    case 12: return scaled ? d : static_cast<uint16_t>(s | p);
    case 13: return s ? 0xFFFF : 0;
    // Green counts double because it has six bits. The sum is at most 125, so g fits five bits,
    // and the multiplier places g in red and blue and 2g in green. Red 31 alone gives 31 >> 2 = 7,
    // which is 0x39C7.
    case 15: {
      if (scaled) return d;
      const int g = (g6 + r5 + b5) >> 2;
      return blendColor(static_cast<uint16_t>(g * 0x0841), d, p & 0xFF);
    }
    default: return d;
  }
}

// T(u, v) of the orientation table, as a source (x, y).
void orient(int flags, int W, int H, int u, int v, int& x, int& y) {
  // Flags 4 to 7 swap the axes and measure both from W, so they stay inside the source only when
  // it is square.
  switch (flags & 7) {
    case 0: x = u, y = v; break;
    case 1: x = W - 1 - u, y = v; break;
    case 2: x = u, y = H - 1 - v; break;
    case 3: x = W - 1 - u, y = H - 1 - v; break;
    case 4: x = W - 1 - v, y = W - 1 - u; break;
    case 5: x = v, y = W - 1 - u; break;
    case 6: x = W - 1 - v, y = u; break;
    default: x = v, y = u; break;
  }
}

int refBlit(Surface& dst, const Surface& src, int x, int y, const Rect* sr, int mode, uint16_t p, int flags) {
  // An unknown mode is answered before any clipping, so it returns 1 even where nothing would be
  // visible. refBlitScaled tests in the opposite order.
  if (mode > 15) return 1;
  int sL = 0, sT = 0, sR = src.width, sB = src.height;
  if (sr) sL = sr->left, sT = sr->top, sR = sr->right, sB = sr->bottom;
  // The shadow's box is half the source in each direction, rounded down: 5 columns give 2, sampled
  // at offsets 0 and 2.
  if (mode == 6) sR = sL + (sR - sL) / 2, sB = sT + (sB - sT) / 2;
  const int bw = sR - sL, bh = sB - sT;
  if (bw <= 0 || bh <= 0) return 0;
  Rect box = Rect::make(x, y, x + bw, y + bh);
  if (box.clip(dst.clip)) return 0;
  for (int j = 0; j < bh; ++j)
    for (int i = 0; i < bw; ++i) {
      // The loops run over the unclipped box and skip pixels, so clipping never shifts which
      // source pixel lands where. This is also the only bounds check before the write below, so
      // the clip must lie inside dst.
      if (!dst.clip.contains(static_cast<int16_t>(x + i), static_cast<int16_t>(y + j))) continue;
      // u and v count from the corner of the whole picture, not of the rectangle, and orient
      // mirrors them about the whole picture. With a width of 16, a rectangle starting at column 2
      // and flag 1 reads column 13 first.
      int u = sL + i, v = sT + j, sx, sy;
      if (mode == 6) u = sL + 2 * i, v = sT + 2 * j;
      // Mode 7 ignores the flags here, though refBlitScaled does apply them to it.
      if (mode == 7)
        sx = u, sy = v;
      else
        orient(flags, src.width, src.height, u, v, sx, sy);
      const uint16_t s = src.pixel(sx, sy);
      uint16_t& d = dst.pixels[(y + j) * dst.width + x + i];
      // The overlap test writes nothing. It returns 0 at the first pair of nonzero pixels, the
      // same result as for a box clipped away, and 1 when no pair is found.
      if (mode == 14) {
        if (s && d) return 0;
        continue;
      }
      d = refRule(mode, p, s, d, false);
    }
  return 1;
}

// The scale table exactly as described: a 16-bit accumulator over the whole
// unclipped length.
std::vector<int> refScaleMap(int srcLen, int dstLen) {
  // Each step adds srcLen - 1 and moves on one source pixel for every dstLen reached. From 4 to 8
  // the accumulator runs 3, 6, 9 (1 left, index 1), 4, 7, 10 (2 left, index 2), 5, 8 (0 left,
  // index 3), giving 0 0 1 1 1 2 2 3. Without wrapping, the last entry is srcLen - 1.
  std::vector<int> m(dstLen);
  uint16_t a = 0;
  int e = 0;
  for (int i = 0; i < dstLen; ++i) {
    // The step comes before the store, so a shrunken picture need not begin at source pixel 0:
    // from 240 to 120 the first sum, 239, already reaches index 1.
    a = static_cast<uint16_t>(a + srcLen - 1);
    while (a >= dstLen) a = static_cast<uint16_t>(a - dstLen), ++e;
    m[i] = e;
  }
  return m;
}

int refBlitScaled(Surface& dst, const Surface& src, const Rect& dr, const Rect& sr, int mode, uint16_t p,
                  int flags) {
  Rect c = dr;
  // An empty or fully clipped box gives 0 even for modes that draw nothing; only a visible one
  // gets their 1.
  if (c.clip(dst.clip)) return 0;
  if (mode == 12 || mode >= 15) return 1;
  const int dw = dr.width(), dh = dr.height();
  std::vector<int> cols = refScaleMap(sr.width(), dw), rows = refScaleMap(sr.height(), dh);
  // cols follows the destination's columns and rows its rows. Under flag 4 cols picks source rows
  // instead, so the flags that reverse it are those where orient counts y down from W - 1: 4 and
  // 5.
  bool revC, revR;
  if (flags & 4)
    revC = (flags & 7) == 4 || (flags & 7) == 5, revR = (flags & 7) == 4 || (flags & 7) == 6;
  else
    revC = flags & 1, revR = flags & 2;
  // The finished table is turned round, which differs from counting down from the last source
  // pixel. From 4 to 8 it gives 3 2 2 1 1 1 0 0, not 3 3 2 2 2 1 1 0.
  if (revC)
    for (int i = 0; i < dw / 2; ++i) std::swap(cols[i], cols[dw - 1 - i]);
  if (revR)
    for (int j = 0; j < dh / 2; ++j) std::swap(rows[j], rows[dh - 1 - j]);
  for (int j = 0; j < dh; ++j)
    for (int i = 0; i < dw; ++i) {
      const int x = dr.left + i, y = dr.top + j;
      if (!dst.clip.contains(static_cast<int16_t>(x), static_cast<int16_t>(y))) continue;
      // Unlike refBlit, orientation acts within the source rectangle, so a mirrored part shows the
      // same pixels as the unmirrored one.
      const uint16_t s = (flags & 4) ? src.pixel(sr.left + rows[j], sr.top + cols[i])
                                     : src.pixel(sr.left + cols[i], sr.top + rows[j]);
      uint16_t& d = dst.pixels[y * dst.width + x];
      if (mode == 14) {
        if (s && d) return 0;
        continue;
      }
      d = refRule(mode, p, s, d, true);
    }
  return 1;
}

uint16_t randomParam(Rng& r) {
  // Values where the rules branch or reach an end: 128 selects mode 8's exact average, 0 and
  // 0x0821 switch the tint off, and 0 and 255 are the end levels of the blends. Purely random
  // parameters would seldom hit them.
  static const uint16_t special[] = {0, 128, 255, 0xFFFF, 0x0821, 0xF800, 0x00FF};
  return r.next() % 3 ? static_cast<uint16_t>(r.next()) : special[r.next() % 7];
}

// A clip inside the 60 x 50 destination: whole, empty, or random.
Rect randomClip(Rng& r, int w, int h) {
  // Every clip must stay within w x h, because the references index the pixels with no other
  // bounds check.
  switch (r.next() % 6) {
    case 0: return Rect::make(0, 0, w, h);
    case 1: {
      const int x = r.in(0, w), y = r.in(0, h);
      return Rect::make(x, y, x, y + r.in(0, 5));  // no width
    }
    default: {
      const int l = r.in(0, w - 1), t = r.in(0, h - 1);
      return Rect::make(l, t, r.in(l, w), r.in(t, h));
    }
  }
}

// ---- Random pictures: fast paths against the reference. ----

TEST(Blit, EveryModeAndOrientationMatchesTheReferenceOnRandomPictures) {
  Rng rng(12345);
  Pic dst(60, 50), want(60, 50);
  for (int round = 0; round < 60; ++round) {
    // Transposing flags are skipped for other shapes, so two rounds in three are square to give
    // them enough cases.
    const bool square = round % 3 != 0;
    const int W = rng.in(1, 40), H = square ? W : rng.in(1, 40);
    Pic src(W, H);
    src.randomise(rng);
    // Mode 16 is one past the last known mode and checks the result for unknown ones.
    for (int mode = 0; mode <= 16; ++mode)
      for (int flags = 0; flags < 8; ++flags) {
        if ((flags & 4) && !square) continue;
        dst.randomise(rng);
        dst.s.clip = randomClip(rng, 60, 50);
        // Both sides start each case from equal pixels and an equal clip, so a mismatch belongs to
        // the case named in the message.
        std::memcpy(want.s.pixels, dst.s.pixels, 60 * 50 * 2);
        want.s.clip = dst.s.clip;
        // Positions that cross every side, and some that miss entirely.
        const int x = rng.in(-W - 2, 62), y = rng.in(-H - 2, 52);
        Rect sr;
        const Rect* srp = nullptr;
        if (mode != 6 && rng.next() % 2) {
          const int l = rng.in(0, W - 1), t = rng.in(0, H - 1);
          sr = Rect::make(l, t, rng.in(l, W), rng.in(t, H));
          srp = &sr;
        }
        const uint16_t p = randomParam(rng);
        const int expected = refBlit(want.s, src.s, x, y, srp, mode, p, flags);
        const int got = blit(dst.s, src.s, static_cast<int16_t>(x), static_cast<int16_t>(y), srp,
                             static_cast<uint16_t>(mode), p, static_cast<uint8_t>(flags));
        ASSERT_EQ(got, expected) << "mode " << mode << " flags " << flags << " round " << round;
        ASSERT_EQ(dst.copy(), want.copy()) << "mode " << mode << " flags " << flags << " round " << round;
      }
  }
}

TEST(BlitScaled, EveryModeAndOrientationMatchesTheReferenceOnRandomPictures) {
  Rng rng(777);
  Pic dst(60, 50), want(60, 50);
  for (int round = 0; round < 60; ++round) {
    const int W = rng.in(1, 40), H = rng.in(1, 40);
    Pic src(W, H);
    src.randomise(rng);
    for (int mode = 0; mode <= 16; ++mode)
      for (int flags = 0; flags < 8; ++flags) {
        dst.randomise(rng);
        dst.s.clip = randomClip(rng, 60, 50);
        std::memcpy(want.s.pixels, dst.s.pixels, 60 * 50 * 2);
        want.s.clip = dst.s.clip;
        // Transposing reads need a square source rectangle.
        const int l = rng.in(0, W - 1), t = rng.in(0, H - 1);
        // The source sides start at 1 because refScaleMap cannot take 0: it would add -1, wrap the
        // 16-bit accumulator to 65535 and step far outside the source.
        int sw = rng.in(1, W - l), sh = rng.in(1, H - t);
        if (flags & 4) sw = sh = std::min(sw, sh);
        const Rect sr = Rect::make(l, t, l + sw, t + sh);
        const int dx = rng.in(-30, 55), dy = rng.in(-30, 45);
        // Sides from 0 to 70 cover an empty box, shrinking, growing and boxes larger than the
        // destination.
        const Rect dr = Rect::make(dx, dy, dx + rng.in(0, 70), dy + rng.in(0, 70));
        const uint16_t p = randomParam(rng);
        const int expected = refBlitScaled(want.s, src.s, dr, sr, mode, p, flags);
        const int got =
            blitScaled(dst.s, src.s, dr, sr, static_cast<uint16_t>(mode), p, static_cast<uint8_t>(flags));
        ASSERT_EQ(got, expected) << "mode " << mode << " flags " << flags << " round " << round;
        ASSERT_EQ(dst.copy(), want.copy()) << "mode " << mode << " flags " << flags << " round " << round;
      }
  }
}

// The blends run per channel in 16-bit lanes; the rules define them on the
// spread 32-bit form. Every level, on pairs that include the channel extremes.
TEST(Blit, BlendsMatchTheReferenceAtEveryLevel) {
  Rng rng(4);
  Pic src(1024, 1), dst(1024, 1), want(1024, 1);
  for (uint16_t mode : {8, 9, 15, 10})
    for (int level = 0; level < 256; ++level) {
      src.randomise(rng);
      dst.randomise(rng);
      std::memcpy(want.s.pixels, dst.s.pixels, 1024 * 2);
      // The blends take their level from the low byte alone, so random upper bits must not change
      // the result. Mode 8 at level 128 is the exception: it takes the exact average only if the
      // upper byte is 0.
      const uint16_t p = static_cast<uint16_t>(level | (rng.next() & 0xFF00));
      ASSERT_EQ(blit(dst.s, src.s, 0, 0, nullptr, mode, p, 0), refBlit(want.s, src.s, 0, 0, nullptr, mode, p, 0));
      ASSERT_EQ(dst.copy(), want.copy()) << "mode " << mode << " level " << level;
    }
}

// Non-square sources with transposing flags are outside the contract: the
// result is ours to choose, but nothing outside the source may be read and
// nothing outside the clip written (the sanitizer watches the reads).
TEST(Blit, TransposingANonSquareSourceStaysInsideBothSurfaces) {
  Rng rng(99);
  Pic dst(40, 40);
  for (int round = 0; round < 40; ++round) {
    Pic src(rng.in(1, 30), rng.in(1, 30));
    src.randomise(rng);
    dst.randomise(rng);
    const auto before = dst.copy();
    // The clip leaves a border of 5 pixels on each side, so a stray write lands on real pixels and
    // shows up in the comparison.
    dst.s.clip = Rect::make(5, 5, 35, 35);
    const int x = rng.in(-20, 40), y = rng.in(-20, 40);
    const Rect sr = Rect::make(0, 0, src.s.width, src.s.height);
    const Rect dr = Rect::make(x, y, x + rng.in(1, 50), y + rng.in(1, 50));
    const uint8_t flags = static_cast<uint8_t>(4 + rng.in(0, 3));
    blit(dst.s, src.s, static_cast<int16_t>(x), static_cast<int16_t>(y), nullptr, 0, 0, flags);
    blitScaled(dst.s, src.s, dr, sr, 0, 0, flags);
    const auto after = dst.copy();
    for (int py = 0; py < 40; ++py)
      for (int px = 0; px < 40; ++px)
        if (!dst.s.clip.contains(static_cast<int16_t>(px), static_cast<int16_t>(py))) {
          ASSERT_EQ(after[py * 40 + px], before[py * 40 + px]);
        }
  }
}

// ---- Hand-computed values. ----

TEST(Blit, PixelRules) {
  // These values do not come from refRule, so they also catch a mistake that it shares with the
  // fast paths. That matters most for mode 15, where refRule calls the engine's own blendColor.
  struct Case {
    uint16_t mode, param, s, d, want;
  } cases[] = {
      {0, 0x0821, 0x1234, 0x5555, 0x1234},  // tint part 0: untinted
      {0, 0xFFFF, 0xF800, 0x0000, 0xF3EF},  // the hit flash on pure red
      {0, 0xFFFF, 0x0000, 0x5555, 0x5555},  // keyed
      {1, 0, 0xF81F, 0, 0xFFC0},            // blue into green's upper bits
      {1, 0, 0x07E0, 0, 0x001F},            // green's upper bits into blue
      {2, 0, 0xF800, 0, 0x001F},            // red into blue
      {3, 0, 0xF800, 0, 0x07C0},            // red into green
      {4, 0, 0x07FF, 0, 0xFFE0},            // green kept whole, blue into red
      {4, 0, 0x0020, 0, 0x0020},            // ... including its lowest bit
      {5, 0, 0x001F, 0, 0xF800},            // blue into red
      {8, 128, 0x0000, 0xFFFF, 0x7BEF},     // exact average even where s is 0
      {8, 128, 0x0821, 0x0821, 0x0821},
      {9, 128, 0x0000, 0x1234, 0x1234},     // keyed
      {9, 128, 0xFFFF, 0x0000, 0x7BEF},
      {9, 255, 0xF800, 0x001F, 0x001E},
      {10, 0, 0xFFFF, 0xFFFF, 0xFFFE},
      {10, 0, 0x1234, 0x0000, 0x1214},
      {11, 0x4321, 0x0001, 0xFFFF, 0x4321},
      {12, 0x0F00, 0x00F0, 0x0000, 0x0FF0},
      {13, 0, 0x0000, 0x1234, 0x0000},
      {13, 0, 0x0001, 0x1234, 0xFFFF},
      {15, 0, 0xFFFF, 0x0000, 0xFFDF},  // level 0: the grey itself (green 2g)
      {15, 0, 0xF800, 0x0000, 0x39C7},  // red 31 -> grey 7
      {15, 255, 0xFFFF, 0x0000, 0x0000},  // level 255: the destination (channels round down)
  };
  for (const Case& c : cases) {
    Pic src(1, 1), dst(1, 1);
    src.at(0, 0) = c.s;
    dst.at(0, 0) = c.d;
    EXPECT_EQ(blit(dst.s, src.s, 0, 0, nullptr, c.mode, c.param, 0), 1);
    EXPECT_EQ(dst.at(0, 0), c.want) << "mode " << c.mode << " s " << c.s;
  }
}

TEST(Blit, ClippedAndMirroredPicture) {
  Pic src(16, 16), dst(240, 320);
  // The + 1 keeps pixel (0, 0) from being zero, which mode 0 would skip, and every pixel has its
  // own value, so a shift by one shows.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) src.at(x, y) = static_cast<uint16_t>(0x100 * y + x + 1);
  EXPECT_EQ(blit(dst.s, src.s, -4, -3, nullptr, 0, 0, 0), 1);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(dst.at(x, y), src.at(x + 4, y + 3));
  EXPECT_EQ(dst.at(12, 0), 0);
  EXPECT_EQ(dst.at(0, 13), 0);
  blit(dst.s, src.s, -4, -3, nullptr, 0, 0, BlitFlags::MirrorX);
  // Column x of the screen is column x + 4 of the box, and mirroring reads 15 - (x + 4) = 11 - x.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(dst.at(x, 0), src.at(11 - x, 3));
}

TEST(Blit, QuarterTurnOfThreeByThree) {
  Pic src(3, 3), dst(3, 3);
  const char* rows = "abcdefghi";
  for (int i = 0; i < 9; ++i) src.s.pixels[i] = static_cast<uint16_t>(rows[i]);
  // Flags 5 read source (v, 2 - u), so the top row is the left column from the bottom up, g d a: a
  // clockwise quarter turn.
  blit(dst.s, src.s, 0, 0, nullptr, 0, 0, 5);
  std::string got;
  for (int i = 0; i < 9; ++i) got += static_cast<char>(dst.s.pixels[i]);
  EXPECT_EQ(got, "gdahebifc");
}

TEST(Blit, ShadowSamplesEverySecondPixelIntoHalfTheBox) {
  Pic src(16, 16), dst(20, 20);
  // A blit that sampled any odd row or column would meet a transparent pixel and leave white in
  // the box.
  for (int y = 0; y < 16; y += 2)
    for (int x = 0; x < 16; x += 2) src.at(x, y) = 1;  // only the sampled pixels are opaque
  dst.s.fill(0xFFFF);
  blit(dst.s, src.s, 0, 0, nullptr, BlitMode::Shadow, 0, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(dst.at(x, y), x < 8 && y < 8 ? 0x7BEF : 0xFFFF) << x << "," << y;
}

TEST(Blit, OverlapTestAndResults) {
  Pic a(4, 4), b(4, 4), big(8, 8);
  a.at(0, 0) = 1;
  b.at(3, 3) = 1;
  EXPECT_EQ(blit(b.s, a.s, 0, 0, nullptr, BlitMode::OverlapTest, 0, 0), 1);  // disjoint
  EXPECT_EQ(blit(b.s, a.s, 3, 3, nullptr, BlitMode::OverlapTest, 0, 0), 0);  // a(0,0) on b(3,3)
  EXPECT_EQ(blit(b.s, a.s, 9, 9, nullptr, BlitMode::OverlapTest, 0, 0), 0);  // clipped away
  EXPECT_EQ(b.at(3, 3), 1);                                                  // nothing written

  const auto before = big.copy();
  EXPECT_EQ(blit(big.s, a.s, 0, 0, nullptr, 16, 0, 0), 1);  // unknown mode
  big.s.clip = Rect::make(2, 2, 2, 8);
  EXPECT_EQ(blit(big.s, a.s, 0, 0, nullptr, 0, 0, 0), 0);  // empty clip
  const Rect none = Rect::make(1, 1, 1, 3);
  // Without this the empty clip set above would give the 0 by itself, and the empty source
  // rectangle would go untested.
  big.s.resetClip();
  EXPECT_EQ(blit(big.s, a.s, 0, 0, &none, 0, 0, 0), 0);  // source rectangle without width
  EXPECT_EQ(big.copy(), before);
}

TEST(Blit, ClipWiderThanTheSurfaceStaysInsideThePixels) {
  Pic src(10, 10), dst(8, 8);
  src.s.fill(0x1234);
  // The clip reaches past the surface on all sides, so the blit has to limit itself to the surface
  // as well. The references cannot be used here, as they trust the clip for their bounds.
  dst.s.clip = Rect::make(-20, -20, 100, 100);
  EXPECT_EQ(blit(dst.s, src.s, -1, -1, nullptr, 7, 0, 0), 1);
  EXPECT_EQ(blitScaled(dst.s, src.s, Rect::make(-5, -5, 30, 30), src.s.clip, 0, 0, 0), 1);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(dst.s.pixels[i], 0x1234);
}

// ---- Scaled blit values. ----

std::vector<uint16_t> scaledRow(int srcW, int dstW, uint8_t flags) {
  // Each source pixel holds its own column number, so the drawn row is the index table itself. The
  // mode must be an opaque one, or column 0, whose value is 0, would be skipped.
  Pic src(srcW, 1), dst(dstW, 1);
  for (int x = 0; x < srcW; ++x) src.at(x, 0) = static_cast<uint16_t>(x);
  EXPECT_EQ(blitScaled(dst.s, src.s, Rect::make(0, 0, dstW, 1), src.s.clip, BlitMode::OpaqueRows, 0, flags), 1);
  return dst.copy();
}

TEST(BlitScaled, IndexTables) {
  EXPECT_EQ(scaledRow(4, 8, 0), (std::vector<uint16_t>{0, 0, 1, 1, 1, 2, 2, 3}));
  EXPECT_EQ(scaledRow(4, 8, BlitFlags::MirrorX), (std::vector<uint16_t>{3, 2, 2, 1, 1, 1, 0, 0}));
  EXPECT_EQ(scaledRow(4, 4, 0), (std::vector<uint16_t>{0, 1, 2, 3}));
  std::vector<uint16_t> odd;
  for (int i = 0; i < 120; ++i) odd.push_back(static_cast<uint16_t>(2 * i + 1));
  EXPECT_EQ(scaledRow(240, 120, 0), odd);
}

TEST(BlitScaled, HalfClippedDrawingShowsTheSamePixels) {
  Rng rng(5);
  Pic src(24, 24), whole(60, 60), half(60, 60);
  src.randomise(rng);
  const Rect dr = Rect::make(3, 7, 50, 41);
  for (uint8_t flags = 0; flags < 8; ++flags) {
    whole.s.fill(0);
    half.s.fill(0);
    // The clip cuts the box at column 26. Tables built for the visible part alone would squeeze
    // the picture into it; they must span all 47 columns of the box.
    half.s.clip = Rect::make(0, 0, 26, 60);
    blitScaled(whole.s, src.s, dr, src.s.clip, 7, 0, flags);
    blitScaled(half.s, src.s, dr, src.s.clip, 7, 0, flags);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) ASSERT_EQ(half.at(x, y), x < 26 ? whole.at(x, y) : 0);
  }
}

TEST(BlitScaled, ModesThatDrawNothingAndEmptyResults) {
  Pic src(4, 4), dst(8, 8);
  src.s.fill(0x1234);
  for (uint16_t mode : {12, 15, 16}) {
    EXPECT_EQ(blitScaled(dst.s, src.s, Rect::make(0, 0, 8, 8), src.s.clip, mode, 0xFFFF, 0), 1);
    EXPECT_EQ(dst.copy(), std::vector<uint16_t>(64, 0));
  }
  EXPECT_EQ(blitScaled(dst.s, src.s, Rect::make(8, 0, 12, 8), src.s.clip, 0, 0, 0), 0);
  // Mode 12 would return 1, but the box has no width and that test comes first.
  EXPECT_EQ(blitScaled(dst.s, src.s, Rect::make(2, 2, 2, 8), src.s.clip, 12, 0, 0), 0);
  // The source is nonzero everywhere, so this single destination pixel is enough for a hit.
  dst.at(5, 5) = 1;
  EXPECT_EQ(blitScaled(dst.s, src.s, Rect::make(0, 0, 8, 8), src.s.clip, BlitMode::OverlapTest, 0, 0), 0);
}

// A grown text sprite can be wider than 512 pixels: it is drawn whole, with
// the same tables as any other size.
TEST(BlitScaled, DrawingWiderThanFiveHundredTwelvePixels) {
  Rng rng(31);
  Pic src(300, 20), dst(900, 40), want(900, 40);
  src.randomise(rng);
  dst.randomise(rng);
  std::memcpy(want.s.pixels, dst.s.pixels, 900 * 40 * 2);
  // The box is 850 pixels wide and starts 50 left of the surface, so the wide table is also
  // entered partway.
  const Rect dr = Rect::make(-50, 2, 800, 38);
  // The surfaces are not reset between flags; both carry the same earlier drawings, so they stay
  // comparable.
  for (uint8_t flags : {0, 1, 3}) {
    EXPECT_EQ(blitScaled(dst.s, src.s, dr, src.s.clip, 0, 0, flags),
              refBlitScaled(want.s, src.s, dr, src.s.clip, 0, 0, flags));
    ASSERT_EQ(dst.copy(), want.copy());
  }
}

}  // namespace
