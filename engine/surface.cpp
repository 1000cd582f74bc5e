#include "engine/surface.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/color.h"
#include "platform/image_decode.h"
#include "platform/platform.h"
#include "platform/resources.h"

Surface* renderTarget = nullptr;
Surface** renderTargetHolder = &renderTarget;
uint16_t* frameBuffer = nullptr;
int32_t displayMode = 0;
bool frameBufferFromDrawApi = false;

Surface::~Surface() { std::free(owned); }

Surface::Surface(Surface&& other) noexcept
    : clip(other.clip), pixels(other.pixels), width(other.width), height(other.height), owned(other.owned) {
  other.pixels = other.owned = nullptr;
  other.width = other.height = 0;
  other.resetClip();
}

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this != &other) {
    std::free(owned);
    clip = other.clip;
    pixels = other.pixels;
    width = other.width;
    height = other.height;
    owned = other.owned;
    other.pixels = other.owned = nullptr;
    other.width = other.height = 0;
    other.resetClip();
  }
  return *this;
}

void Surface::create(int w, int h) {
  freePixels();
  width = static_cast<uint16_t>(w > 0 ? w : 0);
  height = static_cast<uint16_t>(h > 0 ? h : 0);
  std::size_t n = static_cast<std::size_t>(width) * height;
  pixels = owned = static_cast<uint16_t*>(std::calloc(n ? n : 1, sizeof(uint16_t)));
  resetClip();
}

void Surface::adoptPixels(uint16_t* block, int w, int h) {
  freePixels();
  pixels = owned = block;
  width = static_cast<uint16_t>(block && w > 0 ? w : 0);
  height = static_cast<uint16_t>(block && h > 0 ? h : 0);
  resetClip();
}

void Surface::createFilled(int w, int h, uint16_t colour) {
  create(w, h);
  fill(colour);
}

void Surface::loadImage(uint16_t id, const char* type) {
  freePixels();
  width = height = 0;
  const auto bytes = platform::findResource(type, id);
  platform::DecodedImage picture = platform::decodeImage(bytes.data(), bytes.size());
  if (picture.pixels) adoptPixels(picture.pixels.release(), picture.width, picture.height);
  resetClip();
}

void Surface::freePixels() {
  std::free(owned);
  owned = pixels = nullptr;
}

Surface* Surface::clone() const {
  Surface* s = new Surface;
  s->create(width, height);
  if (!s->pixels) {
    delete s;
    return nullptr;
  }
  if (pixels) std::memcpy(s->pixels, pixels, static_cast<std::size_t>(width) * height * 2);
  return s;
}

void Surface::fill(uint16_t colour) {
  std::size_t n = static_cast<std::size_t>(width) * height;
  for (std::size_t i = 0; i < n; ++i) pixels[i] = colour;
}

void Surface::fadeTo(uint16_t colour, unsigned level) {
  std::size_t n = static_cast<std::size_t>(width) * height;
  for (std::size_t i = 0; i < n; ++i) pixels[i] = blendColor(colour, pixels[i], level);
}

void Surface::drawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint16_t colour) {
  int dx = x1 - x0 < 0 ? x0 - x1 : x1 - x0;
  int dy = y1 - y0 < 0 ? y0 - y1 : y1 - y0;
  int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  int x = x0, y = y0;
  if (dx >= dy) {
    int e = 2 * dy - dx;
    for (int i = 0; i <= dx; ++i) {
      putPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
      if (e > 0) {
        y += sy;
        e += 2 * dy - 2 * dx;
      } else {
        e += 2 * dy;
      }
      x += sx;
    }
  } else {
    int e = 2 * dx - dy;
    for (int i = 0; i <= dy; ++i) {
      putPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
      if (e > 0) {
        x += sx;
        e += 2 * dx - 2 * dy;
      } else {
        e += 2 * dx;
      }
      y += sy;
    }
  }
}

Surface* newSurface(int w, int h) {
  Surface* s = new Surface;
  s->create(w, h);
  return s;
}

Surface* Surface::createDisplay() {
  Surface* s = newSurface(240, 320);
  platform::RawFrameBuffer fb = platform::rawFrameBuffer();
  frameBufferFromDrawApi = false;
  if (fb.pixels && fb.width == 480 && fb.height == 640) {
    displayMode = 1;
    frameBuffer = fb.pixels;
  } else if (fb.pixels && fb.width == 240 && fb.height == 240) {
    displayMode = 2;
    frameBuffer = fb.pixels;
    std::memset(frameBuffer, 0, 240 * 240 * 2);
  } else if (fb.pixels && fb.width == 240 && fb.height == 320) {
    displayMode = 0;
    frameBuffer = fb.pixels;
  } else {
    displayMode = 0;
    frameBufferFromDrawApi = true;
    frameBuffer = platform::beginDraw();
  }
  return s;
}

