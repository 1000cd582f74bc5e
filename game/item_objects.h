// Pick-ups left by destroyed enemies, and the invisible carriers on
// structures that release them (or a shower of gems) when shot.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

namespace ItemType {
enum : int32_t { Weapon = 1, ScoutWeapon = 2, SmallShield = 3, BigShield = 4, ExtraShip = 5 };
}

constexpr uint16_t itemImageSet = 35;

class Item : public Sprite {
 public:
  Item(int16_t x, int16_t y, uint16_t direction, int32_t type);
  ~Item() override;
  bool update() override;
  void draw() override;

  int32_t type = 0;
  uint16_t brake = 6;
  uint16_t sparkle = 0;
  uint16_t age = 0;
};

class ItemCarrier : public Sprite {
 public:
  ItemCarrier(int16_t x, int16_t y, int32_t type, uint16_t hitPoints);
  ~ItemCarrier() override;
  void onEvent(Sprite* sender, int code) override;
  int bounds(Rect& out, Sprite* other) override;
  int32_t type = 0;
};

// The scene time of each type's last drop (index = type).
extern uint16_t itemDropTimes[6];

// Drops an item of `type` (0: the stage and time choose) at the source's
// position, when the type's rate allows; the item goes first into list 11.
// Returns the item or null.
Item* dropItem(int type, Sprite* source);

// The item drift: a slow zigzag downward.
extern const MotionScript itemDriftProgram;
