// The big craft that fly in over the ground and hold position to fire: the
// laser carrier that drops curtains of beams, the gunships with their four
// bullet patterns, and the stage 2 warship.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"
#include "engine/sprite.h"

// Brakes to a stop, fires, then accelerates away. Once destroyed it is inert
// and unseen, but stays until the lasers it carries have gone.
class LaserCarrier : public Sprite {
 public:
  LaserCarrier(int16_t x, int16_t y, int16_t speed, uint16_t imageSetId);
  bool update() override;
  void draw() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t counter = 0;

  static constexpr uint16_t firingFrames = 120;
};

// Scales in by its entry program, hovers and fires the pattern of its picture,
// and shrinks away in flames when destroyed.
class Gunship : public Sprite {
 public:
  // entry: 0 rise, 1 descend, 2 rise with a long rest; anything else none.
  Gunship(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t entry, uint16_t imageSetId);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t counter = 0;
  uint16_t leftAim = 0;
  uint16_t rightAim = 0;
  uint16_t imageId = 0;

 private:
  bool scalingIn() const;
  void fireTwinGuns(uint16_t c);
  void fireScissorFan(uint16_t c);
  void fireStreamAndSweep(uint16_t c);
  void fireSideGuns(uint16_t c);
};

// Comes down the middle, sways, fires aimed pairs and rings, and leaves upward.
class Warship : public Sprite {
 public:
  Warship();
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t counter = 0;
};

namespace heavy_programs {
extern const MotionScript gunshipRise;
extern const MotionScript gunshipDescend;
extern const MotionScript gunshipRiseLongRest;
extern const MotionScript warshipCourse;
}  // namespace heavy_programs

// Object kind 52: (x, y, speed, -, -, imageSetId, -).
Sprite* createLaserCarrier(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                           uint16_t extra);
// Object kind 45: (x, y, speed, direction, entry, imageSetId, warship); a
// non-zero last value makes the Warship and ignores the rest.
Sprite* createGunship(int x, int y, int speed, uint16_t direction, uint16_t entry, uint16_t imageSetId,
                      uint16_t warship);
