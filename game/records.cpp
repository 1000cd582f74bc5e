/*
 * Keeps the three high-score tables and the ship type, and registers them with the settings file
 * along with checks on their raw bytes. The checks and the insertion must agree: whatever
 * insertHighScore and setHighScoreName write has to pass validTable.
 */
#include "game/records.h"

#include <cstdio>
#include <cstring>

#include "game/game_state.h"

uint8_t shipTypeSetting = 1;
HighScoreTable topTenEasy{}, topTenNormal{}, topTenHard{};
// insertHighScore returns the row but does not store it here.
uint8_t newRank = 0;
uint8_t shownTable = 0;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are stored as they lie in memory");

// Any index other than 0 or 2 gives the normal table, so the result is always a valid reference.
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

// The ship type picks a weapon program and a picture.
bool validShipType(const uint8_t* b) { return *b <= 2; }

// What insertHighScore and setHighScoreName can leave in a record. The
// reserved byte is carried as read.
bool validRecord(const uint8_t* r, bool& empty) {
  const uint16_t score = static_cast<uint16_t>(r[2] | r[3] << 8);
  empty = score == 0;
  if (empty) {
    // Byte 1 is the reserved one, the only byte an empty record may have set.
    for (int i = 0; i < 22; ++i)
      if (i != 1 && r[i] != 0) return false;
    return true;
  }
  if (r[0] > 2 || r[8] > 6 || r[21] != 0) return false;
  // After the first zero the rest of the name must be zero too: "AB" and two zeros passes, a zero
  // between letters fails. A name of four zeros passes, as insertion leaves it.
  bool padding = false;
  for (int i = 4; i < 8; ++i) {
    if (r[i] == 0)
      padding = true;
    else if (padding || r[i] < 0x20 || r[i] > 0x7E)
      return false;
  }
  for (int i = 9; i < 21; ++i)
    if (r[i] < '0' || r[i] > '9') return false;
  return true;
}

// Best first, empty rows only after the last entry.
bool validTable(const uint8_t* t) {
  // The highest 16-bit score, so the first row always fits. Equal neighbours are allowed, since
  // insertion creates them.
  unsigned previous = 0xFFFF;
  bool sawEmpty = false;
  for (int row = 0; row < 10; ++row) {
    const uint8_t* r = t + 22 * row;
    bool empty;
    if (!validRecord(r, empty)) return false;
    const unsigned score = static_cast<unsigned>(r[2] | r[3] << 8);
    if (empty) {
      sawEmpty = true;
      continue;
    }
    if (sawEmpty || score > previous) return false;
    previous = score;
  }
  return true;
}

}  // namespace

SaveFile* makeConfigFile() {
  auto* f = new SaveFile(4, "config.dat");
  f->addField(&shipTypeSetting, validShipType);
  f->addBlock(&topTenEasy, sizeof topTenEasy, validTable);
  f->addBlock(&topTenNormal, sizeof topTenNormal, validTable);
  f->addBlock(&topTenHard, sizeof topTenHard, validTable);
  return f;
}

// A tie goes below the earlier entry: 300 entered into 500, 300, 200 takes row 2. A score of 0
// never ranks, as it does not beat even an empty row.
uint8_t insertHighScore() {
  HighScoreTable& t = highScoreTables(difficultySetting);
  int row = 0;
  while (row < 10 && !(t.rows[row].score < scoreCounter)) ++row;
  if (row == 10) return 10;
  // Runs from the bottom up so that no row is overwritten before it is copied; the old row 9 drops
  // out.
  for (int i = 8; i >= row; --i) t.rows[i + 1] = t.rows[i];
  HighScoreRecord& r = t.rows[row];
  r.score = scoreCounter;
  r.stage = stageIndex;
  r.shipType = shipTypeSetting;
  std::memset(r.name, 0, sizeof r.name);
  // Two digits for each field, 2024 becoming 24, so the text is 12 characters and fills the 13
  // bytes with its terminator.
  auto two = [](int v) { return static_cast<unsigned>(v) % 100u; };
  std::snprintf(r.startTime, sizeof r.startTime, "%02u%02u%02u%02u%02u%02u", two(gameStartTime.year),
                two(gameStartTime.month), two(gameStartTime.day), two(gameStartTime.hour),
                two(gameStartTime.minute), two(gameStartTime.second));
  return static_cast<uint8_t>(row);
}

// Accepts the 10 that insertHighScore returns for no rank and does nothing. difficultySetting must
// not change between the two calls, or the name lands in another table.
void setHighScoreName(uint8_t row, const char name[4]) {
  if (row >= 10) return;
  std::memcpy(highScoreTables(difficultySetting).rows[row].name, name, 4);
}
