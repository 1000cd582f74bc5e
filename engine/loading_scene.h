// The loading screen: the emblem, the caption, "LOADING..." and a ten-cell
// gauge, drawn once; afterwards only the gauge strip reaches the display until
// the loader has reported its ten steps.
#pragma once

#include <cstdint>

#include "engine/scene.h"
#include "engine/sprite.h"

struct Surface;

// The row of arrow-shaped cells with a running light. The loading screen sets
// value and ticks itself and calls draw directly; it is not in the tree.
class CellGauge : public Sprite {
 public:
  CellGauge(int16_t x, int16_t y, uint8_t value, uint8_t max);
  bool update() override;
  void draw() override;

  uint8_t max;
  uint8_t value;
  uint16_t ticks = 0;
};

class LoadingScene : public Scene {
 public:
  static LoadingScene* instance();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  void draw() override;

  Surface* emblem = nullptr;
  Surface* loadingText = nullptr;  // 80 x 18
  CellGauge* gauge = nullptr;
};

// Set once the loading screen has taken over the display strip.
extern uint8_t loadingFirstCall;
