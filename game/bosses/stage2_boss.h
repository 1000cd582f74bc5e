// The stage 2 boss: a ground machine crawling up the map, whose only target
// is its core; turrets, arms and claws are scenery that moves and aims.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"
#include "engine/sprite.h"

class Emitter;

// Turns 5 degrees a frame toward its spin angle, the body's current heading.
class BossTurret : public Sprite {
 public:
  BossTurret(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  bool update() override;
};

class TwinArmBoss : public Sprite {
 public:
  TwinArmBoss(int16_t x, int16_t y);
  bool update() override;
  void changePhase();

  uint16_t phase = 0;
  Sprite* armLeft = nullptr;
  Sprite* armRight = nullptr;
  Sprite* clawLeft = nullptr;
  Sprite* clawRight = nullptr;
  Sprite* core = nullptr;
  Emitter* guns[7] = {};

 private:
  void firePatterns(uint16_t t);
  void setUpPhase();
};

// Object kind 29: (x, y); the other values are ignored.
Sprite* createTwinArmBoss(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                          uint16_t p5);

namespace stage2_programs {
extern const MotionScript body;
extern const MotionScript turret;
extern const MotionScript gun0;
extern const MotionScript sideGunsPhase1;
extern const MotionScript sideGunsPhase2;
extern const MotionScript innerGuns;
extern const MotionScript arms;
extern const MotionScript clawLeft;
extern const MotionScript clawRight;
}  // namespace stage2_programs
