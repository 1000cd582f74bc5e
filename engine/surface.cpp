#include "engine/surface.h"

#include <cstdlib>
#include <cstring>

#include "engine/color.h"
#include "platform/platform.h"
#include "platform/resources.h"

Surface* renderTarget = nullptr;
Surface** renderTargetHolder = &renderTarget;
uint16_t* frameBuffer = nullptr;
int32_t displayMode = 0;
bool frameBufferFromDrawApi = false;
DecodeImageFn decodeImageHook = nullptr;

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
  auto bytes = platform::findResource(type, id);
  if (!bytes.empty() && decodeImageHook) decodeImageHook(bytes.data(), bytes.size(), *this);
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

inline uint32_t avg(uint32_t p, uint32_t q) { return ((p & 0xF7DE) + (q & 0xF7DE)) >> 1; }
inline uint32_t avgExact(uint32_t p, uint32_t q) { return (p & q & 0x0821) + avg(p, q); }

void presentDoubled(const uint16_t* src, uint16_t* dst) {
  constexpr int W = 240, H = 320, DW = 480;
  for (int y = 0; y < H; ++y) {
    const uint16_t* row = src + y * W;
    const uint16_t* below = y + 1 < H ? row + W : nullptr;
    uint16_t* o0 = dst + (2 * y) * DW;
    uint16_t* o1 = o0 + DW;
    for (int x = 0; x < W; ++x) {
      uint32_t a = row[x];
      if (below) {
        uint32_t c = below[x];
        uint32_t ac = avg(a, c);
        if (x + 1 < W) {
          uint32_t b = row[x + 1], d = below[x + 1];
          uint32_t ab = avg(a, b);
          o0[2 * x] = static_cast<uint16_t>(a);
          o0[2 * x + 1] = static_cast<uint16_t>(ab);
          o1[2 * x] = static_cast<uint16_t>(ac);
          o1[2 * x + 1] = static_cast<uint16_t>(avg(ab, avg(c, d)));
        } else {
          o0[2 * x] = static_cast<uint16_t>(a);
          o0[2 * x + 1] = static_cast<uint16_t>(avg(a, ac));
          o1[2 * x] = o1[2 * x + 1] = static_cast<uint16_t>(ac);
        }
      } else if (x + 1 < W) {
        uint16_t ab = static_cast<uint16_t>(avg(a, row[x + 1]));
        o0[2 * x] = o1[2 * x] = static_cast<uint16_t>(a);
        o0[2 * x + 1] = o1[2 * x + 1] = ab;
      } else {
        o0[2 * x] = o0[2 * x + 1] = o1[2 * x] = o1[2 * x + 1] = static_cast<uint16_t>(a);
      }
    }
  }
}

void presentShrunk(const uint16_t* src, uint16_t* dst) {
  constexpr int W = 240, DW = 240;
  for (int by = 0; by < 80; ++by) {
    for (int bx = 0; bx < 60; ++bx) {
      for (int j = 0; j < 3; ++j) {
        const uint16_t* r0 = src + (4 * by + j) * W + 4 * bx;
        const uint16_t* r1 = r0 + W;
        uint16_t* out = dst + (3 * by + j) * DW + 30 + 3 * bx;
        for (int i = 0; i < 3; ++i)
          out[i] = static_cast<uint16_t>(avgExact(avgExact(r0[i], r0[i + 1]), avgExact(r1[i], r1[i + 1])));
      }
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
