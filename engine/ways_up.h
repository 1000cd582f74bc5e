// The game's values the engine's ready-made sprites reach up to: a
// formation's bonus goes to the score counter, a message prints the stage
// number. The program's start-up names both here once; a missing one stops
// the program at start-up, and a sprite that needs one that was never named
// stops it there and then, rather than paying nothing or showing stage 1.
#pragma once

#include <cstdint>

struct EngineWaysUp {
  uint16_t* scoreCounter = nullptr;  // tens of points
  uint8_t* stageIndex = nullptr;     // the stage being played, 0 for the first
};

// Takes both; aborts, naming it, when one is missing.
void setEngineWaysUp(const EngineWaysUp& waysUp);

uint16_t& gameScoreCounter();
uint8_t& gameStageIndex();

// What is named now (null where nothing is), and putting it back as it was,
// unnamed ones too: for a test that points them at values of its own.
EngineWaysUp engineWaysUp();
void restoreEngineWaysUp(const EngineWaysUp& waysUp);
