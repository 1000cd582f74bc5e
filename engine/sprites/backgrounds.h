// Full-screen animated backgrounds, placed first in a scene's tree so that the
// rest draws over them: the title's flame, the menus' plasma and the logo
// screen's streak grid. Each writes the whole render target and ignores its
// own position.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

// Shared by every FireEffect: the width of the seeded strip grows from the
// centre only for the first flame of a run.
struct FireEffectState {
  uint16_t* palette = nullptr;  // 256 entries, 0-254 used
  uint16_t width = 0;
  uint8_t* heat = nullptr;  // 240 x 320, rows of 240
  int instances = 0;        // the buffers live while any flame does
};
extern FireEffectState fireEffectState;

class FireEffect : public Sprite {
 public:
  FireEffect();
  ~FireEffect() override;
  bool update() override;
  void draw() override;
};

struct PlasmaState {
  uint16_t palette[256] = {};
  int16_t sine[256] = {};
  bool tablesBuilt = false;
  uint8_t phase[4] = {};    // persistent P0-P3
  uint8_t* values = nullptr;  // 128 x 128, shared by all instances
  int instances = 0;
};
extern PlasmaState plasmaState;
extern const int16_t plasmaSteps[8];

class PlasmaBackground : public Sprite {
 public:
  PlasmaBackground();
  ~PlasmaBackground() override;
  bool update() override;
  void draw() override;
};

class StreakGrid : public Sprite {
 public:
  struct Streak {
    int16_t x, y, speed;
  };

  StreakGrid();
  bool update() override;
  void draw() override;

  Streak horizontal[32];
  Streak vertical[24];
  uint16_t rising[32];   // dark to light
  uint16_t falling[32];  // light to dark
};
