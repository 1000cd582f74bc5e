// Guns mounted on ground units, structures and roofs. None moves by itself:
// each is a child of what carries it, and its death leaves a burning wreck
// inside the structure that held it.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class GunTurret : public Sprite {
 public:
  // type is also the image set: 26 (never hit), 27, 28, 29, or 58 for a LaserTurret.
  GunTurret(int16_t x, int16_t y, uint16_t type, uint16_t pattern);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;  // any call is a death

  uint16_t cooldown = firstShotDelay;
  uint16_t type = 0;
  uint16_t pattern = 0;

  static constexpr uint16_t firstShotDelay = 100;

 protected:
  void fireRing();
};

// Never turns; fires a beam along its fixed heading every 50 frames.
class LaserTurret : public GunTurret {
 public:
  LaserTurret(int16_t x, int16_t y, uint16_t type, uint16_t angle);
  bool update() override;
};

class RoofTurret : public Sprite {
 public:
  RoofTurret(int16_t x, int16_t y, uint16_t pattern);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  void fireFlame();
  void fireFanBlink();
  void fireMissileLate();
  void fireFan();
  void fireMissileEarly();

  uint16_t pattern = 0;  // 0-4, an index into roofTurretPatterns
};

using RoofTurretRoutine = void (*)(RoofTurret&);
extern const RoofTurretRoutine roofTurretPatterns[5];

// The burning wreck a turret leaves in its group, linked in just after it:
// crater (size change craterGrow), smoke, explosion frames, glow.
void addTurretWreck(Sprite& turret, int craterGrow);
