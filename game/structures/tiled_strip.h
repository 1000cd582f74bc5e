// A band of rows of one tile picture, staggered by 8 pixels in a cycle of 8
// rows and sliding right one pixel a frame; blended when the level is set.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class TiledStrip : public Sprite {
 public:
  // level: the blit parameter, 0 for opaque tiles.
  TiledStrip(int16_t x, int16_t y, int16_t level, uint16_t rows);
  bool update() override;
  void draw() override;

  uint16_t rows = 0;
};

Sprite* createTiledStrip(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
