// Stage 2's poles: a bundle of lines from the foot up to a lamp at a projected top.
#pragma once

#include <cstdint>

#include "engine/carry_over.h"
#include "engine/sprite.h"

// Shared by every pylon so successive ones show successive lamp frames.
extern CarryOver<uint16_t> pylonFrameCounter;

class Pylon : public Sprite {
 public:
  Pylon(int16_t x, int16_t y);
  void draw() override;
};

Sprite* createPylon(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
