// Game state shared by gameplay and the screens (scores are in tens of points).
#pragma once

#include <cstdint>

#include "engine/carry_over.h"  // resetCarryOver(), for PLAY
#include "platform/platform.h"

class Scene;

extern uint16_t scoreCounter;  // shown as "%05d0"; wraps, no cap
extern uint8_t difficulty;     // 0 EASY, 1 NORMAL, 2 HARD
extern uint8_t stageIndex;     // 0-5 while playing, 6 once the last stage is cleared
constexpr uint8_t gameClearedStage = 6;
extern uint8_t replaying;
extern uint8_t recording;
extern uint16_t chainGauge;
extern uint16_t chainBonus;
extern uint16_t stageBonus;
extern uint16_t hitsTaken;
extern Scene* pendingScene;
extern platform::LocalTime gameStartTime;

// The transition effect that enters each stage.
extern const int32_t stageEntryTransitions[6];
