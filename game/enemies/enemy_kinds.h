// Object kinds and motion programs of the enemies and their effects.
#pragma once

#include "engine/motion_script.h"

// Kinds 17 (AirEnemy), 20 (ScoreGem), 22 (explosion) and 25 (Debris).
void registerEnemyKinds();
// The AirEnemy flight programs 41, 42 and 44-47.
void registerEnemyPrograms();

namespace enemy_programs {
extern const MotionScript turnLeft;       // 41
extern const MotionScript turnRight;      // 42
extern const MotionScript pulse;          // 44
extern const MotionScript swerveLeft;     // 45
extern const MotionScript swerveRight;    // 46
extern const MotionScript homeThenFly;    // 47
}  // namespace enemy_programs
