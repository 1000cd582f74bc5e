#include "engine/image_set.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/random.h"
#include "platform/platform.h"

namespace {

void store(ImageSet& set, int index, Surface* s) {
  delete set.frames[index];
  set.frames[index] = s;
}

}  // namespace

ImageSet::ImageSet(uint16_t n) { allocateFrames(n); }

ImageSet::ImageSet(uint16_t firstId, uint16_t n) {
  allocateFrames(n);
  loadFrames(firstId, n);
}

ImageSet::~ImageSet() {
  for (uint16_t i = 0; i < count; ++i) delete frames[i];
  delete[] frames;
}

void ImageSet::allocateFrames(uint16_t n) {
  count = n;
  frames = new Surface*[n ? n : 1]();
}

Surface* ImageSet::frameFor(uint16_t value, uint8_t&) { return frame(value); }

void ImageSet::loadFrames(uint16_t firstId, uint16_t n) {
  for (int k = n - 1; k >= 0; --k) {
    if (k >= count) continue;
    Surface* s = new Surface;
    s->loadImage(static_cast<uint16_t>(firstId + k), "PNG");
    store(*this, k, s);
  }
}

void ImageSet::addStrip(uint16_t index, uint16_t resourceId, uint16_t n) {
  Surface picture;
  picture.loadImage(resourceId, "PNG");
  addStrip(index, picture, n);
}

void ImageSet::addStrip(uint16_t index, const Surface& picture, uint16_t n) {
  if (n == 0) return;
  int w = picture.width / n, h = picture.height;
  for (int i = 0; i < n; ++i) {
    int slot = index + i;
    if (slot >= count) break;
    // A straight copy of the strip: the frame starts zero-filled and a keyed
    // copy would skip only the zeros.
    Surface* f = newSurface(w, h);
    if (picture.pixels)
      for (int y = 0; y < h; ++y)
        std::memcpy(f->pixels + y * w, picture.pixels + y * picture.width + w * i,
                    static_cast<std::size_t>(w) * sizeof(uint16_t));
    store(*this, slot, f);
  }
}

StripImageSet::StripImageSet(uint16_t resourceId, uint16_t n) {
  kind = Strip;
  allocateFrames(n);
  addStrip(0, resourceId, n);
}

StripImageSet::StripImageSet(const Surface& picture, uint16_t n) {
  kind = Strip;
  allocateFrames(n);
  addStrip(0, picture, n);
}

// ---- rotated sets -------------------------------------------------------------

RotatedImageSet::RotatedImageSet(uint16_t resourceId, uint16_t n) {
  Surface* picture = new Surface;
  picture->loadImage(resourceId, "PNG");
  build(picture, n);
}

RotatedImageSet::RotatedImageSet(Surface* picture, uint16_t n) { build(picture, n); }

namespace {

// Rotations are worked out in 2.30 fixed point, in integers only, so every
// machine builds the same pixels (collision reads them, and replays with it).
constexpr int fracBits = 30;
constexpr int64_t one = int64_t(1) << fracBits;
constexpr int64_t quarterPi = 843314857;  // pi / 4 in 2.30

// Sine and cosine of x (2.30, |x| <= pi / 4) from their series, to the last bit.
void sinCos(int64_t x, int64_t& sine, int64_t& cosine) {
  const int64_t x2 = (x * x) >> fracBits;
  sine = cosine = 0;
  int64_t term = x;
  for (int k = 1; term != 0; ++k) {
    sine += term;
    term = -((term * x2) >> fracBits) / ((2 * k) * (2 * k + 1));
  }
  term = one;
  for (int k = 1; term != 0; ++k) {
    cosine += term;
    term = -((term * x2) >> fracBits) / ((2 * k - 1) * (2 * k));
  }
}

// Whole part toward zero.
inline int64_t truncated(int64_t m) { return m >= 0 ? m >> fracBits : -((-m) >> fracBits); }
// Truncation toward zero, plus one for a positive coordinate: the sample then
// lies q = i - m (0 <= q <= 1) to the left of (or above) pixel i.
inline int upperIndex(int64_t m) { return static_cast<int>(truncated(m) + (m > 0 ? 1 : 0)); }

// q and v in 0.16: the share of the left and the upper neighbours.
uint16_t bilinear(uint16_t ul, uint16_t u, uint16_t l, uint16_t p, int64_t q, int64_t v) {
  constexpr int64_t unit = 1 << 16;
  auto mix = [&](int shift, int mask) {
    const int64_t a = (ul >> shift) & mask, b = (u >> shift) & mask, c = (l >> shift) & mask, d = (p >> shift) & mask;
    const int64_t value = ((a * q + b * (unit - q)) * v + (c * q + d * (unit - q)) * (unit - v)) >> 32;
    return (static_cast<int>(value) & mask) << shift;
  };
  return static_cast<uint16_t>(mix(11, 31) | mix(5, 63) | mix(0, 31));
}

// Samples the picture turned by -phi, where c = cos(phi), s = sin(phi) in 2.30.
void rotateInto(const Surface& src, Surface& dst, int64_t c, int64_t s) {
  const int hw = src.width >> 1, hh = src.height >> 1;
  auto at = [&](int x, int y) { return src.pixels[y * src.width + x]; };
  for (int x = -hw; x < hw; ++x) {
    for (int y = -hh; y < hh; ++y) {
      const int64_t m = x * c - y * s, n = y * c + x * s;
      const int i = upperIndex(m), j = upperIndex(n);
      if (std::abs(i) >= hw || std::abs(j) >= hh) continue;
      uint16_t p = at(hw + i, hh + j), u = at(hw + i, hh + j - 1);
      uint16_t l = at(hw + i - 1, hh + j), ul = at(hw + i - 1, hh + j - 1);
      uint16_t out;
      if (p && u && l && ul)
        out = bilinear(ul, u, l, p, (int64_t(i) * one - m) >> (fracBits - 16), (int64_t(j) * one - n) >> (fracBits - 16));
      else
        out = at(hw + static_cast<int>(truncated(m + one / 2)), hh + static_cast<int>(truncated(n + one / 2)));
      dst.pixels[(hh + y) * dst.width + hw + x] = out;
    }
  }
}

}  // namespace

