// Small enemies of the ground and the low sky: the patrol tank, the ground
// target with its shadow, the mine the stage 5 craft drop and the dive drone.
#pragma once

#include <cstdint>

#include "engine/sprite.h"
#include "game/enemies/air_enemy.h"

// Creeps, dashes and turns round for ever, firing spirals (heading 0) or rings.
class PatrolTank : public AirEnemy {
 public:
  PatrolTank(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  void onEvent(Sprite* sender, int code) override;
};

class GroundEnemy : public AirEnemy {
 public:
  GroundEnemy(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  void draw() override;
  void onEvent(Sprite* sender, int code) override;
};

// Flashes red and bursts into a ring when shot or once low on the screen.
class Mine : public Sprite {
 public:
  Mine(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t imageSetId);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;
};

// Swells into view untouchable while turning to the ship, then charges.
class DiveDrone : public Sprite {
 public:
  DiveDrone(int16_t x, int16_t y, uint16_t imageSetId);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;
};

// Object kinds 28, 41 (p5: blit mode) and 51; the maker of mines.
Sprite* createPatrolTank(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t);
Sprite* createGroundEnemy(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                          uint16_t blitMode);
Sprite* createDiveDrone(int x, int y, int, uint16_t, uint16_t, uint16_t imageSetId, uint16_t);
Sprite* newMine(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t imageSetId);

namespace ground_programs {
extern const MotionScript patrol;      // the tank's own course
extern const MotionScript spiralGun;   // heading 0
extern const MotionScript ringGun;     // other headings
extern const MotionScript droneGlow;   // the band closing in on a new drone
}  // namespace ground_programs
