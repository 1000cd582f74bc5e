// The effect routines of TransitionScene. Each runs once per frame: it runs the
// two scenes to the screen or off-screen as the effect needs, composes the
// display picture and hands over on its last frame.
#include <cstdlib>
#include <cstring>

#include "engine/blit_pixel.h"
#include "engine/blitter.h"
#include "engine/math_tables.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"

namespace {

constexpr int W = 240, H = 320;

uint16_t* screen() { return renderTarget->pixels; }
uint16_t* off() { return transitionSurface->pixels; }

// A null scene draws nothing, so the surface keeps its earlier contents.
void runToScreen(Scene* s) {
  if (s) s->renderInto(nullptr);
}
void runOffScreen(Scene* s) {
  if (s) s->renderInto(transitionSurface);
}

void finishAt(int c) {
  // A last frame of 0 or less never hands over; a counter past the last frame still does.
  int last = transitionLastFrame(transitionType);
  if (last > 0 && c >= last) replaceScene(transitionTarget);
}

// x moved toward y by k/32 in the spread form (all three channels at once).
inline uint16_t moveToward(uint16_t x, uint16_t y, uint32_t k) { return blitpx::packedBlend<uint16_t>(x, y, k); }

void copyRow(int row) { std::memcpy(screen() + row * W, off() + row * W, W * sizeof(uint16_t)); }

const Rect wholeScreen = Rect::make(0, 0, W, H);

}  // namespace

// The middle rows lead and the outer ones lag by a pixel per pair. At c = 1 the middle pair shows
// 16 pixels and pair 70 shows 6; pair 80 is full at c = 15, pair 0 at c = 20.
void TransitionScene::combWipe(int c) {
  runToScreen(transitionSource);
  runOffScreen(transitionTarget);
  for (int k = 0; k < 160; ++k) {
    int w = 16 * c - std::abs(k - 80);
    if (w > W) w = W;
    if (w <= 0) continue;
    // Even rows come in from the left, odd rows from the right.
    std::memcpy(screen() + 2 * k * W, off() + 2 * k * W, w * sizeof(uint16_t));
    int odd = (2 * k + 1) * W + W - w;
    std::memcpy(screen() + odd, off() + odd, w * sizeof(uint16_t));
  }
  finishAt(c);
}

void TransitionScene::shutter(int c) {
  runToScreen(transitionSource);
  runOffScreen(transitionTarget);
  // Rows close in from the top and bottom, 8 a frame each, and meet at c = 20; the cap keeps the
  // two halves from crossing.
  int n = 8 * c > H / 2 ? H / 2 : 8 * c;
  for (int i = 0; i < n; ++i) {
    copyRow(i);
    copyRow(H - 1 - i);
  }
  finishAt(c);
}

// The picture is cut into 16-pixel bands: diagonal for types up to 5, horizontal up to 9, vertical
// above. p is the place within a band, and d a threshold that falls as c grows, later for bands
// further along. In band 0 of type 9, c = 1 gives d = 15 and takes rows 0 and 15; c = 8 gives d =
// 8 and takes all sixteen. Diagonal bands move twice as fast, since there are more of them to
// cross.
void TransitionScene::cellWipe(int c) {
  runToScreen(transitionSource);
  runOffScreen(transitionTarget);
  const int32_t t = transitionType;
  const bool aDown = t == 2 || t == 3 || t == 8 || t == 9;
  const bool bRight = t == 2 || t == 4 || t == 10 || t == 12;
  // Whole cells filling from their four edges, or bars closing across bands.
  const bool fourEdges = t == 6 || t == 8 || t == 10 || t == 11;
  uint16_t* s = screen();
  const uint16_t* o = off();
  for (int i = 0; i < H; ++i) {
    const int a = aDown ? i : H - i;
    for (int j = 0; j < W; ++j) {
      const int b = bRight ? j : W - j;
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
      bool take;
      if (fourEdges) {
        const int u = a & 15, v = b & 15;
        take = u >= d || u <= 15 - d || v >= d || v <= 15 - d;
      } else {
        take = p >= d || p <= 15 - d;
      }
      if (take) s[i * W + j] = o[i * W + j];
    }
  }
  finishAt(c);
}

