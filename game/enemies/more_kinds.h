// Object kinds and motion programs of the armed craft, ground enemies,
// aircraft, rockets and bombers.
#pragma once

#include "engine/motion_script.h"

// Kinds 21, 23, 28, 39, 41, 47, 51 and 53; also makes mines for the stage 5 craft.
void registerMoreEnemyKinds();
// The armed craft's gun programs 31, 32, 34 and 36.
void registerMoreEnemyPrograms();

namespace more_enemy_programs {
extern const MotionScript aimedSpinRun;   // 31: five aimed spin bullets, faster each
extern const MotionScript aimedFans;      // 32: five 3-way fans, faster each
extern const MotionScript turningStream;  // 34: forty blink bullets, the aim turning
extern const MotionScript wideFans;       // 36: four 5-way fans from aim - 60
}  // namespace more_enemy_programs
