#include "game/weapon_kinds.h"

#include <new>

#include "engine/registry.h"
#include "game/player_shots.h"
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