void RotatedImageSet::build(Surface* picture, uint16_t n) {
  kind = Rotated;
  allocateFrames(n);
  if (n == 0) {
    delete picture;
    return;
  }
  frames[0] = picture;
  for (int f = 1; f < n; ++f) {
    Surface* s = newSurface(picture->width, picture->height);
    // Frame f turns f * 45 / (n - 1) degrees clockwise on the screen: the
    // picture is sampled turned back by that much (phi = -f / (n - 1) * pi / 4).
    const int64_t steps = 2 * int64_t(n - 1);
    const int64_t angle = (2 * quarterPi * f + (n - 1)) / steps;
    int64_t sine, cosine;
    sinCos(angle, sine, cosine);
    if (picture->pixels) rotateInto(*picture, *s, cosine, -sine);
    frames[f] = s;
  }
}

Surface* RotatedImageSet::frameFor(uint16_t a, uint8_t& flags) {
  flags = 0;
  if (count == 1) {
    if (a >= 45 && a <= 135)
      flags = 5;
    else if (a >= 136 && a <= 225)
      flags = 1;
    else if (a >= 226 && a <= 315)
      flags = 4;
    return frames[0];
  }
  if (count == 0) return nullptr;
  // Sets of more than 46 frames would step by 0 degrees; none is built, and a
  // step of 1 keeps the lookup in range.
  int d = 45 / (count - 1);
  if (d == 0) d = 1;
  int e;
  if (a <= 90) {
    e = static_cast<int8_t>(a / d);
    if (e >= count) flags = 7;
  } else if (a <= 180) {
    e = static_cast<int8_t>((180 - a) / d);
    flags = e < count ? 1 : 5;
  } else if (a <= 270) {
    e = static_cast<int8_t>((a - 180) / d);
    flags = e < count ? 3 : 4;
  } else if (a < 360) {
    e = static_cast<int8_t>((360 - a) / d);
    flags = e < count ? 2 : 6;
  } else {
    e = 0;
  }
  if (e >= count) e = 2 * count - e - 2;  // the rest of the turn mirrored across 45 degrees
  if (e < 0) e = 0;
  if (e > count - 1) e = count - 1;
  return frames[e];
}

// ---- explosions ---------------------------------------------------------------

const uint16_t ExplosionImageSet::palette[16] = {0x0000, 0x0000, 0x2800, 0x4800, 0x6000, 0x8000,
                                                 0xA000, 0xC000, 0xE000, 0xF800, 0xFB20, 0xFCA0,
                                                 0xFE20, 0xFFE0, 0xFFEF, 0xFFFF};

ExplosionImageSet::ExplosionImageSet(uint16_t size, uint16_t frameCount) {
  // Sets built within the same millisecond would come out identical; a count of
  // the sets built so far keeps each one its own.
  static std::atomic<uint32_t> built{0};
  build(size, frameCount, platform::tickCount() + 7919u * built.fetch_add(1));
}

ExplosionImageSet::ExplosionImageSet(uint16_t size, uint16_t frameCount, uint32_t seed) {
  build(size, frameCount, seed);
}

int ExplosionImageSet::level(int e, int n) {
  int k = n > 0 ? 32 * e / n : 0;
  return k >= 16 ? 20 - k / 4 : k;
}

void ExplosionImageSet::build(uint16_t size, uint16_t frameCount, uint32_t seed) {
  kind = Frames;
  allocateFrames(frameCount);
  // Built on the loader thread: a generator of its own, never the gameplay one.
  Random rng(seed);
  int64_t p[particleCount], q[particleCount], vp[particleCount], vq[particleCount];
  for (int i = 0; i < particleCount; ++i) {
    p[i] = q[i] = static_cast<int64_t>(size / 2) * 65536;
    vp[i] = rng.next() * 4 - 65534;
    vq[i] = rng.next() * 4 - 65534;
  }
  for (int e = 0; e < frameCount; ++e) {
    Surface* s = newSurface(size, size);  // zero-filled: the heat buffer
    uint16_t* heat = s->pixels;
    int k = level(e, frameCount);
    for (int i = 0; i < particleCount; ++i) {
      int64_t pr = p[i] >> 16, pc = q[i] >> 16;
      for (int a = -6; a <= 6; ++a) {
        int64_t row = pr + a;
        if (row <= 0 || row >= size) continue;
        for (int b = -6; b <= 6; ++b) {
          int64_t col = pc + b;
          if (col <= 0 || col >= size) continue;
          uint16_t& h = heat[row * size + col];
          int v = h + (k >> ((std::abs(a) + std::abs(b)) / 2));
          h = static_cast<uint16_t>(v > 63 ? 63 : v);
        }
      }
      p[i] += vp[i];
      q[i] += vq[i];
    }
    for (int n = 0; n < size * size; ++n) heat[n] = palette[heat[n] / 4];
    frames[e] = s;
  }
}
