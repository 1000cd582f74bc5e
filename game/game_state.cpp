/*
 * Defines the globals through which stages and screens share scores, gauges, mode flags and the
 * next scene.
 */
#include "game/game_state.h"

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

// Indexed by stageIndex 0-5; gameClearedStage (6) lies past the end.
const int32_t stageEntryTransitions[6] = {35, 38, 41, 21, 0, 15};
