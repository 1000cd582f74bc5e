/*
 * Ties four object kind numbers to the factories that create the player's shots.
 */
#include "game/weapon_kinds.h"

#include "engine/registry.h"
#include "game/player_shots.h"

void registerWeaponKinds() {
  registerObjectKind(19, createPlayerShot);
  registerObjectKind(33, createPowerShot);
  registerObjectKind(40, createFlashShot);
  registerObjectKind(43, createGradeShot);
}
