// The heads-up display over a stage, checked at its pixels: shield, ships,
// chain gauge, charge gauge, bombs and the top line of text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/blitter.h"
#include "engine/font.h"
#include "engine/image_set.h"
#include "engine/registry.h"
#include "game/hud.h"
#include "platform/headless/headless.h"
#include "tests/game_fixture.h"

using game_test::StageTest;

namespace {

// Starts a test inside an entered stage with the screen cleared to 0, so a test can set the game
// state, call one draw method of the scene and judge just the pixels that call left behind. The
// helpers compare the screen with a reference surface, with a rule passed in as a callable, or
// with plain black.
class Hud : public StageTest {
 protected:
  // Set by SetUp and borrowed from the stage; no test here frees it.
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
    // The reference comes from the engine's own text drawing, so this checks wording, position and
    // font, not the shapes of the glyphs.
    Surface ref;
    ref.create(240, 320);
    ref.drawText(static_cast<int16_t>(x), static_cast<int16_t>(y), text, *getFont(fontId));
    bool same = true, any = false;
    // The compared box reaches one pixel beyond the text on the left and above, and two on the
    // right, so text that is longer than expected or shifted shows up as a difference.
    for (int yy = y - 1; yy < y + getFont(fontId)->glyphHeight && yy < 320; ++yy)
      for (int xx = x - 1; xx < x + w + 2 && xx < 240; ++xx) {
        if (yy < 0 || xx < 0) continue;
        same = same && ref.pixel(xx, yy) == at(xx, yy);
        any = any || ref.pixel(xx, yy) != 0;
      }
    ref.freePixels();
    // Two blank regions are equal as well, so at least one lit reference pixel is demanded;
    // otherwise a text that draws nothing would match an empty screen.
    return same && any;
  }
  // Every pixel of the region (edges included) against what `want` gives for
  // it; names the first few that differ.
  template <class Want>
  testing::AssertionResult region(int left, int top, int right, int bottom, Want want) const {
    int wrong = 0;
    // Starts as a failure because the differing pixels are streamed into it during the scan; a
    // separate success is returned when nothing differed.
    testing::AssertionResult r = testing::AssertionFailure();
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        const uint16_t w = want(x, y);
        if (at(x, y) == w) continue;
        if (++wrong <= 4) r << " (" << x << ", " << y << ") is 0x" << std::hex << at(x, y) << ", not 0x" << w << std::dec;
      }
    if (wrong == 0) return testing::AssertionSuccess();
    return r << " - " << wrong << " pixels differ";
  }
  // The region against the same region of a reference picture.
  testing::AssertionResult sameAs(const Surface& ref, int left, int top, int right, int bottom) const {
    return region(left, top, right, bottom, [&](int x, int y) { return ref.pixel(x, y); });
  }
  // Right and bottom are exclusive here, unlike in region(): regionBlank(23, 286, 80, 309) reads
  // columns 23 to 79 and rows 286 to 308.
  bool regionBlank(int left, int top, int right, int bottom) const {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (at(x, y) != 0) return false;
    return true;
  }
};

}  // namespace

// Inclusive outline of a rectangle given as left, top, right, bottom: the
// HUD's outlines cover their right column and bottom row as well.
bool onOutline(int x, int y, int l, int t, int r, int b) {
  return ((x == l || x == r) && y >= t && y <= b) || ((y == t || y == b) && x >= l && x <= r);
}

// Red to yellow in 20 steps, then yellow to green.
constexpr uint16_t shieldGradient[40] = {
    0xF800, 0xF840, 0xF8A0, 0xF900, 0xF980, 0xF9E0, 0xFA40, 0xFAA0, 0xFB20, 0xFB80, 0xFBE0, 0xFC40, 0xFCC0, 0xFD20,
    0xFD80, 0xFDE0, 0xFE60, 0xFEC0, 0xFF20, 0xFF80, 0xFFE0, 0xF7E0, 0xE7E0, 0xDFE0, 0xCFE0, 0xBFE0, 0xB7E0, 0xA7E0,
    0x97E0, 0x8FE0, 0x7FE0, 0x77E0, 0x67E0, 0x57E0, 0x4FE0, 0x3FE0, 0x2FE0, 0x27E0, 0x17E0, 0x0FE0};

