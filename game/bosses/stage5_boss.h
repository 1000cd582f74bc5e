// The stage 5 boss: a first form that zooms in and sways, and a large second
// form with guns to either side that pulses through four phases.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class SegmentGauge;

class Stage5BossA : public Sprite {
 public:
  explicit Stage5BossA(uint16_t imageSetId);
  bool update() override;

  uint16_t counter = 0;
};

class Stage5BossB : public Sprite {
 public:
  Stage5BossB(int16_t x, int16_t y);
  bool update() override;
  void changePhase();

  uint16_t counter = 0;
  uint16_t phase = 0;
  uint16_t aimLeft = 90, aimRight = 90;
  SpriteHandle<SegmentGauge> gauge;  // null once the gauge is gone
};

extern const int16_t stage5GunX[7];
extern const int16_t stage5GunY[7];

// Object kind 49: only the image value counts.
Sprite* createStage5BossA(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                          uint16_t extra);

namespace stage5_programs {
extern const MotionScript firstFormEntrance;
extern const MotionScript firstFormSway;
extern const MotionScript secondFormEntrance;
}  // namespace stage5_programs
