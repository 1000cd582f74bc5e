// What config.dat holds beyond the engine's fourteen bytes: the ship type and
// the three TOP-10 tables, and how a finished game enters them.
#pragma once

#include <cstdint>

#include "engine/settings.h"

struct HighScoreRecord {
  uint8_t shipType;
  uint8_t reserved;
  uint16_t score;  // tens; little-endian in the file
  char name[4];    // zero-padded; four characters have no terminator
  uint8_t stage;   // 0-5 the stage in progress, 6 all cleared
  char startTime[13];  // "yymmddhhmmss" and a zero byte
};
static_assert(sizeof(HighScoreRecord) == 22, "a record is 22 bytes in the file");

struct HighScoreTable {
  HighScoreRecord rows[10];
};
static_assert(sizeof(HighScoreTable) == 220, "a table is 220 bytes in the file");

extern uint8_t shipTypeSetting;  // 0-2
extern HighScoreTable topTenEasy, topTenNormal, topTenHard;
extern uint8_t newRank;     // row of the last insertion
extern uint8_t shownTable;  // 0-2: the table the name-entry and high-score screens show

HighScoreTable& highScoreTables(int index);

// Builds the settings file: the engine's fields, then the ship type and the tables.
SaveFile* makeConfigFile();

// Enters the current game into the table of difficultySetting; the row taken,
// or 10 when the score does not rank.
uint8_t insertHighScore();
void setHighScoreName(uint8_t row, const char name[4]);