TEST_F(Hud, ShieldBarAtEveryLength) {
  // The game's table is matched entry by entry first, so a wrong colour is reported by its index
  // before any bar is drawn.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(shieldColours()[i], shieldGradient[i]) << i;
  // 400: an edited replay's shield is drawn full.
  for (uint16_t shield : {0, 1, 2, 19, 20, 21, 39, 40, 400}) {
    SCOPED_TRACE(testing::Message() << "shield " << shield);
    screen.fill(0);
    ship->hitPoints = shield;
    scene->drawShield();
    // One column per point, capped at the 40 columns between the side lines at 2 and 43. Shield 20
    // fills columns 3 to 22 and ends on entry 19, 0xFF80; shield 400 must look the same as 40.
    const int length = shield > 40 ? 40 : shield;
    EXPECT_TRUE(region(0, 309, 50, 317, [&](int x, int y) -> uint16_t {
      if (onOutline(x, y, 2, 309, 43, 315)) return 0xFC00;
      if (y >= 310 && y <= 314 && x >= 3 && x < 3 + length) return shieldGradient[x - 3];
      return 0;
    }));
  }
}

TEST_F(Hud, ShipIconByTypeAndShipsInReserveAtEveryCount) {
  // The icon: frame `type` of image set 24 scaled into 2..21 by 289..308.
  Surface icons[3];
  for (uint16_t t = 0; t < 3; ++t) {
    icons[t].createFilled(240, 320, 0);
    Surface* f = getImageSet(24)->frame(t);
    ASSERT_NE(f, nullptr);
    // The whole frame is scaled to 20 by 20 pixels whatever its own size.
    blitScaled(icons[t], *f, Rect::make(2, 289, 22, 309), Rect::make(0, 0, f->width, f->height), 0, 0, 0);
  }
  auto differ = [](const Surface& a, const Surface& b) { return !std::equal(a.pixels, a.pixels + 240 * 320, b.pixels); };
  // If two icons were alike, drawing the wrong type would go unnoticed in the comparison below.
  EXPECT_TRUE(differ(icons[0], icons[1]) && differ(icons[1], icons[2]) && differ(icons[0], icons[2]))
      << "each type has its own icon";
  for (uint8_t type = 0; type < 3; ++type)
    for (uint16_t lives : {0, 1, 2, 3, 9, 10}) {
      SCOPED_TRACE(testing::Message() << "type " << int(type) << ", " << lives << " in reserve");
      screen.fill(0);
      ship->setShipType(type);
      ship->lives = lives;
      // Zero hit points leave the shield bar unfilled, and the rows compared here end at 308, just
      // above the bar's outline at 309.
      ship->hitPoints = 0;
      scene->drawShield();
      EXPECT_TRUE(sameAs(icons[type], 0, 286, 22, 308));
      if (lives == 0) {
        EXPECT_TRUE(regionBlank(23, 286, 80, 309)) << "no count without ships in reserve";
      } else {
        char text[8];
        std::snprintf(text, sizeof text, "x%u", lives);
        // The width allows 8 pixels a character, so "x10" is checked over 24 columns plus the
        // margin.
        EXPECT_TRUE(showsText(23, 294, text, 15, 8 * static_cast<int>(std::strlen(text))));
      }
    }
  for (Surface& s : icons) s.freePixels();
}

