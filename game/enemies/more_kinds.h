// Object kinds and motion programs of the armed craft, ground enemies,
// aircraft, rockets and bombers.
#pragma once

#include "engine/motion_script.h"

// Kinds 21, 23, 28, 39, 41, 47, 51 and 53; also makes mines for the stage 5 craft.
void registerMoreEnemyKinds();
// Gun program 36 (31-35 are registered with the bosses that also fire them).
void registerMoreEnemyPrograms();

namespace more_enemy_programs {
extern const MotionScript wideFans;       // 36: four 5-way fans from aim - 60
}  // namespace more_enemy_programs
