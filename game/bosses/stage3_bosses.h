// Stage 3's two big enemies: the mid-boss that halts the timeline while it
// fights, with its laser cannons, and the ground machine at the stage's end.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"
#include "engine/sprite.h"

class Emitter;

class MidBossCannon : public Sprite {
 public:
  MidBossCannon(int16_t x, int16_t y);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t counter = 0;
};

class Stage3MidBoss : public Sprite {
 public:
  explicit Stage3MidBoss(uint16_t imageSetId);
  bool update() override;
  void draw() override;

  MidBossCannon* cannonLeft = nullptr;
  MidBossCannon* cannonRight = nullptr;
  MidBossCannon* cannonCentre = nullptr;
  uint16_t counter = 0;
  Emitter* gunLeft = nullptr;
  Emitter* gunRight = nullptr;

 private:
  void fight(uint16_t c);
  void die();
};

class Stage3Boss : public Sprite {
 public:
  Stage3Boss(int16_t x, int16_t y, uint16_t scriptId, uint16_t imageSetId);
  bool update() override;
  int bounds(Rect& out, Sprite* other) override;
  void changePhase();

  uint16_t counter = 0;
  Emitter* gunLeft = nullptr;
  Emitter* gunRight = nullptr;
  uint16_t phase = 0;

 private:
  void addGlows();
  void setUpPhase();
  void move();
  void firePatterns(uint16_t c);
};

// Object kinds 42 (the image value is used, the rest ignored) and 44.
Sprite* createStage3MidBoss(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                            uint16_t p5);
Sprite* createStage3Boss(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t p5);

namespace stage3_programs {
extern const MotionScript midEntrance;
extern const MotionScript midGunLeft;
extern const MotionScript midGunRight;
extern const MotionScript body;
extern const MotionScript bodyPhase1;
extern const MotionScript bodyPhase3;
extern const MotionScript gunLeftPhase0;
extern const MotionScript gunRightPhase0;
extern const MotionScript gunLeftPhase1;
extern const MotionScript gunRightPhase1;
extern const MotionScript glow;
}  // namespace stage3_programs