// Each quarter of the off-screen picture moves between its screen corner and its final place. Even
// types slide the target in over the source; odd types slide the source out over the target. B and
// A are the visible width and height of a quarter, so type 16 moves only sideways and type 18 only
// vertically.
void TransitionScene::quadrantSlide(int c) {
  const int32_t t = transitionType;
  if (t == 14 || t == 16 || t == 18) {
    runOffScreen(transitionTarget);
    runToScreen(transitionSource);
  } else {
    runOffScreen(transitionSource);
    runToScreen(transitionTarget);
  }
  int B = 0, A = 0;
  switch (t) {
    case 14: B = 8 * c, A = 8 * c + 40; break;
    case 15: B = 8 * (15 - c), A = 8 * (20 - c); break;
    case 16: B = 8 * c, A = 160; break;
    case 17: B = 8 * (15 - c), A = 160; break;
    case 18: B = 120, A = 8 * c; break;
    default: B = 120, A = 8 * (20 - c); break;
  }
  // Past the half sizes the quarters would read outside the picture.
  B = B < 0 ? 0 : (B > 120 ? 120 : B);
  A = A < 0 ? 0 : (A > 160 ? 160 : A);
  Surface& dst = *renderTarget;
  const Surface& src = *transitionSurface;
  // The visible part is the one nearest the picture's centre, placed against the screen corner,
  // which makes the quarter slide rather than uncover.
  Rect r = Rect::make(120 - B, 160 - A, 120, 160);
  blit(dst, src, 0, 0, &r, BlitMode::OpaqueRows, 0, 0);
  r = Rect::make(120, 160 - A, 120 + B, 160);
  blit(dst, src, static_cast<int16_t>(W - B), 0, &r, BlitMode::OpaqueRows, 0, 0);
  r = Rect::make(120 - B, 160, 120, 160 + A);
  blit(dst, src, 0, static_cast<int16_t>(H - A), &r, BlitMode::OpaqueRows, 0, 0);
  r = Rect::make(120, 160, 120 + B, 160 + A);
  blit(dst, src, static_cast<int16_t>(W - B), static_cast<int16_t>(H - A), &r, BlitMode::OpaqueRows, 0, 0);
  finishAt(c);
}

void TransitionScene::fadeThroughColour(int c) {
  runToScreen(c <= 20 ? transitionSource : transitionTarget);
  // k is the scene's share in 32nds: 31 at c = 0, 16 at c = 10 and 1 at c = 20. The scenes change
  // over right after that minimum, where the switch hardly shows.
  const uint32_t k = static_cast<uint32_t>((std::abs(20 - c) * 12 + 15) >> 3);
  const uint16_t colour = transitionType == 20 ? 0x0000 : 0xFFFF;
  uint16_t* s = screen();
  for (int i = 0; i < W * H; ++i) s[i] = moveToward(colour, s[i], k);
  finishAt(c);
}

namespace {

// Columns max(left, 0) .. 239 - max(left, 0) of one row, off to screen.
void irisSpan(int left, int row) {
  // The circle grows larger than the screen, so rows outside it are skipped and wide spans are
  // clamped.
  if (row < 0 || row >= H) return;
  if (left < 0) left = 0;
  const int right = W - 1 - left;
  if (right < left) return;
  std::memcpy(screen() + row * W + left, off() + row * W + left, (right - left + 1) * sizeof(uint16_t));
}

}  // namespace

void TransitionScene::irisWipe(int c) {
  int r;
  if (transitionType == 22) {
    runOffScreen(transitionTarget);
    runToScreen(transitionSource);
    // Radius 200, reached at c = 25, is the distance from the centre to a corner, so the circle
    // then covers the screen. The other type shrinks the source's circle from 192 at c = 1 to 0.
    r = 8 * c;
  } else {
    runToScreen(transitionTarget);
    runOffScreen(transitionSource);
    r = 8 * (25 - c);
  }
  // Midpoint circle, filled as row spans.
  int x = 0, y = r, e = 3 - 2 * r;
  while (x < y) {
    irisSpan(120 - x, 160 + y);
    irisSpan(120 - x, 160 - y);
    irisSpan(120 - y, 160 + x);
    irisSpan(120 - y, 160 - x);
    if (e < 0) {
      e += 4 * x + 6;
    } else {
      e += 4 * (x - y) + 10;
      y -= 1;
    }
    x += 1;
  }
  // The loop stops when x meets y, and the rows at that distance may still be uncopied.
  if (x == y) {
    irisSpan(120 - x, 160 + y);
    irisSpan(120 - x, 160 - y);
  }
  finishAt(c);
}

