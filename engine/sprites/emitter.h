// Sprites whose programs also fire: single shots, aimed shots and fans of any
// object kind, and formations that pay a bonus when their group is shot down.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

namespace EmitterOp {
enum : uint16_t {
  SetShot = 100,
  SetShotSpeed = 103,
  AddShotSpeed = 104,
  Fan = 105,
  Fire = 106,
  SetTarget = 107,
  SetAim = 108,
  AddAim = 109,
  FireAt = 110,
  SetAddFlag = 111,
  Loop = 112,
};
}

namespace FormationOp {
enum : uint16_t { SetCount = 200, WaitClear = 201 };
}

class Emitter : public Sprite {
 public:
  // SetAim with this operand aims at the current scene's subject.
  static constexpr int16_t aimAtSubject = 10004;
  static constexpr uint16_t ownChildren = 255;

  Emitter(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
          uint16_t target);
  ~Emitter() override;
  bool update() override;

  uint16_t target = ownChildren;  // 255: own children, else that layer of the current scene
  int16_t shotSpeed = 2;
  uint16_t aim = 0;  // also a parameter of its own for some kinds, so any value is kept
  uint16_t shotKind = 0;
  uint16_t shotA = 0, shotB = 0, shotC = 0;
  uint8_t addFlag = 0;

 protected:
  // Makes one shot and attaches it where `target` says; dropped when either fails.
  void fire(int16_t fromX, int16_t fromY, int angle);
};

class Formation : public Emitter {
 public:
  static constexpr uint16_t bonusTens = 5;

  Formation(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
            uint16_t followScriptId);
  ~Formation() override;
  bool update() override;
  void onEvent(Sprite* sender, int code) override;

  uint16_t followScript = 0;
  uint16_t remaining = 0;  // kills still needed for the bonus
};

// Object factories of kinds 5 (p5: target) and 6 (p5: follow program).
Sprite* createEmitter(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                      uint16_t p5);
Sprite* createFormation(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                        uint16_t p5);
