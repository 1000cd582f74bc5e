// The heads-up display over a stage, checked at its pixels: shield, ships,
// chain gauge, charge gauge, bombs and the top line of text.
#include <gtest/gtest.h>

#include "engine/font.h"
#include "engine/registry.h"
#include "game/hud.h"
#include "platform/headless/headless.h"
#include "tests/game_fixture.h"

using game_test::StageTest;

namespace {

class Hud : public StageTest {
 protected:
  PlayerShip* ship = nullptr;
  void SetUp() override {
    StageTest::SetUp();
    ship = enterStage();
    ASSERT_NE(ship, nullptr);
    screen.fill(0);
  }
  uint16_t at(int x, int y) const { return screen.pixel(x, y); }
  // Whether the screen's region equals `text` drawn alone at (x, y) in a font.
  bool showsText(int x, int y, const char* text, uint16_t fontId, int w) const {
    Surface ref;
    ref.create(240, 320);
    ref.drawText(static_cast<int16_t>(x), static_cast<int16_t>(y), text, *getFont(fontId));
    bool same = true, any = false;
    for (int yy = y - 1; yy < y + getFont(fontId)->glyphHeight && yy < 320; ++yy)
      for (int xx = x - 1; xx < x + w + 2 && xx < 240; ++xx) {
        if (yy < 0 || xx < 0) continue;
        same = same && ref.pixel(xx, yy) == at(xx, yy);
        any = any || ref.pixel(xx, yy) != 0;
      }
    ref.freePixels();
    return same && any;
  }
  bool regionBlank(int left, int top, int right, int bottom) const {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (at(x, y) != 0) return false;
    return true;
  }
};

}  // namespace

TEST_F(Hud, ShieldBarRunsRedToGreenUpToTheShield) {
  ship->hitPoints = 0;
  scene->drawShield();
  EXPECT_EQ(at(2, 309), 0xFC00);
  EXPECT_EQ(at(43, 315), 0xFC00);
  EXPECT_TRUE(regionBlank(3, 310, 43, 315)) << "an empty shield draws only the outline";

  for (uint16_t shield : {40, 400}) {  // an edited replay's shield is drawn full
    screen.fill(0);
    ship->hitPoints = shield;
    scene->drawShield();
    for (int i = 0; i < 40; ++i) {
      ASSERT_EQ(at(3 + i, 310), shieldColours()[i]) << i;
      ASSERT_EQ(at(3 + i, 314), shieldColours()[i]) << i;
    }
    EXPECT_EQ(at(43, 312), 0xFC00);
  }
  EXPECT_EQ(shieldColours()[0], 0xF800);
  EXPECT_EQ(shieldColours()[39] & 0x07E0, 0x07E0) << "green at the full end";

  screen.fill(0);
  ship->hitPoints = 12;
  scene->drawShield();
  EXPECT_EQ(at(14, 312), shieldColours()[11]);
  EXPECT_EQ(at(15, 312), 0);
}

TEST_F(Hud, ShipsInReserveAreCountedOnlyWhenThereAreAny) {
  ship->lives = 2;
  scene->drawShield();
  EXPECT_TRUE(showsText(23, 294, "x2", 15, 30));
  EXPECT_FALSE(regionBlank(2, 289, 22, 309)) << "the ship type's icon";
  screen.fill(0);
  ship->lives = 0;
  scene->drawShield();
  EXPECT_TRUE(regionBlank(23, 290, 60, 309));
}

TEST_F(Hud, ChainGaugeColourFollowsItsLevel) {
  EXPECT_EQ(chainColour(0), 0xF904);
  EXPECT_EQ(chainColour(15), 0xC608) << "the 8-bit alpha is 0 again";
  EXPECT_EQ(chainColour(31), 0xC608) << "and wraps at the top";
  chainGauge = 40;  // 20 px
  scene->drawChainGauge();
  EXPECT_EQ(at(5, 50), chainColour(20));
  EXPECT_EQ(at(5, 31), chainColour(20));
  EXPECT_EQ(at(5, 30), 0);
  EXPECT_EQ(at(9, 30), 0x8410);
  EXPECT_EQ(at(5, 20), 0x8410);
  screen.fill(0);
  chainGauge = 0;
  scene->drawChainGauge();
  EXPECT_EQ(at(5, 50), 0);
  EXPECT_EQ(at(9, 40), 0x8410);
}

