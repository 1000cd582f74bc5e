// Presentation of the back buffer in the three display modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "engine/surface.h"
#include "platform/headless/headless.h"
#include "tests/support/harness.h"
#include "tests/support/test_rng.h"

namespace {

using Display = std::unique_ptr<Surface>;

Display displayFor(int w, int h) {
  testing_support::freshMachine("present");
  platform::headless::setFrameBufferSize(w, h);
  return Display(Surface::createDisplay());
}

// ---- the three modes pixel by pixel, slowly ----

uint16_t avg(uint16_t p, uint16_t q) { return static_cast<uint16_t>(((p & 0xF7DE) + (q & 0xF7DE)) >> 1); }
uint16_t avgExact(uint16_t p, uint16_t q) { return static_cast<uint16_t>((p & q & 0x0821) + avg(p, q)); }

// Each source pixel a becomes a 2 x 2 block: a, the average toward its right
// neighbour b, toward the pixel c below it, and the average of the two
// horizontal averages of its row and the row below. The last column has no
// right neighbour and the last row no row below.
std::vector<uint16_t> doubledReference(const uint16_t* src) {
  std::vector<uint16_t> out(480 * 640);
  auto at = [&](int x, int y) { return src[y * 240 + x]; };
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) {
      const uint16_t a = at(x, y);
      uint16_t q[4];  // top left, top right, bottom left, bottom right
      if (y == 319) {
        q[0] = q[2] = a;
        q[1] = q[3] = x < 239 ? avg(a, at(x + 1, y)) : a;
      } else if (x == 239) {
        const uint16_t ac = avg(a, at(x, y + 1));
        q[0] = a;
        q[1] = avg(a, ac);
        q[2] = q[3] = ac;
      } else {
        const uint16_t b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
        q[0] = a;
        q[1] = avg(a, b);
        q[2] = avg(a, c);
        q[3] = avg(avg(a, b), avg(c, d));
      }
      for (int k = 0; k < 4; ++k) out[(2 * y + k / 2) * 480 + 2 * x + k % 2] = q[k];
    }
  return out;
}

// Each 4 x 4 block of the source gives a 3 x 3 block in columns 30-209; each
// output pixel is the exact average of the 2 x 2 source pixels at its place in
// the block. The 30 columns either side are never written.
std::vector<uint16_t> shrunkReference(const uint16_t* src, const std::vector<uint16_t>& before) {
  std::vector<uint16_t> out = before;
  auto at = [&](int x, int y) { return src[y * 240 + x]; };
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 180; ++x) {
      const int sx = 4 * (x / 3) + x % 3, sy = 4 * (y / 3) + y % 3;
      out[y * 240 + 30 + x] =
          avgExact(avgExact(at(sx, sy), at(sx + 1, sy)), avgExact(at(sx, sy + 1), at(sx + 1, sy + 1)));
    }
  return out;
}

// Noise in every bit, with flat patches and the extreme values between.
void varied(Surface& s, uint32_t seed) {
  testing_support::Rng rng(seed);
  for (int i = 0; i < 240 * 320; ++i) s.pixels[i] = static_cast<uint16_t>(rng.next());
  static constexpr uint16_t flats[] = {0x0000, 0xFFFF, 0x0821, 0xF7DE, 0xF800, 0x07E0, 0x001F};
  for (int k = 0; k < 40; ++k) {
    const int x0 = rng.in(0, 239), y0 = rng.in(0, 319), w = rng.in(1, 40), h = rng.in(1, 40);
    const uint16_t v = flats[rng.in(0, 6)];
    for (int y = y0; y < y0 + h && y < 320; ++y)
      for (int x = x0; x < x0 + w && x < 240; ++x) s.pixels[y * 240 + x] = v;
  }
}

}  // namespace