// L is the target's weight at a pixel: 0 or less keeps the source, 256 or more takes the target,
// and values between blend in 32nds. Types 24-29 sweep a soft edge across the screen, types 30-33
// grow a pattern in every 16-pixel tile, and the rest fade evenly. For type 24 at c = 10, row 100
// gives 0, row 164 gives 128 (half) and row 228 gives 256.
void TransitionScene::softWipe(int c) {
  runToScreen(transitionSource);
  runOffScreen(transitionTarget);
  const int32_t t = transitionType;
  const int F = 30 * c;
  uint16_t* s = screen();
  const uint16_t* o = off();
  for (int r = 0; r < H; ++r) {
    const int g = (r & 15) - 8;
    for (int x = 0; x < W; ++x) {
      const int h = (x & 15) - 8;
      int L;
      switch (t) {
        case 24: L = 2 * (r + 22 * c - 320); break;
        case 25: L = 2 * (22 * c - r); break;
        case 26: L = 2 * (F - x - r); break;
        case 27: L = 2 * (F + x - r - 239); break;
        case 28: L = 2 * (F + r - x - 239); break;
        case 29: L = 2 * (r + x + F - 478); break;
        case 30: L = F - 2 * h * h - 2 * g * g; break;
        case 31: L = F - 4 * h * g; break;
        case 32: L = F - 4 * g * g; break;
        case 33: L = F - 4 * h * h; break;
        default: L = 12 * c + 15; break;
      }
      uint16_t& p = s[r * W + x];
      if (L <= 0) continue;
      if (L >= 256)
        p = o[r * W + x];
      else
        p = moveToward(p, o[r * W + x], static_cast<uint32_t>(L >> 3));
    }
  }
  finishAt(c);
}

void TransitionScene::zoomIn(int c) {
  runToScreen(transitionSource);
  runOffScreen(transitionTarget);
  // The target starts as its central 40 x 120 part stretched over the screen. The part widens
  // until m = 100 at c = 20 makes it the whole picture, with alpha down to 0.
  const int m = (c * c) >> 2;
  blitScaled(*renderTarget, *transitionSurface, wholeScreen, Rect::make(100 - m, 100 - m, 140 + m, 220 + m),
             BlitMode::Alpha, static_cast<uint16_t>(240 - 12 * c), 0);
  finishAt(c);
}

void TransitionScene::zoomOut(int c) {
  runOffScreen(transitionSource);
  runToScreen(transitionTarget);
  // The source part shrinks towards the centre, to 40 x 120 at c = 20, so the old picture is
  // magnified while alpha climbs to 255.
  const int m = (c * c) >> 2;
  blitScaled(*renderTarget, *transitionSurface, wholeScreen, Rect::make(m, m, 240 - m, 320 - m), BlitMode::Alpha,
             static_cast<uint16_t>(12 * c + 15), 0);
  finishAt(c);
}

void TransitionScene::zoomCross(int c) {
  const int m = (c * c) >> 2;
  runOffScreen(transitionSource);
  blitScaled(*renderTarget, *transitionSurface, wholeScreen, Rect::make(m, m, 240 - m, 320 - m),
             BlitMode::OpaqueRows, 0, 0);
  // Both scenes share the one off-screen surface, so the source must be on the screen before the
  // target is rendered over it.
  runOffScreen(transitionTarget);
  blitScaled(*renderTarget, *transitionSurface, wholeScreen, Rect::make(100 - m, 100 - m, 140 + m, 220 + m),
             BlitMode::Alpha, static_cast<uint16_t>(240 - 12 * c), 0);
  finishAt(c);
}

// The source is magnified up to c = 20 and the target settles to full size by c = 40. The fade
// level falls from 228 to 0 in the first half and climbs back to 240 in the second.
void TransitionScene::squashFlash(int c) {
  if (c <= 20) {
    const int k = (c * c) >> 3;
    runOffScreen(transitionSource);
    blitScaled(*renderTarget, *transitionSurface, wholeScreen, Rect::make(k, k, 239 - k, 319 - k),
               BlitMode::OpaqueRows, 0, 0);
    renderTarget->fadeTo(0xFFFF, static_cast<unsigned>(240 - 12 * c));
  } else if (c <= 40) {
    const int d = c - 20, m = (d * d) >> 2;
    runOffScreen(transitionTarget);
    blitScaled(*renderTarget, *transitionSurface, wholeScreen, Rect::make(100 - m, 100 - m, 140 + m, 220 + m),
               BlitMode::OpaqueRows, 0, 0);
    renderTarget->fadeTo(0xFFFF, static_cast<unsigned>(12 * d));
  }
  finishAt(c);
}

