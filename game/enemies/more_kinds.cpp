/*
 * Fills the engine's registry, tying object kind numbers to the functions that create them and a
 * program number to a gun script. The two calls do not depend on each other.
 */
#include "game/enemies/more_kinds.h"

#include "engine/registry.h"
#include "game/enemies/aircraft.h"
#include "game/enemies/armed_enemy.h"
#include "game/enemies/ground_enemies.h"
#include "game/enemies/rockets.h"

namespace {

// The gun jumps back to its aim when it starts over, so each burst re-aims.
constexpr int16_t wideFansWords[] = {111, 1,   100, 2, 0, 0x502, 3, 103, 6, 108, 10004, 6, 0, 4, 105,
                                     5,   20, 300, 104, 1, 5,    2, 8,   0, 14,  5,     80, 11, 7};

using script::view;

}  // namespace

namespace more_enemy_programs {
const MotionScript wideFans = view(wideFansWords);
}  // namespace more_enemy_programs

void registerMoreEnemyKinds() {
  registerObjectKind(21, createArmedEnemy);
  registerObjectKind(23, createJetFighter);
  registerObjectKind(28, createPatrolTank);
  registerObjectKind(39, createMissile);
  registerObjectKind(41, createGroundEnemy);
  registerObjectKind(47, createSmokeCraft);
  registerObjectKind(51, createDiveDrone);
  registerObjectKind(53, createSpinner);
}

void registerMoreEnemyPrograms() {
  using namespace more_enemy_programs;
  // The registry is given the program's address, so the program must stay at namespace scope and
  // not become a local of this function.
  registerMotionScript(36, &wideFans);
}