TEST(Present, EveryModeMatchesItsPixelByPixelDefinitionOnVariedFrames) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    {
      Display back = displayFor(240, 320);
      varied(*back, seed);
      presentDisplay(back.get());
      const auto& fb = platform::headless::frameBuffer();
      EXPECT_TRUE(std::equal(fb.begin(), fb.end(), back->pixels)) << "native, seed " << seed;
    }
    {
      Display back = displayFor(480, 640);
      varied(*back, seed);
      presentDisplay(back.get());
      EXPECT_EQ(platform::headless::frameBuffer(), doubledReference(back->pixels)) << "doubled, seed " << seed;
    }
    {
      Display back = displayFor(240, 240);
      varied(*back, seed);
      // Borders the presentation must leave alone.
      for (uint16_t& p : platform::headless::frameBuffer()) p = 0x5A5A;
      const std::vector<uint16_t> before = platform::headless::frameBuffer();
      presentDisplay(back.get());
      EXPECT_EQ(platform::headless::frameBuffer(), shrunkReference(back->pixels, before)) << "shrunk, seed " << seed;
    }
  }
}

TEST(Present, NativeModeCopiesFromTheClipTopDown) {
  Display back = displayFor(240, 320);
  EXPECT_EQ(displayMode, 0);
  back->fill(0x1234);
  back->clip.top = 296;
  presentDisplay(back.get());
  auto& fb = platform::headless::frameBuffer();
  EXPECT_EQ(fb[295 * 240 + 10], 0);
  EXPECT_EQ(fb[296 * 240 + 0], 0x1234);
  EXPECT_EQ(fb[319 * 240 + 239], 0x1234);
  back->clip.top = 0;
  presentDisplay(back.get());
  EXPECT_EQ(fb[0], 0x1234);
}

TEST(Present, WithoutARawFrameBufferItDrawsThroughBeginAndEnd) {
  Display back = displayFor(0, 0);
  EXPECT_EQ(displayMode, 0);
  EXPECT_TRUE(frameBufferFromDrawApi);
  back->fill(0xF800);
  int begins = platform::headless::beginDrawCount();
  presentDisplay(back.get());
  EXPECT_EQ(platform::headless::beginDrawCount(), begins + 1);
  EXPECT_EQ(platform::headless::endDrawCount(), 1);
  EXPECT_EQ(platform::headless::drawBuffer()[1000], 0xF800);
}

TEST(Present, DoubledModeAveragesNeighbours) {
  Display back = displayFor(480, 640);
  EXPECT_EQ(displayMode, 1);
  back->fill(0);
  back->putPixel(10, 10, 0xFFFF);
  back->putPixel(239, 100, 0xFFFF);
  back->putPixel(50, 319, 0xFFFF);
  back->putPixel(239, 319, 0xF800);
  presentDisplay(back.get());
  auto px = [](int x, int y) { return platform::headless::frameBuffer()[y * 480 + x]; };
  EXPECT_EQ(px(20, 20), 0xFFFF);
  EXPECT_EQ(px(21, 20), 0x7BEF);
  EXPECT_EQ(px(20, 21), 0x7BEF);
  EXPECT_EQ(px(21, 21), 0x39E7);
  EXPECT_EQ(px(19, 20), 0x7BEF);  // the left neighbour averages toward it too
  // Last column: out(479, 2y) = avg(a, avg(a, c)).
  EXPECT_EQ(px(478, 200), 0xFFFF);
  EXPECT_EQ(px(479, 200), ((0xFFFF & 0xF7DE) + (0x7BEF & 0xF7DE)) >> 1);
  EXPECT_EQ(px(478, 201), 0x7BEF);
  // Last row repeats itself; the last pixel fills its four outputs.
  EXPECT_EQ(px(100, 638), 0xFFFF);
  EXPECT_EQ(px(101, 639), 0x7BEF);
  EXPECT_EQ(px(478, 638), 0xF800);
  EXPECT_EQ(px(479, 639), 0xF800);
}

