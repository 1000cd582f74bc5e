#include <gtest/gtest.h>

#include <vector>

#include "app/game_app.h"
#include "engine/draw.h"
#include "engine/font.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprites/text_sprite.h"
#include "game/content/catalogue.h"
#include "game/content/programs.h"
#include "tests/support/harness.h"

TEST(Catalogue, GameFontsTakeTheEngineGlyphsAndTheirOwnStyle) {
  testing_support::freshMachine("catalogue");
  FontDescriptor* engine = engineFonts();
  for (uint16_t i = 0; i < 3; ++i) registerFont(i, &engine[i]);
  registerGameFonts();
  EXPECT_EQ(getFont(4), nullptr);
  FontDescriptor* f12 = getFont(12);
  ASSERT_NE(f12, nullptr);
  EXPECT_EQ(f12->glyphWidth, 13);
  EXPECT_EQ(f12->glyphHeight, 28);
  EXPECT_EQ(f12->glyphs, engine[2].glyphs);
  EXPECT_NE(f12->glyphs, nullptr);  // the real glyph tables are resources
  EXPECT_EQ(f12->flags, 0x37);
  EXPECT_EQ(f12->outerOutlineColour, 0xCA08);
  FontDescriptor* f11 = getFont(11);
  EXPECT_EQ(f11->glyphWidth, 8);
  EXPECT_EQ(f11->gradientEnd, 0xDEFB);
  for (uint16_t id : {3, 5, 6, 7, 8, 9, 10, 13, 14, 15}) EXPECT_NE(getFont(id), nullptr) << id;
}

TEST(Catalogue, FillStyles) {
  registerGameFillStyles();
  FillStyle* s4 = getFillStyle(4);
  ASSERT_NE(s4, nullptr);
  EXPECT_EQ(s4->colourA, 0xF904);
  EXPECT_EQ(s4->colourMode, 2);
  FillStyle* s5 = getFillStyle(5);
  EXPECT_EQ(s5->alphaA, 64);
  EXPECT_EQ(s5->pattern, 4);
  EXPECT_EQ(s5->patternMask, 3);
  EXPECT_EQ(getFillStyle(7), nullptr);
}

TEST(Catalogue, BulletCurvesAndTheWreck) {
  testing_support::freshMachine("programs");
  registerCommonPrograms();
  Scene scene;
  currentScene = &scene;
  struct Case {
    uint16_t program;
    int16_t startSpeed;
    std::vector<int16_t> speeds;  // after frames 1, 20, 21, 120, 121, 140
  } cases[] = {
      // The wait passes in its 20th frame; the change runs in the next one.
      {28, 2, {2, 2, 3, 7, 8, 8}},
      {29, 9, {9, 9, 8, 4, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Sprite* s = new Sprite(100, -30000, c.startSpeed, 270, c.program, 0);
    scene.root->addChildBack(s);
    std::vector<int16_t> seen;
    for (int f = 1; f <= 140; ++f) {
      scene.update();
      if (f == 1 || f == 20 || f == 21 || f == 120 || f == 121 || f == 140) seen.push_back(s->speed);
    }
    EXPECT_EQ(seen, c.speeds);
    s->state = SpriteState::Remove;
    scene.update();
  }
  // The surge: up by 2 every second frame six times, then back down, and again.
  Sprite* surge = new Sprite(100, -30000, 0, 270, 30, 0);
  scene.root->addChildBack(surge);
  std::vector<int16_t> speeds;
  for (int f = 1; f <= 26; ++f) {
    scene.update();
    if (f % 2 == 0) speeds.push_back(surge->speed);
  }
  EXPECT_EQ(speeds, (std::vector<int16_t>{0, 2, 4, 6, 8, 10, 12, 10, 8, 6, 4, 2, 0}));
  // The wreck flips frames and goes once below the field.
  Sprite* wreck = new Sprite(10, 990, 1, 90, 18, 0);
  scene.root->addChildBack(wreck);
  scene.update();
  EXPECT_EQ(wreck->frame, 0);
  scene.update();
  EXPECT_EQ(wreck->frame, 1);
  for (int i = 0; i < 60; ++i) scene.update();
  EXPECT_EQ(scene.root->firstChild, surge);
  EXPECT_EQ(surge->next, surge);  // the wreck has gone below the field
  currentScene = nullptr;
}

TEST(Catalogue, GameOverTextNarrowsAndFadesInThenItsEchoRepeats) {
  testing_support::freshMachine("game-over-programs");
  registerCommonPrograms();
  // A message formats the stage number: the engine reaches it as start-up connects it.
  connectLayers();
  Scene scene;
  currentScene = &scene;
  // A text sprite runs its first step when it is made.
  auto* text = new TextSprite(120, 151, 0, 0, 13, 0, 5);
  scene.root->addChildBack(text);
  EXPECT_EQ(text->alpha, 240);
  EXPECT_EQ(text->growW, 300);
  EXPECT_EQ(text->growH, 45);
  for (int f = 1; f <= 15; ++f) scene.update();
  EXPECT_EQ(text->alpha, 0);  // opaque after 15 frames
  EXPECT_EQ(text->growW, 0);
  EXPECT_EQ(text->growH, 0);
  for (int f = 16; f <= 30; ++f) scene.update();
  EXPECT_EQ(text->growW, 0);  // and stays
  EXPECT_EQ(text->alpha, 0);

  auto* echo = new TextSprite(120, 151, 0, 0, 14, 0, 5);
  scene.root->addChildBack(echo);
  EXPECT_EQ(echo->alpha, 128);
  std::vector<int16_t> growth;
  std::vector<uint8_t> alpha;
  for (int f = 1; f <= 84; ++f) {
    scene.update();
    growth.push_back(echo->growW);
    alpha.push_back(echo->alpha);
  }
  EXPECT_EQ(growth[0], 2);
  EXPECT_EQ(growth[19], 40);  // 2 px a frame for 20 frames
  EXPECT_EQ(alpha[19], 248);  // fading as it grows
  EXPECT_EQ(growth[20], 0);   // then back to its size
  EXPECT_EQ(alpha[20], 128);
  EXPECT_EQ(growth[40], 0);
  EXPECT_EQ(growth[41], 2);   // and again, 41 frames after it began
  EXPECT_EQ(growth[60], 40);
  currentScene = nullptr;
}
