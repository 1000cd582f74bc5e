// A layer that slides sideways against the scene's subject (the ship) to give
// depth: the farther the ship is right of the centre line, the farther left
// the layer and everything on it.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class ParallaxLayer : public Sprite {
 public:
  ParallaxLayer(uint16_t factor, int16_t x, int16_t y, uint16_t scriptId, uint16_t imageSetId);

  bool update() override;
  // Flag 0 places the child where the layer's current shift puts it.
  void addChild(Sprite* child, int flag) override;

  int16_t offset = 0;   // current sideways shift
  uint16_t factor = 0;  // shift per pixel of the subject's distance from x 120, in 1/32
};
