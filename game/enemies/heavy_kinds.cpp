/*
 * Fills in the object registry, pairing five kind numbers with factories that share one parameter
 * list.
 */
#include "game/enemies/heavy_kinds.h"

#include "engine/registry.h"
#include "game/enemies/fortresses.h"
#include "game/enemies/heavy_ships.h"

void registerHeavyKinds() {
  registerObjectKind(24, createTurretCarrier);
  registerObjectKind(36, createGlowTank);
  registerObjectKind(38, createGroundFortress);
  registerObjectKind(45, createGunship);
  registerObjectKind(52, createLaserCarrier);
}

void registerHeavyPrograms() {}