namespace {

// Both averages work on whole 16-bit pixels: each channel is halved before the
// sum, so nothing carries into the next channel or out of the pixel, and the
// compiler can keep eight pixels to a vector. avg drops each channel's lowest
// bit before adding; avgExact is the exact mean of each channel, rounded down.
inline uint16_t avg(uint16_t p, uint16_t q) {
  return static_cast<uint16_t>(((p >> 1) & 0x7BEF) + ((q >> 1) & 0x7BEF));
}
inline uint16_t avgExact(uint16_t p, uint16_t q) { return static_cast<uint16_t>((p & q & 0x0821) + avg(p, q)); }

constexpr int srcW = 240, srcH = 320;

// The two scaled presentations are bound by their stores; where the machine
// has 32-byte vectors the same loops are also built for them, and the loader
// picks the build the processor runs.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
#define WIDE_STORES __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_STORES
#endif

// Each source pixel a becomes a 2 x 2 block: a, its average with the right
// neighbour, with the pixel below, and the average of the two horizontal
// averages. The last column and the last row lean on what they have.
WIDE_STORES void presentDoubled(const uint16_t* src, uint16_t* dst) {
  constexpr int DW = 2 * srcW;
  // Horizontal averages of a row and of the row below; the row below's become
  // the next row's own.
  uint16_t rows[2][srcW];
  uint16_t* h = rows[0];
  uint16_t* hBelow = rows[1];
  for (int x = 0; x + 1 < srcW; ++x) h[x] = avg(src[x], src[x + 1]);
  for (int y = 0; y < srcH; ++y) {
    const uint16_t* a = src + y * srcW;
    uint16_t* o0 = dst + 2 * y * DW;
    uint16_t* o1 = o0 + DW;
    if (y + 1 == srcH) {
      for (int x = 0; x + 1 < srcW; ++x) {
        o0[2 * x] = a[x];
        o0[2 * x + 1] = h[x];
      }
      o0[DW - 2] = o0[DW - 1] = a[srcW - 1];
      std::memcpy(o1, o0, DW * sizeof(uint16_t));
      break;
    }
    const uint16_t* c = a + srcW;
    for (int x = 0; x + 1 < srcW; ++x) hBelow[x] = avg(c[x], c[x + 1]);
    for (int x = 0; x + 1 < srcW; ++x) {
      o0[2 * x] = a[x];
      o0[2 * x + 1] = h[x];
      o1[2 * x] = avg(a[x], c[x]);
      o1[2 * x + 1] = avg(h[x], hBelow[x]);
    }
    const uint16_t a1 = a[srcW - 1], ac = avg(a1, c[srcW - 1]);
    o0[DW - 2] = a1;
    o0[DW - 1] = avg(a1, ac);
    o1[DW - 2] = o1[DW - 1] = ac;
    std::swap(h, hBelow);
  }
}

// Each 4 x 4 block of the source gives a 3 x 3 block in columns 30-209: output
// pixel (i, j) of a block is the exact average of the source pixels (i, j) to
// (i + 1, j + 1) of its block. A block row's four horizontal averages serve
// its three output rows, each made from a pair of them.
WIDE_STORES void presentShrunk(const uint16_t* src, uint16_t* dst) {
  constexpr int DW = 240, left = 30, blocks = srcW / 4;
  uint16_t h[4][srcW];
  uint16_t v[srcW];
  for (int by = 0; by < srcH / 4; ++by) {
    for (int r = 0; r < 4; ++r) {
      const uint16_t* row = src + (4 * by + r) * srcW;
      for (int x = 0; x + 1 < srcW; ++x) h[r][x] = avgExact(row[x], row[x + 1]);
    }
    for (int j = 0; j < 3; ++j) {
      for (int x = 0; x + 1 < srcW; ++x) v[x] = avgExact(h[j][x], h[j + 1][x]);
      uint16_t* out = dst + (3 * by + j) * DW + left;
      // Three of every four: a group's 8-byte copy leaves a spare pixel where
      // the next group starts; the last group copies only its three, so the
      // border beyond stays as it was.
      for (int bx = 0; bx + 1 < blocks; ++bx) std::memcpy(out + 3 * bx, v + 4 * bx, 4 * sizeof(uint16_t));
      std::memcpy(out + 3 * (blocks - 1), v + 4 * (blocks - 1), 3 * sizeof(uint16_t));
    }
  }
}

}  // namespace

void presentDisplay(Surface* back) {
  if (!back || !back->pixels) return;
  switch (displayMode) {
    case 1:
      if (frameBuffer) presentDoubled(back->pixels, frameBuffer);
      break;
    case 2:
      if (frameBuffer) presentShrunk(back->pixels, frameBuffer);
      break;
    default: {
      if (frameBufferFromDrawApi) frameBuffer = platform::beginDraw();
      int top = back->clip.top > 0 ? back->clip.top : 0;
      if (top > 320) top = 320;
      if (frameBuffer)
        std::memcpy(frameBuffer + top * 240, back->pixels + top * 240,
                    static_cast<std::size_t>(320 - top) * 240 * 2);
      if (frameBufferFromDrawApi) platform::endDraw();
      break;
    }
  }
  platform::presentFrame();
}
