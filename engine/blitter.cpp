#include "engine/blitter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/blit_pixel.h"

using namespace blitpx;

namespace {

// The clipped box: destination start, source start and the source steps per
// box column and per box row (orientation and half-size sampling folded in).
struct Box {
  uint16_t* d;
  ptrdiff_t dStride;
  const uint16_t* s;
  ptrdiff_t col, row;
  int w, h;
};

// One loop for every mode: eight pixels at a time where the source row is
// contiguous (or every second pixel, for the shadow), one at a time otherwise.
template <class Op>
void run(const Box& box, Op op) {
  // Locals, so the stores cannot be taken to alias the box.
  const int w = box.w, h = box.h;
  const ptrdiff_t col = box.col, row = box.row, stride = box.dStride;
  uint16_t* d = box.d;
  const uint16_t* s = box.s;
  for (int j = 0; j < h; ++j, d += stride, s += row) {
    int i = 0;
    if (col == 1) {
      for (; i + 16 <= w; i += 16) {
        const u16x8 a = op(load(s + i), load(d + i)), b = op(load(s + i + 8), load(d + i + 8));
        store(d + i, a);
        store(d + i + 8, b);
      }
      for (; i + 8 <= w; i += 8) store(d + i, op(load(s + i), load(d + i)));
      for (; i < w; ++i) d[i] = op(s[i], d[i]);
    } else if (col == 2) {
      for (; i + 8 <= w; i += 8) store(d + i, op(loadEven(s + 2 * i), load(d + i)));
      for (; i < w; ++i) d[i] = op(s[2 * i], d[i]);
    } else {
      const uint16_t* p = s;
      for (; i < w; ++i, p += col) d[i] = op(*p, d[i]);
    }
  }
}

// Nothing is written, so a whole group of eight can be tested at once.
int overlapTest(const Box& box) {
  const int w = box.w, h = box.h;
  const ptrdiff_t col = box.col;
  const uint16_t* d = box.d;
  const uint16_t* s = box.s;
  for (int j = 0; j < h; ++j, d += box.dStride, s += box.row) {
    int i = 0;
    if (col == 1) {
      for (; i + 8 <= w; i += 8) {
        const u16x8 both = nz(load(s + i)) & nz(load(d + i));
        uint64_t lanes[2];
        std::memcpy(lanes, &both, sizeof lanes);
        if (lanes[0] | lanes[1]) return 0;
      }
    }
    for (const uint16_t* p = s + i * col; i < w; ++i, p += col)
      if (*p && d[i]) return 0;
  }
  return 1;
}

}  // namespace

int blit(Surface& dst, const Surface& src, int16_t x, int16_t y, const Rect* srcRect, uint16_t mode,
         uint16_t param, uint8_t flags) {
  if (mode > 15) return 1;
  int sL = 0, sT = 0, sR = src.width, sB = src.height;
  if (srcRect) {
    sL = srcRect->left;
    sT = srcRect->top;
    sR = srcRect->right;
    sB = srcRect->bottom;
  }
  const bool half = mode == BlitMode::Shadow;
  if (half) {
    sR = sL + (sR - sL) / 2;
    sB = sT + (sB - sT) / 2;
  }
  const int bw = sR - sL, bh = sB - sT;
  if (bw <= 0 || bh <= 0) return 0;
  // The clip is also kept inside the surface: a clip set wider than the
  // pixels must not let a blit write past them.
  const int L = std::max({static_cast<int>(x), static_cast<int>(dst.clip.left), 0});
  const int T = std::max({static_cast<int>(y), static_cast<int>(dst.clip.top), 0});
  const int R = std::min({x + bw, static_cast<int>(dst.clip.right), static_cast<int>(dst.width)});
  const int B = std::min({y + bh, static_cast<int>(dst.clip.bottom), static_cast<int>(dst.height)});
  if (L >= R || T >= B || !src.pixels || !dst.pixels) return 0;
  const int c = L - x, r = T - y;
  const ptrdiff_t W = src.width, H = src.height;

  Box b;
  b.d = dst.pixels + static_cast<ptrdiff_t>(T) * dst.width + L;
  b.dStride = dst.width;
  b.w = R - L;
  b.h = B - T;

  if (mode == BlitMode::OpaqueRows) {
    // Straight row copies; flags do not apply to this mode.
    const uint16_t* s = src.pixels + (sT + r) * W + sL + c;
    for (int j = 0; j < b.h; ++j) std::memmove(b.d + j * b.dStride, s + j * W, b.w * sizeof(uint16_t));
    return 1;
  }

  // Source index of T(u, v) = base + u * du + v * dv for the eight orientations.
  // Transposing needs a square source; a non-square one draws nothing.
  if ((flags & BlitFlags::Transpose) && W != H) return 1;
  ptrdiff_t base = 0, du = 1, dv = W;
  switch (flags & 7) {
    case 0: break;
    case 1: base = W - 1, du = -1, dv = W; break;
    case 2: base = (H - 1) * W, du = 1, dv = -W; break;
    case 3: base = (H - 1) * W + W - 1, du = -1, dv = -W; break;
    case 4: base = (W - 1) * W + W - 1, du = -W, dv = -1; break;
    case 5: base = (W - 1) * W, du = -W, dv = 1; break;
    case 6: base = W - 1, du = W, dv = -1; break;
    case 7: base = 0, du = W, dv = 1; break;
  }
  const int k = half ? 2 : 1;
  const ptrdiff_t u0 = sL + k * c, v0 = sT + k * r;
  b.s = src.pixels + base + u0 * du + v0 * dv;
  b.col = du * k;
  b.row = dv * k;

  if (mode == BlitMode::OverlapTest) return overlapTest(b);
  applyMode(mode, param, [&b](auto op) { run(b, op); });
  return 1;
}
