// The stage 5 column field: rows of tall columns drifting down and sliding
// sideways in bursts, each crowned by a force field that burns the ship.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"
#include "engine/sprites/elevated.h"

class ElevatedFace;

// Starts a row of four columns every 256 frames, six rows; gone at 2000.
class ColumnWave : public Sprite {
 public:
  ColumnWave(int16_t x, int16_t y);
  bool update() override;

  int16_t counter = 0;
};

class Column : public ElevatedNode {
 public:
  // variant 1 or 3: the wall frame and the field's colouring.
  Column(int16_t x, int16_t y, int16_t height, bool flip, uint16_t variant);
  bool update() override;

  ElevatedFace* cap = nullptr;
};

// No picture, so nothing ever hits it; its bounds test burns the ship instead.
class ForceField : public Sprite {
 public:
  explicit ForceField(uint16_t variant);
  bool update() override;
  void draw() override;
  int bounds(Rect& out, Sprite* other) override;

  uint16_t radius = 32;
};

// Draws its children outer bands first, so the middle of the screen is in front.
class DepthSortGroup : public Sprite {
 public:
  DepthSortGroup();
  void draw() override;
};

extern const MotionScript columnProgram;

Sprite* createColumnWave(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
