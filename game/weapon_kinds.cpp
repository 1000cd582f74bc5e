#include "game/weapon_kinds.h"

#include <new>

#include "engine/registry.h"
#include "game/enemies/enemy_hooks.h"
#include "game/enemies/rockets.h"
#include "game/item_objects.h"
#include "game/missiles.h"
#include "game/player_shots.h"
#include "game/structures/structure_hooks.h"
#include "game/weapons.h"

void registerWeaponKinds() {
  registerObjectKind(19, createPlayerShot);
  registerObjectKind(33, createPowerShot);
  registerObjectKind(40, createFlashShot);
  registerObjectKind(43, createGradeShot);
}

void registerWeaponPrograms() {
  // Built once, before the first stage needs them.
  weaponProgram(0, 0, 0);
}

void connectPlayerWeapons() {
  playerMissileFactory = createPlayerMissile;
  enemy_hooks::dropItem = [](int type, Sprite* from) { dropItem(type, from); };
  structure_hooks::newItemCarrier = [](int16_t x, int16_t y, uint16_t itemType, uint16_t hitPoints) -> Sprite* {
    return new (std::nothrow) ItemCarrier(x, y, itemType, hitPoints);
  };
}
