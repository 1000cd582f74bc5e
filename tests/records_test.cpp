// config.dat's game fields and the TOP-10 tables.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

#include "game/game_state.h"
#include "game/records.h"
#include "tests/support/harness.h"

namespace {

// Rows beyond the list stay zeroed, and the list must fit the table's rows. Names run A, B, C by
// starting row, so a row that has moved can still be recognised.
void fillTable(HighScoreTable& t, std::initializer_list<uint16_t> scores) {
  t = HighScoreTable{};
  int i = 0;
  for (uint16_t s : scores) {
    t.rows[i].score = s;
    t.rows[i].name[0] = static_cast<char>('A' + i);
    ++i;
  }
}

class Records : public ::testing::Test {
 protected:
  // The tables and settings are globals that outlive a test, so they are set to known values here.
  // Difficulty 1 makes insertHighScore use topTenNormal, and the stage, ship type and start time
  // are what it copies into a new row.
  void SetUp() override {
    dir = testing_support::freshMachine("records");
    topTenEasy = topTenNormal = topTenHard = HighScoreTable{};
    difficultySetting = 1;
    shipTypeSetting = 2;
    stageIndex = 3;
    gameStartTime = {2026, 12, 18, 9, 5, 7};
  }
  std::filesystem::path dir;
};

}  // namespace

TEST_F(Records, InsertionRanksBelowEqualScoresAndShiftsTheRest) {
  scoreCounter = 0;
  // 10 means no row was earned: a score has to beat a row, and 0 only equals the zeros of an empty
  // table.
  EXPECT_EQ(insertHighScore(), 10);
  scoreCounter = 5;
  EXPECT_EQ(insertHighScore(), 0);  // empty table: row 0
  const HighScoreRecord& r = topTenNormal.rows[0];
  EXPECT_EQ(r.score, 5);
  EXPECT_EQ(r.stage, 3);
  EXPECT_EQ(r.shipType, 2);
  EXPECT_STREQ(r.startTime, "261218090507");
  EXPECT_EQ(std::string(r.name, 4), std::string(4, '\0'));

  fillTable(topTenNormal, {900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
  scoreCounter = 600;  // equal to row 3, above row 4
  // The tie keeps the older 600 in row 3; 500, named E, moves from row 4 to 5, and 50 drops off
  // the end.
  EXPECT_EQ(insertHighScore(), 4);
  EXPECT_EQ(topTenNormal.rows[5].score, 500);
  EXPECT_EQ(topTenNormal.rows[5].name[0], 'E');
  EXPECT_EQ(topTenNormal.rows[9].score, 100);  // the old row 9 is gone

  HighScoreTable before = topTenNormal;
  scoreCounter = 20;
  EXPECT_EQ(insertHighScore(), 10);
  EXPECT_EQ(0, std::memcmp(&before, &topTenNormal, sizeof before));
  scoreCounter = 101;  // beats only row 9
  EXPECT_EQ(insertHighScore(), 9);
  EXPECT_EQ(topTenNormal.rows[8].score, 200);
  EXPECT_EQ(topTenNormal.rows[9].score, 101);

  // Switching to the still empty hard table lets a score of 1 take row 0.
  difficultySetting = 2;
  stageIndex = 6;
  scoreCounter = 1;
  EXPECT_EQ(insertHighScore(), 0);
  EXPECT_EQ(topTenHard.rows[0].stage, 6);
}

TEST_F(Records, NamesAreFourBytesZeroPadded) {
  scoreCounter = 7;
  uint8_t row = insertHighScore();
  setHighScoreName(row, "ACES");
  EXPECT_EQ(std::string(topTenNormal.rows[row].name, 4), "ACES");
  char two[4] = {'J', 'O', 0, 0};
  setHighScoreName(row, two);
  // The explicit length keeps the zero bytes in the comparison; without it the string would end
  // after JO.
  EXPECT_EQ(std::string(topTenNormal.rows[row].name, 4), std::string("JO\0\0", 4));
  setHighScoreName(10, "XXXX");  // not a row: nothing is written
}

TEST_F(Records, ConfigFileIs675BytesAndReadsBackByteForByte) {
  const std::unique_ptr<SaveFile> f(makeConfigFile());
  scoreCounter = 1234;
  insertHighScore();
  setHighScoreName(0, "ZED\0");
  reservedSettings[2] = 0x5A;
  ASSERT_TRUE(f->save());
  std::ifstream in(dir / "config.dat", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 675u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[14]), 2);                        // ship type
  // 1234 is 0x04D2, so 0xD2 comes first and 0x04 after it.
  EXPECT_EQ(static_cast<uint8_t>(bytes[235 + 2]), 1234 & 0xFF);         // NORMAL row 0 score, little-endian
  EXPECT_EQ(static_cast<uint8_t>(bytes[235 + 3]), 1234 >> 8);
  EXPECT_EQ(bytes.substr(235 + 4, 3), "ZED");
  EXPECT_EQ(bytes.substr(235 + 9, 12), "261218090507");

  // Wiping these values in memory first means the checks after load can pass only on what the file
  // held.
  topTenNormal = HighScoreTable{};
  shipTypeSetting = 0;
  reservedSettings[2] = 0;
  f->load();
  EXPECT_EQ(topTenNormal.rows[0].score, 1234);
  EXPECT_EQ(shipTypeSetting, 2);
  EXPECT_EQ(reservedSettings[2], 0x5A);
  ASSERT_TRUE(f->save());
  std::ifstream again(dir / "config.dat", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), bytes);
}
