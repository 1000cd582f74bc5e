// Indexed sets of frames: one picture per frame, strips, rotated sets and
// explosion frames generated at load time.
#pragma once

#include <cstdint>

#include "engine/surface.h"

class ImageSet {
 public:
  enum Kind : uint32_t { Strip = 0, Rotated = 1, Frames = 2 };

  explicit ImageSet(uint16_t count);           // kind 2; filled with addStrip
  ImageSet(uint16_t firstId, uint16_t count);  // kind 2; frame k = picture firstId + k
  virtual ~ImageSet();

  // The frame to draw for `value`: a frame index here, a heading in rotated sets
  // (which also set `flags`). Null for an index at or past the frame count.
  virtual Surface* frameFor(uint16_t value, uint8_t& flags);

  void loadFrames(uint16_t firstId, uint16_t count);
  // Cuts picture resourceId into n frames of (width / n) x height stored at
  // index .. index + n - 1 (those past the frame count are dropped).
  void addStrip(uint16_t index, uint16_t resourceId, uint16_t n);
  // The same from a picture already decoded; the picture is left as it is.
  void addStrip(uint16_t index, const Surface& picture, uint16_t n);

  Surface* frame(uint16_t i) const { return i < count ? frames[i] : nullptr; }
  uint16_t width() const { return count && frames[0] ? frames[0]->width : 0; }
  uint16_t height() const { return count && frames[0] ? frames[0]->height : 0; }

  uint32_t kind = Frames;
  uint16_t count = 0;
  Surface** frames = nullptr;

 protected:
  ImageSet() = default;
  void allocateFrames(uint16_t n);
};

// One picture cut into `count` equal frames side by side.
class StripImageSet : public ImageSet {
 public:
  StripImageSet(uint16_t resourceId, uint16_t count);
  StripImageSet(const Surface& picture, uint16_t count);
};

// A square picture plus copies turned clockwise in equal steps up to 45
// degrees; frameFor maps any heading (0 right, 90 down) to one of them and the
// BlitFlags orientation that completes the turn.
class RotatedImageSet : public ImageSet {
 public:
  RotatedImageSet(uint16_t resourceId, uint16_t count);
  // Takes ownership of picture, which becomes frame 0.
  RotatedImageSet(Surface* picture, uint16_t count);

  Surface* frameFor(uint16_t angle, uint8_t& flags) override;

 private:
  void build(Surface* picture, uint16_t n);
};

// Frames of a burst of glowing particles, generated with a generator of the
// set's own (seeded from the clock unless a seed is given).
class ExplosionImageSet : public ImageSet {
 public:
  ExplosionImageSet(uint16_t size, uint16_t frameCount);
  ExplosionImageSet(uint16_t size, uint16_t frameCount, uint32_t seed);

  static constexpr int particleCount = 64;
  static const uint16_t palette[16];
  // The heat a particle adds at its centre in frame e of n.
  static int level(int e, int n);

 private:
  void build(uint16_t size, uint16_t frameCount, uint32_t seed);
};
