#include "game/records.h"

#include <cstdio>
#include <cstring>

#include "game/game_state.h"

uint8_t shipTypeSetting = 1;
HighScoreTable topTenEasy{}, topTenNormal{}, topTenHard{};
uint8_t newRank = 0;
uint8_t shownTable = 0;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are stored as they lie in memory");

HighScoreTable& highScoreTables(int index) {
  switch (index) {
    case 0:
      return topTenEasy;
    case 2:
      return topTenHard;
    default:
      return topTenNormal;
  }
}

namespace {
void sanitizeShipType(void* p) {
  auto* v = static_cast<uint8_t*>(p);
  if (*v > 2) *v = 1;
}
}  // namespace

SaveFile* makeConfigFile() {
  auto* f = new SaveFile(4, "config.dat");
  f->addField(&shipTypeSetting, sanitizeShipType);
  f->addBlock(&topTenEasy, sizeof topTenEasy);
  f->addBlock(&topTenNormal, sizeof topTenNormal);
  f->addBlock(&topTenHard, sizeof topTenHard);
  return f;
}

uint8_t insertHighScore() {
  HighScoreTable& t = highScoreTables(difficultySetting);
  int row = 0;
  while (row < 10 && !(t.rows[row].score < scoreCounter)) ++row;
  if (row == 10) return 10;
  for (int i = 8; i >= row; --i) t.rows[i + 1] = t.rows[i];
  HighScoreRecord& r = t.rows[row];
  r.score = scoreCounter;
  r.stage = stageIndex;
  r.shipType = shipTypeSetting;
  std::memset(r.name, 0, sizeof r.name);
  auto two = [](int v) { return static_cast<unsigned>(v) % 100u; };
  std::snprintf(r.startTime, sizeof r.startTime, "%02u%02u%02u%02u%02u%02u", two(gameStartTime.year),
                two(gameStartTime.month), two(gameStartTime.day), two(gameStartTime.hour),
                two(gameStartTime.minute), two(gameStartTime.second));
  return static_cast<uint8_t>(row);
}

void setHighScoreName(uint8_t row, const char name[4]) {
  if (row >= 10) return;
  std::memcpy(highScoreTables(difficultySetting).rows[row].name, name, 4);
}
