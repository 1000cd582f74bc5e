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
  void addStrip(uint16_t index, uint16_t resourceId, uint16_t n);

  Surface* frame(uint16_t i) const { return i < count ? frames[i] : nullptr; }
  uint16_t width() const { return count && frames[0] ? frames[0]->width : 0; }
  uint16_t height() const { return count && frames[0] ? frames[0]->height : 0; }

  uint32_t kind = Frames;
  uint16_t count = 0;
  Surface** frames = nullptr;

 protected:
  ImageSet() = default;
};
