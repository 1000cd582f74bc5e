#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/blit_pixel.h"
#include "engine/blitter.h"

using namespace blitpx;

namespace {

// Index table entries first .. first + count - 1: entry k is
// floor((k + 1) * n / len), the accumulator walk over n = source length - 1,
// read back to front when reversed; stored as pixel offsets (entry * unit).
// Only the clipped part is built, sized by the caller, so a drawing of any
// size fits (a fixed table would overrun on a wide text sprite).
void buildMap(ptrdiff_t* out, int first, int count, int n, int len, bool reversed, ptrdiff_t unit) {
  int k = reversed ? len - 1 - first : first;
  const int64_t prod = static_cast<int64_t>(k + 1) * n;
  int e = static_cast<int>(prod / len);
  int a = static_cast<int>(prod % len);
  for (int i = 0; i < count; ++i) {
    out[i] = e * unit;
    if (reversed) {
      a -= n;
      while (a < 0) a += len, --e;
    } else {
      a += n;
      while (a >= len) a -= len, ++e;
    }
  }
}

// A table on the stack for the usual sizes, on the heap beyond them.
struct Map {
  ptrdiff_t local[512];
  std::vector<ptrdiff_t> heap;
  ptrdiff_t* get(int n) {
    if (n <= 512) return local;
    heap.resize(n);
    return heap.data();
  }
};

}  // namespace

int blitScaled(Surface& dst, const Surface& src, const Rect& dstRect, const Rect& srcRect, uint16_t mode,
               uint16_t param, uint8_t flags) {
  const int L = std::max({static_cast<int>(dstRect.left), static_cast<int>(dst.clip.left), 0});
  const int T = std::max({static_cast<int>(dstRect.top), static_cast<int>(dst.clip.top), 0});
  const int R = std::min({static_cast<int>(dstRect.right), static_cast<int>(dst.clip.right), static_cast<int>(dst.width)});
  const int B =
      std::min({static_cast<int>(dstRect.bottom), static_cast<int>(dst.clip.bottom), static_cast<int>(dst.height)});
  if (L >= R || T >= B || !dst.pixels) return 0;
  if (mode == BlitMode::OrColour || mode >= BlitMode::GreyBlend) return 1;
  const int dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
  const int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  if (sw <= 0 || sh <= 0 || !src.pixels) return 1;

  // Transposed, a column entry counts source rows and a row entry source
  // columns; each table is built over the length it indexes, which keeps a
  // non-square source rectangle inside itself.
  const bool transposed = flags & BlitFlags::Transpose;
  const bool colRev = transposed ? !(flags & BlitFlags::MirrorY) : (flags & BlitFlags::MirrorX);
  const bool rowRev = transposed ? !(flags & BlitFlags::MirrorX) : (flags & BlitFlags::MirrorY);
  const ptrdiff_t W = src.width;
  const int w = R - L, h = B - T;
  Map cols, rows;
  ptrdiff_t* scaleColumnMap = cols.get(w);
  ptrdiff_t* scaleRowMap = rows.get(h);
  buildMap(scaleColumnMap, L - dstRect.left, w, (transposed ? sh : sw) - 1, dw, colRev, transposed ? W : 1);
  buildMap(scaleRowMap, T - dstRect.top, h, (transposed ? sw : sh) - 1, dh, rowRev, transposed ? 1 : W);

  const uint16_t* origin = src.pixels + srcRect.top * W + srcRect.left;
  uint16_t* d0 = dst.pixels + static_cast<ptrdiff_t>(T) * dst.width + L;
  const ptrdiff_t stride = dst.width;

  if (mode == BlitMode::OverlapTest) {
    for (int j = 0; j < h; ++j) {
      const uint16_t* s = origin + scaleRowMap[j];
      const uint16_t* d = d0 + j * stride;
      for (int i = 0; i < w; ++i)
        if (s[scaleColumnMap[i]] && d[i]) return 0;
    }
    return 1;
  }

  // Mode 6 here halves under every opaque pixel, without half-size sampling.
  applyMode(mode, param, [&](auto op) {
    for (int j = 0; j < h; ++j) {
      const uint16_t* s = origin + scaleRowMap[j];
      uint16_t* d = d0 + j * stride;
      int i = 0;
      for (; i + 8 <= w; i += 8) {
        const ptrdiff_t* m = scaleColumnMap + i;
        u16x8 v = {s[m[0]], s[m[1]], s[m[2]], s[m[3]], s[m[4]], s[m[5]], s[m[6]], s[m[7]]};
        store(d + i, op(v, load(d + i)));
      }
      for (; i < w; ++i) d[i] = op(s[scaleColumnMap[i]], d[i]);
    }
  });
  return 1;
}
