// The loading screen: the emblem, the caption, "LOADING..." and a ten-cell
// gauge, drawn once; afterwards only the gauge strip reaches the display until
// the loader has reported its ten steps.
#pragma once

#include <cstdint>

#include "engine/scene.h"
#include "engine/sprite.h"

struct Surface;

class Gauge;

class LoadingScene : public Scene {
 public:
  static LoadingScene* instance();

  void enter() override;
  void leave() override;
  bool handleInput() override;
  void draw() override;

  Surface* emblem = nullptr;
  Surface* loadingText = nullptr;  // 80 x 18
  Gauge* gauge = nullptr;  // the ten-cell gauge; drawn by the screen, not in the tree
};

// Set once the loading screen has taken over the display strip.
extern uint8_t loadingFirstCall;
