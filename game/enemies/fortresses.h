// Ground targets built on AirEnemy that put themselves on the ground layer:
// the bunker that rises, fires and sinks; the vehicle carrying an unbreakable
// gun; and the tank trailing exhaust glows.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"
#include "game/enemies/air_enemy.h"

// Rises out of the ground for 128 frames, fading in and growing, then lands,
// smokes and fires. At scene frame 3200 a landed one sinks and goes inert.
// Its factory runs its first step, before it has a parent.
class GroundFortress : public AirEnemy {
 public:
  GroundFortress(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                 uint16_t twin);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t counter = 0;
  uint16_t twin = 0;

  static constexpr uint16_t landingFrame = 128;
  static constexpr uint16_t driftFrames = 600;
  static constexpr uint16_t sinkTime = 3200;
};

// Its GunTurret child (type 26, never hit) does all the firing.
class TurretCarrier : public AirEnemy {
 public:
  TurretCarrier(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                uint16_t variant);
  void onEvent(Sprite* sender, int code) override;
};

class GlowTank : public AirEnemy {
 public:
  GlowTank(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;
};

namespace heavy_programs {
// Run by a RadialGlow: a white glow that fades outward and spreads for eight
// frames, then is gone. The fortress's smoke and the tank's exhaust.
extern const MotionScript exhaust;
}  // namespace heavy_programs

// Object kinds 38, 24 and 36: (x, y, speed, direction, scriptId, imageSetId, extra);
// extra is the fortress's twin flag and the carrier's variant.
Sprite* createGroundFortress(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                             uint16_t twin);
Sprite* createTurretCarrier(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                            uint16_t variant);
Sprite* createGlowTank(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                       uint16_t extra);
