/*
 * Paints straight lines of 16-bit pixels into a Surface. The plain lines and the rectangle outline
 * take inclusive end points and are cut to the surface alone; runs (pixels from a texture) and
 * spans (one colour with an alpha) take a start and a length and are cut to the surface's clip
 * too. For those, a thin wrapper picks the direction, clipWalk turns the request into a pointer, a
 * skip, a count and a step, and the painting loop needs no bounds checks of its own.
 */
#include <algorithm>
#include <cstddef>

#include "engine/color.h"
#include "engine/draw.h"

void hLine(Surface& s, int16_t x0, int16_t y, int16_t x1, uint16_t colour) {
  if (y < 0 || y >= s.height) return;
  // Both ends are painted: on a surface 320 wide, -5..400 becomes 0..319. Ends given in the wrong
  // order paint nothing, as they are not swapped.
  const int a = std::max<int>(x0, 0), b = std::min<int>(x1, s.width - 1);
  uint16_t* p = s.pixels + static_cast<ptrdiff_t>(y) * s.width;
  for (int x = a; x <= b; ++x) p[x] = colour;
}

void vLine(Surface& s, int16_t x, int16_t y0, int16_t y1, uint16_t colour) {
  if (x < 0 || x >= s.width) return;
  const int a = std::max<int>(y0, 0), b = std::min<int>(y1, s.height - 1);
  uint16_t* p = s.pixels + x;
  for (int y = a; y <= b; ++y) p[static_cast<ptrdiff_t>(y) * s.width] = colour;
}

// The right column and bottom row are painted too, unlike a clip's right and bottom, which lie
// just outside it.
void drawRectOutline(Surface& s, const Rect& r, uint16_t colour) {
  vLine(s, r.left, r.top, r.bottom, colour);
  vLine(s, r.right, r.top, r.bottom, colour);
  hLine(s, r.left, r.bottom, r.right, colour);
  hLine(s, r.left, r.top, r.right, colour);
}

namespace {

enum class Dir { Right, Down, DownRight, UpRight };

// A run or span clipped once: where it starts, how many leading pixels (and
// texture values) it skips, how many it paints and the pointer step.
struct Walk {
  uint16_t* p = nullptr;
  int skip = 0, count = 0;
  ptrdiff_t step = 0;
};

// Returns a null p with count 0 when nothing is left to paint; run tests the pointer, span relies
// on the count.
Walk clipWalk(Surface& s, int x, int y, int n, Dir dir) {
  Walk w;
  // The clip, kept inside the pixels.
  const int L = std::max<int>(s.clip.left, 0), T = std::max<int>(s.clip.top, 0);
  const int R = std::min<int>(s.clip.right, s.width), B = std::min<int>(s.clip.bottom, s.height);
  if (L >= R || T >= B || !s.pixels) return w;
  int skip = 0, count = 0;
  switch (dir) {
    case Dir::Right:
      if (y < T || y >= B || x >= R) return w;
      if (x < L) {
        if (L - x >= n) return w;
        skip = L - x, n -= skip, x = L;
      }
      count = std::min(n, R - x);
      w.step = 1;
      break;
    case Dir::Down:
      if (x < L || x >= R || y >= B) return w;
      if (y < T) {
        if (T - y >= n) return w;
        skip = T - y, n -= skip, y = T;
      }
      count = std::min(n, B - y);
      w.step = s.width;
      break;
    case Dir::DownRight:
      if (x >= R || y >= B) return w;
      if (x < L) {
        const int k = L - x;
        if (y + k >= B || k >= n) return w;
        x = L, y += k, n -= k, skip += k;
      }
      // Measured after the left cut, which has already moved y. With the clip starting at 0, 0, a
      // start of -3, -5 and n = 10: the left cut gives 0, -2 with 7 left, this one 2, 0 with 5
      // left and skip 5.
      if (y < T) {
        const int k = T - y;
        if (x + k >= R || k >= n) return w;
        y = T, x += k, n -= k, skip += k;
      }
      count = std::min({n, R - x, B - y});
      w.step = s.width + 1;
      break;
    case Dir::UpRight:
      if (y < T || x >= R) return w;
      if (x < L) {
        const int k = L - x;
        if (y - k < T || k >= n) return w;
        x = L, y -= k, n -= k, skip += k;
      }
      if (y >= B) {
        // B is the first row outside, so a start at y = B already needs one step up.
        const int k = y - B + 1;
        if (x + k >= R || k >= n) return w;
        y = B - 1, x += k, n -= k, skip += k;
      }
      count = std::min({n, R - x, y - T + 1});
      w.step = 1 - static_cast<ptrdiff_t>(s.width);
      break;
  }
  if (count <= 0) return w;
  w.p = s.pixels + static_cast<ptrdiff_t>(y) * s.width + x;
  w.skip = skip;
  w.count = count;
  return w;
}

void run(Surface& s, int16_t x, int16_t y, int16_t n, const uint16_t* texture, Dir dir) {
  const Walk w = clipWalk(s, x, y, n, dir);
  if (!w.p) return;
  const uint16_t* t = texture + w.skip;
  uint16_t* p = w.p;
  for (int i = 0; i < w.count; ++i, p += w.step) {
    const uint16_t v = t[i];
    // A zero ends the whole run, while the two values tested below leave their pixel as it is and
    // go on.
    if (v == 0) return;
    if (v != 0xFFFF && v != 0xFFDF) *p = v;
  }
}

void span(Surface& s, int16_t x, int16_t y, int16_t n, uint16_t colour, uint16_t alpha, Dir dir) {
  // Only the low byte counts, so an alpha of 256 paints nothing.
  alpha &= 0xFF;
  if (alpha == 0) return;
  const Walk w = clipWalk(s, x, y, n, dir);
  uint16_t* p = w.p;
  if (alpha == 255) {
    for (int i = 0; i < w.count; ++i, p += w.step) *p = colour;
  } else {
    for (int i = 0; i < w.count; ++i, p += w.step) *p = blendColor(*p, colour, alpha);
  }
}

}  // namespace

void hRun(Surface& s, int16_t x, int16_t y, int16_t n, const uint16_t* t) { run(s, x, y, n, t, Dir::Right); }
void vRun(Surface& s, int16_t x, int16_t y, int16_t n, const uint16_t* t) { run(s, x, y, n, t, Dir::Down); }
void dRun(Surface& s, int16_t x, int16_t y, int16_t n, const uint16_t* t) { run(s, x, y, n, t, Dir::DownRight); }
void aRun(Surface& s, int16_t x, int16_t y, int16_t n, const uint16_t* t) { run(s, x, y, n, t, Dir::UpRight); }

void hSpan(Surface& s, int16_t x, int16_t y, int16_t n, uint16_t c, uint16_t a) { span(s, x, y, n, c, a, Dir::Right); }
void vSpan(Surface& s, int16_t x, int16_t y, int16_t n, uint16_t c, uint16_t a) { span(s, x, y, n, c, a, Dir::Down); }
void dSpan(Surface& s, int16_t x, int16_t y, int16_t n, uint16_t c, uint16_t a) {
  span(s, x, y, n, c, a, Dir::DownRight);
}
void aSpan(Surface& s, int16_t x, int16_t y, int16_t n, uint16_t c, uint16_t a) {
  span(s, x, y, n, c, a, Dir::UpRight);
}
