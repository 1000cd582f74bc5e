// The final boss: a first form on top of the stage 6 tower, and a glowing
// second form with three lives that fires the last boss's own projectiles.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class SegmentGauge;

class Stage6BossA : public Sprite {
 public:
  Stage6BossA(int16_t x, int16_t y, uint16_t imageSetId);
  bool update() override;

  uint16_t counter = 0;
};

class Stage6BossB : public Sprite {
 public:
  Stage6BossB();
  bool update() override;
  void draw() override;
  void changePhase();

  uint16_t counter = 0;
  uint16_t lastMineTime = 0;
  uint16_t phase = 0;
  uint16_t life = 0;
  int16_t targetX = 120, targetY = 160;
  SpriteHandle<SegmentGauge> gauge;  // null once the gauge is gone
};

// What the stage 6 tower puts on its top storey.
Sprite* newStage6BossA(int16_t x, int16_t y, uint16_t imageSetId);

namespace stage6_programs {
extern const MotionScript secondFormEntrance;
}
