// Game state shared by gameplay and the screens (scores are in tens of points).
#pragma once

#include <cstdint>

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

// Puts back what a stage leaves to the next in one process and no replay file
// keeps: the counters that pick explosion and pylon frames, the sound guards,
// the serpent's count, the charge sparkles and the grey noise as the program
// starts them, and the looks-only effects' generator at a fixed seed. A replay
// watched from the list starts from here, so it plays and looks alike whatever
// was played before it.
void resetCarryOver();