TEST_F(Hud, ChainGaugeAtEveryLevel) {
  // Bar colour by height b: red toward grey-yellow up to 14, then on toward
  // green, the 8-bit alpha wrapping back to the start colour at 31.
  struct Case {
    // Height is half the gauge rounded down, so 28 and 29 share a bar of 14 rows. The colour
    // follows the height alone: 0xC608 appears at 15 and again at 31, where the ramp has wrapped.
    uint16_t gauge;
    int height;
    uint16_t colour;
  } cases[] = {{0, 0, 0},        {1, 0, 0},        {2, 1, 0xF144},   {3, 1, 0xF144},  {4, 2, 0xF1A4},
               {28, 14, 0xC567}, {29, 14, 0xC567}, {30, 15, 0xC608}, {32, 16, 0xBE08}, {40, 20, 0xA689},
               {60, 30, 0x67CB}, {62, 31, 0xC608}, {63, 31, 0xC608}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "chain gauge " << c.gauge);
    screen.fill(0);
    chainGauge = c.gauge;
    scene->drawChainGauge();
    EXPECT_TRUE(region(0, 17, 12, 54, [&](int x, int y) -> uint16_t {
      // The outline is tested first because the bar's range touches it: column 2 belongs to the
      // frame, and at height 31 the bar would start on row 20, the top line. What remains visible
      // is columns 3 to 8 and at most rows 21 to 50.
      if (onOutline(x, y, 2, 20, 9, 51)) return 0x8410;
      if (x >= 2 && x <= 8 && y >= 51 - c.height && y <= 50) return c.colour;
      return 0;
    }));
  }
}

TEST_F(Hud, ChargeGaugeAtEveryStageOfTheCharge) {
  constexpr uint16_t bar[5] = {0xCA08, 0xCBCF, 0xFD14, 0xCA8A, 0xC986};
  constexpr uint16_t marker[5] = {0xCB0C, 0xCE18, 0xFFDF, 0xCBCF, 0xCA08};
  struct Case {
    // A full charge is 39. Below that the outline stays 0xFC10 even at odd times; at 39 it turns
    // white on odd times and the marker appears with its top at 311 - 5 * (time % 8). Time 15
    // gives 311 - 35 = 276, and time 16 starts again at 311.
    int16_t charge;
    uint16_t time;
    uint16_t outline;  // 0: nothing drawn at all
    int markerTop;     // -1: no marker
  } cases[] = {{0, 3, 0, -1},           {1, 3, 0xFC10, -1},      {2, 2, 0xFC10, -1},
               {38, 3, 0xFC10, -1},     {39, 2, 0xFC10, 311 - 10}, {39, 3, 0xFFFF, 311 - 15},
               {39, 8, 0xFC10, 311},    {39, 15, 0xFFFF, 311 - 35}, {39, 16, 0xFC10, 311}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "charge " << c.charge << " at scene time " << c.time);
    screen.fill(0);
    ship->charge() = c.charge;
    scene->time = c.time;
    scene->drawChargeGauge();
    EXPECT_TRUE(region(226, 270, 239, 319, [&](int x, int y) -> uint16_t {
      if (c.outline == 0) return 0;
      // Later layers replace earlier ones: outline, then bar, then marker. A marker at 311 covers
      // rows 311 to 315 and so overwrites the bottom line between columns 232 and 236.
      uint16_t p = onOutline(x, y, 231, 275, 237, 315) ? c.outline : 0;
      if (x >= 232 && x <= 236 && y >= 315 - c.charge && y <= 314) p = bar[x - 232];
      if (c.markerTop >= 0 && x >= 232 && x <= 236 && y >= c.markerTop && y < c.markerTop + 5) p = marker[x - 232];
      return p;
    }));
  }
}

