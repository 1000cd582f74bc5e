// Effect sprites that objects attach to themselves: rotating rays over the
// whole screen, scripted concentric glow rings and a row of after-images.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/draw.h"
#include "engine/sprite.h"

class RayBurst : public Sprite {
 public:
  RayBurst(int16_t x, int16_t y, uint16_t lifetime);
  bool update() override;
  void draw() override;

  uint16_t lifetime;
  SunburstStyle style;
};

namespace GlowOp {
enum : int16_t {
  SetColours = 300,
  SetAlphas = 301,
  ColourEnds = 302,
  AlphaEnds = 303,
  SetRange = 304,
  SetFirst = 305,
  SetLast = 306,
  ShiftRange = 307,
  ColourGradient = 308,
  AlphaRamp = 309,
};
}

class RadialGlow : public Sprite {
 public:
  RadialGlow(int16_t x, int16_t y, uint8_t ringCount, uint16_t scriptId);
  ~RadialGlow() override;
  bool update() override;
  void draw() override;

  uint8_t* ringAlphas;
  uint16_t* ringColours;
  uint8_t firstRing = 0;
  uint8_t lastRing = 0;  // one past the outermost radius of the range
  uint8_t ringCount;
  uint8_t alphaFrom = 0, alphaTo = 0;
  uint16_t colourFrom = 0, colourTo = 0;
};

namespace TrailOp {
enum : int16_t { Shrink = 201 };
}

class Trail : public Sprite {
 public:
  struct Point {
    int16_t x, y;
  };

  Trail(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  bool update() override;
  void draw() override;

  std::vector<Point> history;  // newest first, one entry per frame of the image set
  int16_t offsetX = 0, offsetY = 0;
  uint16_t trailLength = 0;
  uint16_t filled = 0;
};
