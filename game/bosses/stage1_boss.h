// The stage 1 boss: a gun emplacement on its tower, then a large craft with
// five guns that flies in when the emplacement is worn down.
#pragma once

#include <cstdint>

#include "engine/motion_script.h"
#include "engine/sprite.h"

class Emitter;

class Stage1BossA : public Sprite {
 public:
  static constexpr uint16_t wakeTime = 6920;

  Stage1BossA(int16_t x, int16_t y, uint16_t imageSetId);
  bool update() override;

  uint16_t aimLeft = 90;
  uint16_t aimRight = 90;

 private:
  void fireFullStrength(uint16_t t);
  void fireWorn(uint16_t t);
  void beginHandOver();
};

class Stage1BossB : public Sprite {
 public:
  Stage1BossB(int16_t x, int16_t y, uint16_t imageSetId);
  bool update() override;
  void changePhase();

  uint16_t phase = 0;
  Emitter* sideLeft = nullptr;
  Emitter* sideRight = nullptr;
  Emitter* lowLeft = nullptr;
  Emitter* lowRight = nullptr;
  Emitter* centre = nullptr;

 private:
  void setGuns(const MotionScript* side, const MotionScript* centreGun, const MotionScript* low);
  void launchJet(uint16_t t);
};

namespace stage1_programs {
extern const MotionScript gunBurst;       // 31
extern const MotionScript gunFans;        // 32
extern const MotionScript gunRings;       // 33
extern const MotionScript gunSpiral;      // 34
extern const MotionScript gunWideFans;    // 35
extern const MotionScript centreGun;
extern const MotionScript risingImage;    // 20
extern const MotionScript secondEntrance; // 55
extern const MotionScript jetPath;
extern const MotionScript jetGunLeft;     // for a jet flying left: fires right
extern const MotionScript jetGunRight;
}  // namespace stage1_programs