TEST_F(Hud, BombsHeldFlashingAndTheGaugeTowardTheNext) {
  constexpr uint16_t bar[5] = {0x5AF9, 0x7BDB, 0xAD5F, 0x7BDB, 0x5AF9};
  constexpr uint16_t fullOdd[5] = {0x7BDA, 0x8C7C, 0xB5BF, 0x8C7C, 0x7BDA};
  uint8_t flags = 0;
  // frameFor also writes the orientation into `flags`, which the reference blits must pass on so
  // that the bomb is turned the same way as on the display.
  Surface* bomb = getImageSet(51)->frameFor(270, flags);
  ASSERT_NE(bomb, nullptr);
  struct Case {
    uint16_t bombs;
    uint8_t difficulty;
    uint16_t gauge, time;
    // Fifty rows make a full gauge, reached at 100 on difficulty 1 and at 200 on difficulty 2: 99
    // * 50 / 100 and 199 * 50 / 200 both round down to 49. A gauge of 60000 stays at 50 rows, and
    // with five bombs the bar is full even at gauge 0.
    int height;
  } cases[] = {
      {0, 1, 0, 2, 0},  {1, 1, 1, 0, 0},    {1, 1, 2, 1, 1},    {2, 1, 99, 2, 49},  {2, 1, 100, 7, 50},
      {3, 2, 3, 8, 0},  {3, 2, 4, 9, 1},    {4, 2, 199, 2, 49}, {4, 2, 200, 3, 50}, {4, 0, 50, 3, 25},
      {5, 1, 0, 2, 50}, {5, 1, 0, 1, 50},   {5, 1, 0, 7, 50},   {2, 1, 60000, 2, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bombs << " bombs, gauge " << c.gauge << " on difficulty "
                                    << int(c.difficulty) << " at scene time " << c.time);
    // Held bombs as they are, white-flashed on frames 0 and 1 of every 8; the
    // others as dark silhouettes.
    Surface ref;
    ref.createFilled(240, 320, 0);
    for (int i = 0; i < 5; ++i) {
      const bool held = i < c.bombs;
      blitScaled(ref, *bomb, Rect::make(218, 20 + 10 * i, 230, 30 + 10 * i), Rect::make(0, 0, bomb->width, bomb->height),
                 held ? 0 : 11, held ? (c.time % 8 < 2 ? 0xFFFF : 0) : 0x4208, flags);
    }
    screen.fill(0);
    difficulty = c.difficulty;
    ship->bombs = c.bombs;
    ship->bombGauge = c.gauge;
    scene->time = c.time;
    scene->drawBombs();
    // The alternate colours need five bombs as well as an odd time; a full gauge with two bombs at
    // time 7 keeps the plain ones.
    const uint16_t* colours = c.bombs == 5 && c.time % 2 ? fullOdd : bar;
    EXPECT_TRUE(region(214, 16, 239, 74, [&](int x, int y) -> uint16_t {
      if (x < 231) return ref.pixel(x, y);
      if (x >= 232 && x <= 236 && y >= 71 - c.height && y <= 70) return colours[x - 232];
      return onOutline(x, y, 231, 20, 237, 71) ? 0x94BE : 0;
    }));
    ref.freePixels();
  }
}

TEST_F(Hud, TopLineShowsScoreCornerAndDifficulty) {
  struct Case {
    // The line shows the counter times ten, padded to six digits: 99 becomes 000990, and the
    // largest 16-bit value, 65535, gives 655350, which still fits.
    uint16_t score;
    const char* shown;
    uint8_t replay, difficulty;
    const char* corner;
    const char* name;
  };
  const Case cases[] = {{12345, "123450", 0, 1, "MENU", "NORM"},
                        {99, "000990", 0, 0, "MENU", "EASY"},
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
  // These values leave the gauges partly filled in the picture: charge 25 of 39 rows, chain 50 / 2
  // = 25 rows.
  ship->charge() = 25;
  chainGauge = 50;
  scoreCounter = 4242;
  ship->bombGauge = 60;
  scene->draw();
  EXPECT_FALSE(regionBlank(100, 100, 140, 260)) << "the ship flew in";
  // The frame is written out for viewing; what is asserted is that the middle of the screen is not
  // blank and that saving succeeds.
  EXPECT_TRUE(platform::headless::savePng(testing_support::outputDir() / "hud.png", screen.pixels, 240, 320));
}