TEST(Present, ShrunkModeAveragesExactlyIntoTheCentreColumns) {
  Display back = displayFor(240, 240);
  EXPECT_EQ(displayMode, 2);
  back->fill(0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) back->putPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 0xFFFF);
  platform::headless::frameBuffer()[0] = 0x5555;  // the borders are never written again
  presentDisplay(back.get());
  auto px = [](int x, int y) { return platform::headless::frameBuffer()[y * 240 + x]; };
  EXPECT_EQ(px(30, 0), 0xFFFF);
  EXPECT_EQ(px(31, 0), 0x7BEF);
  EXPECT_EQ(px(30, 1), 0x7BEF);
  EXPECT_EQ(px(0, 0), 0x5555);
  // The exact average keeps the low bits that the fast one drops.
  back->fill(0x0821);
  presentDisplay(back.get());
  EXPECT_EQ(px(100, 100), 0x0821);
  EXPECT_EQ(px(209, 239), 0x0821);
  EXPECT_EQ(px(210, 239), 0);
}

TEST(SurfaceOps, LineOutsideFadeAndClone) {
  Surface s;
  s.create(8, 4);
  EXPECT_TRUE(s.isOutside(-1, 0));
  EXPECT_TRUE(s.isOutside(8, 0));
  EXPECT_FALSE(s.isOutside(0, 0));
  s.drawLine(0, 0, 3, 1, 0xFFFF);
  int set = 0;
  for (int i = 0; i < 32; ++i) set += s.pixels[i] != 0;
  EXPECT_EQ(set, 4);
  EXPECT_EQ(s.pixel(0, 0), 0xFFFF);
  EXPECT_EQ(s.pixel(1, 0), 0xFFFF);
  EXPECT_EQ(s.pixel(2, 1), 0xFFFF);
  EXPECT_EQ(s.pixel(3, 1), 0xFFFF);
  s.drawLine(-5, -5, 20, 20, 0x1111);  // clipped pixel by pixel, never outside
  s.clip = Rect::make(1, 1, 2, 2);
  Surface* c = s.clone();
  EXPECT_EQ(c->clip.right, 8);
  EXPECT_EQ(c->pixel(3, 1), 0xFFFF);
  s.fadeTo(0x1234, 0);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(s.pixels[i], 0x1234);
  c->freePixels();
  delete c;
  s.freePixels();
}

// The leak checker and AddressSanitizer watch these: a block freed twice, a
// view's store freed, or pixels a surface let go of without freeing fail here.
TEST(SurfaceOps, ASurfaceFreesWhatItAllocatedAndNothingElse) {
  {
    Surface s;
    s.create(4, 4);
    s.create(6, 2);  // the first block goes
    EXPECT_EQ(s.width, 6);
    s.fill(0x0F0F);
    Surface moved(std::move(s));
    EXPECT_EQ(s.pixels, nullptr);
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(moved.pixel(5, 1), 0x0F0F);
    Surface assigned;
    assigned.create(1, 1);
    assigned = std::move(moved);  // frees its own 1 x 1 block, takes the 6 x 2 one
    EXPECT_EQ(assigned.width, 6);
    EXPECT_EQ(assigned.pixel(0, 0), 0x0F0F);
    EXPECT_EQ(moved.pixels, nullptr);
  }
  {
    std::vector<uint16_t> store(12, 0x1111);
    Surface view;
    view.pixels = store.data();  // someone else's pixels
    view.width = 4;
    view.height = 3;
    view.fill(0x2222);
    view.freePixels();
    EXPECT_EQ(view.pixels, nullptr);
    EXPECT_EQ(store[11], 0x2222);
  }
  {
    auto* block = static_cast<uint16_t*>(std::malloc(3 * 2 * sizeof(uint16_t)));
    Surface adopted;
    adopted.adoptPixels(block, 3, 2);
    EXPECT_EQ(adopted.pixels, block);
    EXPECT_EQ(adopted.clip.right, 3);
    EXPECT_EQ(adopted.clip.bottom, 2);
    adopted.fill(7);
  }
  delete newSurface(240, 320);  // a surface made and dropped takes its pixels along
}