void TransitionScene::pixelDissolve(int c) {
  const int32_t t = transitionType;
  // The dissolves but the sweep build on what the screen already holds.
  if (c == 1 || t == 41) runToScreen(transitionSource);
  runOffScreen(transitionTarget);
  uint16_t* s = screen();
  const uint16_t* o = off();
  for (int i = 0; i < H; ++i) {
    if (t == 40) {
      // The seed carries on between frames, so a row missed now gets a fresh draw next time. The
      // chance is (c + 1) in 32, or 2 in 32 at c = 1, and rows already copied stay.
      dissolveSeed = dissolveSeed * 214013u + 2531011u;
      if (static_cast<int>((dissolveSeed >> 16) & 31) <= c) copyRow(i);
      continue;
    }
    for (int j = 0; j < W; ++j) {
      bool take;
      if (t == 39) {
        dissolveSeed = dissolveSeed * 214013u + 2531011u;
        take = static_cast<int>((dissolveSeed >> 16) & 31) <= c;
      } else if (t == 41) {
        // The row offset goes first, so 180 points up.
        const int e = std::abs(180 - angleOf(static_cast<int16_t>(i - 159), static_cast<int16_t>(j - 119)));
        take = e <= 12 * c;
      } else {
        // Sixteen interleaved sets of rays are added one by one, and all are in at c = 15.
        take = (angleOf(static_cast<int16_t>(j - 119), static_cast<int16_t>(i - 159)) & 15) <= c;
      }
      if (take) s[i * W + j] = o[i * W + j];
    }
  }
  finishAt(c);
}

namespace {

// Every size divides both 240 and 320, which keeps the blocks inside the picture; a new size must
// do so too.
constexpr uint8_t mosaicSizes[20] = {2, 2, 4, 5, 8, 8, 16, 20, 20, 40, 20, 20, 16, 8, 8, 5, 4, 2, 2, 1};

// The block's channel averages, packed back into one colour.
uint16_t blockAverage(const uint16_t* p, int x, int y, int n) {
  uint32_t r = 0, g = 0, b = 0;
  for (int i = y; i < y + n; ++i)
    for (int j = x; j < x + n; ++j) {
      const uint16_t v = p[i * W + j];
      r += v >> 11;
      g += (v >> 5) & 63;
      b += v & 31;
    }
  const uint32_t area = static_cast<uint32_t>(n * n);
  return static_cast<uint16_t>((r / area) << 11 | (g / area) << 5 | (b / area));
}

}  // namespace

void TransitionScene::mosaic(int c) {
  runOffScreen(transitionSource);
  runToScreen(transitionTarget);
  const int n = mosaicSizes[c >= 1 && c <= 20 ? c - 1 : 19];
  const uint32_t k = static_cast<uint32_t>((12 * c) >> 3);
  uint16_t* s = screen();
  for (int y = 0; y < H; y += n)
    for (int x = 0; x < W; x += n) {
      // Both averages are taken before the block is overwritten in place. At c = 10 the blocks are
      // 40 pixels wide and k is 15, close to an even mix.
      const uint16_t colour = moveToward(blockAverage(off(), x, y, n), blockAverage(s, x, y, n), k);
      for (int i = y; i < y + n; ++i)
        for (int j = x; j < x + n; ++j) s[i * W + j] = colour;
    }
  finishAt(c);
}

// Ten 32-row bands flash one after another, each starting at its own frame b. A band shows the
// source before b, nears white until b + 8, then returns as the target, which the screen already
// holds, until b + 16. With a = c - b, k is 6 at a = 0, 18 at a = 4, 30 at a = 8 and 6 again at a
// = 16.
void TransitionScene::bandFlash(int c) {
  runOffScreen(transitionSource);
  runToScreen(transitionTarget);
  uint16_t* s = screen();
  const uint16_t* o = off();
  for (int n = 0; n < 10; ++n) {
    const int b = transitionType == 44 ? 10 - n : n;
    if (c > b + 16) continue;
    if (c < b) {
      for (int row = 32 * n; row < 32 * n + 32; ++row) copyRow(row);
      continue;
    }
    const int a = c - b;
    const uint32_t k = static_cast<uint32_t>((240 - 24 * std::abs(a - 8)) >> 3);
    for (int i = 32 * n * W; i < (32 * n + 32) * W; ++i) s[i] = moveToward(a <= 8 ? o[i] : s[i], 0xFFFF, k);
  }
  finishAt(c);
}
