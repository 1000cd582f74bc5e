// The two pods the ship carries, their sparks, and the aura of a ship's
// invulnerable arrival.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class PlayerShip;

class Scout : public Sprite {
 public:
  static constexpr uint16_t imageSetId = 20;
  static constexpr int16_t radius = 40;  // half pixels; the pod sits at twice the offset

  Scout(int16_t x, int16_t y);
  ~Scout() override;
  bool update() override;
  void draw() override;
  void onEvent(Sprite* sender, int code) override;
  int bounds(Rect& out, Sprite* other) override;

  // Puts the pod on its circle around the parent ship at angle a.
  void setAngle(uint16_t a);
  // The same kind again upgrades (once); another kind switches, keeping the upgrade.
  void setWeapon(uint16_t k);

  uint16_t weaponKind = 0;  // 0 shots, 1 sparks
  uint16_t upgraded = 0;    // 1: double rate
  Sprite* flame = nullptr;
  uint16_t glowCounter = 0;

 private:
  PlayerShip* ship() const;
  bool shipCharged() const;
  void fire();
};

class ScoutShot : public Sprite {
 public:
  static constexpr uint16_t imageSetId = 23;

  ScoutShot(int16_t x, int16_t y, int16_t speed, uint16_t direction);
  ~ScoutShot() override;
  bool update() override;
  void onEvent(Sprite* sender, int code) override;
};

class WarpAura : public Sprite {
 public:
  static constexpr uint16_t lifetime = 256;

  WarpAura(int16_t x, int16_t y, uint8_t shipType);
  ~WarpAura() override;
  bool update() override;
  void draw() override;

  // The 32 ring values drawn this frame: the stored ones turned by age.
  void ringsForFrame(uint8_t* alphaOut, uint16_t* colourOut) const;

  uint8_t alphas[32] = {};
  uint16_t colours[32] = {};
  uint16_t age = 0;
};

// The engine flame program every Scout's flame runs: frames 0-2, one a frame.
extern const MotionScript scoutFlameProgram;