TEST_F(Hud, ChargeGaugeShowsOnlyWhileCharging) {
  ship->charge() = 0;
  scene->drawChargeGauge();
  EXPECT_TRUE(regionBlank(225, 270, 240, 320));
  ship->charge() = 20;
  scene->drawChargeGauge();
  EXPECT_EQ(at(231, 275), 0xFC10);
  EXPECT_EQ(at(232, 314), 0xCA08);
  EXPECT_EQ(at(234, 295), 0xFD14);
  EXPECT_EQ(at(232, 294), 0);
  screen.fill(0);
  ship->charge() = 39;
  scene->time = 3;
  scene->drawChargeGauge();
  EXPECT_EQ(at(231, 280), 0xFFFF) << "a full charge flashes on odd frames";
  EXPECT_EQ(at(234, 311 - 15 + 2), 0xFFDF) << "the marker runs up the bar";
  EXPECT_EQ(at(234, 311 - 15 + 5), 0xFD14);
}

TEST_F(Hud, BombsAndTheGaugeTowardTheNextOne) {
  struct Case {
    uint8_t difficulty;
    uint16_t gauge;
    int height;
  };
  const Case cases[] = {{1, 100, 50}, {2, 200, 50}, {1, 99, 49}, {2, 100, 25}, {0, 0, 0}, {1, 60000, 50}};
  for (const Case& c : cases) {
    screen.fill(0);
    difficulty = c.difficulty;
    ship->bombs = 2;
    ship->bombGauge = c.gauge;
    scene->drawBombs();
    for (int y = 21; y <= 70; ++y)
      ASSERT_EQ(at(232, y), y >= 71 - c.height ? 0x5AF9 : 0) << "gauge " << c.gauge << " row " << y;
    EXPECT_EQ(at(231, 20), 0x94BE);
  }
  // Held bombs are drawn, the missing ones as dark silhouettes.
  bool heldHasColour = false, missingOnlyDark = true, missingAny = false;
  for (int y = 20; y < 30; ++y)
    for (int x = 218; x < 230; ++x) heldHasColour = heldHasColour || (at(x, y) != 0 && at(x, y) != 0x4208);
  for (int y = 40; y < 70; ++y)
    for (int x = 218; x < 230; ++x) {
      missingAny = missingAny || at(x, y) == 0x4208;
      missingOnlyDark = missingOnlyDark && (at(x, y) == 0 || at(x, y) == 0x4208);
    }
  EXPECT_TRUE(heldHasColour);
  EXPECT_TRUE(missingAny);
  EXPECT_TRUE(missingOnlyDark);

  screen.fill(0);
  difficulty = 1;
  ship->bombs = 5;
  ship->bombGauge = 0;
  scene->time = 1;
  scene->drawBombs();
  EXPECT_EQ(at(232, 21), 0x7BDA) << "five bombs: a full gauge in the odd frames' colours";
}

TEST_F(Hud, TopLineShowsScoreCornerAndDifficulty) {
  struct Case {
    uint16_t score;
    const char* shown;
    uint8_t replay, difficulty;
    const char* corner;
    const char* name;
  };
  const Case cases[] = {{12345, "123450", 0, 1, "MENU", "NORM"},
                        {7, "000070", 1, 2, "BACK", "HARD"},
                        {0, "000000", 0, 3, "MENU", "BOSS"},
                        {65535, "655350", 0, 9, "MENU", nullptr}};
  for (const Case& c : cases) {
    screen.fill(0);
    scoreCounter = c.score;
    replaying = c.replay;
    difficulty = c.difficulty;
    scene->drawTopLine();
    EXPECT_TRUE(showsText(2, 1, c.shown, 11, 6 * 8)) << c.shown;
    EXPECT_TRUE(showsText(206, 1, c.corner, 11, 32)) << c.corner;
    if (c.name)
      EXPECT_TRUE(showsText(104, 1, c.name, 11, 32)) << c.name;
    else
      EXPECT_TRUE(regionBlank(100, 0, 140, 18)) << "no name for a difficulty the game does not know";
  }
  replaying = 0;
}

TEST_F(Hud, AStageFrameWithItsDisplay) {
  for (int i = 0; i < 70; ++i) step();
  ship->charge() = 25;
  chainGauge = 50;
  scoreCounter = 4242;
  ship->bombGauge = 60;
  scene->draw();
  EXPECT_FALSE(regionBlank(100, 100, 140, 260)) << "the ship flew in";
  EXPECT_TRUE(platform::headless::savePng(testing_support::outputDir() / "hud.png", screen.pixels, 240, 320));
}
