// The root and storeys of a ground structure, and the pulsing octagon
// outlines some of them wear around their foot.
#pragma once

#include <cstdint>

#include "engine/sprites/elevated.h"

// Removed by a scene frame (lifetime > 0) or once its y passes a line
// (lifetime <= 0 is minus that line). A storey's y is the projected y of the
// structure below it, so a storey's line applies to that.
class ElevatedStructure : public ElevatedNode {
 public:
  ElevatedStructure(int16_t x, int16_t y, int16_t height, int16_t lifetime, uint16_t imageSetId);
  bool update() override;

  int16_t lifetime = 0;
};

// Nested octagon outlines that widen over an 8-step cycle of 4 frames each,
// the outermost brightest. Centred on its parent's own (unprojected) position.
class PulseOctagon : public Sprite {
 public:
  PulseOctagon(int16_t offsetX, int16_t offsetY, uint16_t gap, uint16_t edge, int16_t phase);
  void draw() override;

  uint16_t gap = 0;
  uint16_t edge = 0;
  int16_t phase = 0;
  int16_t offsetX = 0;
  int16_t offsetY = 0;
};
