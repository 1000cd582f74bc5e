#include "game/game_state.h"

#include "engine/draw.h"
#include "engine/effect_random.h"
#include "game/enemies/boss_projectiles.h"
#include "game/enemies/explosions.h"
#include "game/enemies/projectiles.h"
#include "game/player.h"
#include "game/structures/pylon.h"

uint16_t scoreCounter = 0;
uint8_t difficulty = 0;
uint8_t stageIndex = 0;
uint8_t replaying = 0;
uint8_t recording = 0;
uint16_t chainGauge = 0;
uint16_t chainBonus = 0;
uint16_t stageBonus = 0;
uint16_t hitsTaken = 0;
Scene* pendingScene = nullptr;
platform::LocalTime gameStartTime{};

const int32_t stageEntryTransitions[6] = {35, 38, 41, 21, 0, 15};

void resetCarryOver() {
  explosionFrameCounter = burstFrameCounter = burstAngle = 0;
  explosionSoundTime = gemSoundTime = laserSoundTime = 0;
  pylonFrameCounter = 0;
  serpentCount = 0;
  serpentDeathTime = 0;
  serpentIndicesTaken = 0;
  fillNoiseSeed = 0;
  effectRandom.seed(1);
  resetSparkles();
}
