// What the pause box, the game-over bands, the ending's masks, the mode select
// frames and the replay list's rows put on the screen, pixel by pixel, with
// the real screens run frame by frame over the started game. The expected
// pictures are worked out here from the rectangles, colours and blends the
// screens are made of; where a screen draws over a picture of its own (the
// frozen or running stage, a moving background), that picture is drawn again
// after the frame and the screen's own drawing is laid over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/sprites/text_sprite.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/records.h"
#include "screens/ending_scene.h"
#include "screens/game_over_scene.h"
#include "screens/mode_select_scene.h"
#include "screens/pause_scene.h"
#include "screens/replay_list_scene.h"
#include "tests/support/game_start.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;

namespace {

using Picture = std::vector<uint16_t>;

Picture grab(const Surface& s) { return Picture(s.pixels, s.pixels + 240 * 320); }

// A scene's own drawing (or part of it) again, into a picture of its own.
Picture redraw(Scene* as, const std::function<void()>& draw) {
  Surface spare;
  spare.create(240, 320);
  Surface* savedTarget = renderTarget;
  Scene* savedScene = currentScene;
  renderTarget = &spare;
  currentScene = as;
  draw();
  currentScene = savedScene;
  renderTarget = savedTarget;
  Picture p = grab(spare);
  spare.freePixels();
  return p;
}

// ---- the colour arithmetic and fills the screens are described with ----------------

uint32_t spread(uint16_t p) { return (p | static_cast<uint32_t>(p) << 16) & 0x07E0F81Fu; }
uint16_t toward(uint16_t x, uint16_t y, uint32_t k) {
  uint32_t v = (spread(x) + (((spread(y) - spread(x)) * k) >> 5)) & 0x07E0F81Fu;
  return static_cast<uint16_t>((v | v >> 16) & 0xFFFF);
}
// Blit mode 8 of source pixel s over d at a level.
uint16_t alphaBlit(uint16_t s, uint16_t d, int level) {
  if (level == 128) return static_cast<uint16_t>((s & d & 0x0821) + (((s & 0xF7DE) + (d & 0xF7DE)) >> 1));
  return toward(s, d, static_cast<uint32_t>((level & 0xFF) >> 3));
}
uint16_t lerp(uint16_t a, uint16_t b, int c, int d) {
  auto ch = [&](int shift, int mask) { return (((a >> shift) & mask) * (d - c) + ((b >> shift) & mask) * c) / d; };
  return static_cast<uint16_t>(ch(11, 31) << 11 | ch(5, 63) << 5 | ch(0, 31));
}

struct Style {
  uint16_t colourA, colourB;
  int colourMode;  // 1 solid, 2 across the columns, 3 down the rows, 4 diagonal
  int alphaA, alphaB;
  int alphaMode;  // 0 opaque, 1 constant, 3 down the rows
  int pattern, mask;
};

struct Box {
  int l, t, r, b;
};

void fill(Picture& p, Box x, const Style& s) {
  const int w = x.r - x.l, h = x.b - x.t;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      if (s.pattern == 4 && (s.mask & (c + r)) && (s.mask & (r - c))) continue;
      uint16_t colour = s.colourA;
      if (s.colourMode == 2) colour = lerp(s.colourA, s.colourB, c, w - 1);
      if (s.colourMode == 3) colour = lerp(s.colourA, s.colourB, r, h - 1);
      if (s.colourMode == 4) colour = lerp(s.colourA, s.colourB, r + c, w + h - 1);
      int alpha = s.alphaA;
      if (s.alphaMode == 3) alpha = (s.alphaA * (h - 1 - r) + s.alphaB * r) / (h - 1);
      uint16_t& d = p[(x.t + r) * 240 + x.l + c];
      d = s.alphaMode == 0 ? colour : toward(d, colour, static_cast<uint32_t>(alpha >> 3));
    }
}

// The outline covers the right column and the bottom row as well.
void outline(Picture& p, Box x, uint16_t colour) {
  for (int y = x.t; y <= x.b; ++y) p[y * 240 + x.l] = p[y * 240 + x.r] = colour;
  for (int c = x.l; c <= x.r; ++c) p[x.t * 240 + c] = p[x.b * 240 + c] = colour;
}

// Pixels compared: all, or those `where` keeps. Names the first difference.
::testing::AssertionResult samePixels(const Picture& want, const Surface& got, const std::string& what,
                                      const std::function<bool(int x, int y)>& where = {}) {
  int first = -1, count = 0;
  for (int i = 0; i < 240 * 320; ++i) {
    if (where && !where(i % 240, i / 240)) continue;
    if (want[i] != got.pixels[i]) {
      if (first < 0) first = i;
      ++count;
    }
  }
  if (first < 0) return ::testing::AssertionSuccess();
  std::ostringstream m;
  m << what << ": first differing pixel (x " << first % 240 << ", y " << first / 240 << "): expected 0x" << std::hex
    << want[first] << ", got 0x" << got.pixels[first] << std::dec << " (" << count << " differ)";
  // Both pictures, for a person to compare.
  hl::savePng(testing_support::outputDir() / "pixels-expected.png", want.data(), 240, 320);
  hl::savePng(testing_support::outputDir() / "pixels-got.png", got.pixels, 240, 320);
  return ::testing::AssertionFailure() << m.str();
}

class ScreenPixels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing_support::freshMachine("screen-pixels-assets");
    testing_support::startedGame();
  }
  void SetUp() override {
    testing_support::freshMachine("screen-pixels");
    testing_support::openGameWindow(app);
    scoreCounter = 0;
    stageIndex = 0;
    replaying = recording = 0;
    difficulty = difficultySetting = 1;
    pendingScene = nullptr;
  }
  void TearDown() override {
    while (transitionRunning) currentScene->tick();
    if (currentScene) currentScene->leave();
    currentScene = nullptr;
    pendingScene = nullptr;
    stageIndex = 0;
    replaying = recording = 0;  // the replay list sets them
    testing_support::closeGameWindow();
  }
  void frames(int n) { testing_support::runFrames(app, n); }
  void press(uint16_t vk) {
    hl::keyDown(vk);
    frames(1);
    hl::keyUp(vk);
    frames(1);
  }
  // The first stage under way, its ground covering the screen.
  void playStage() {
    setScene(GameScene::instance()->newPlayer());
    frames(40);
  }
  Picture gameDrawnAgain() {
    return redraw(GameScene::instance(), [] { GameScene::instance()->draw(); });
  }

  GameApp& app = testing_support::startedGame();
};

const Style fillStyle2 = {0x0000, 0x8410, 4, 128, 128, 1, 4, 3};

// ---- pause ----------------------------------------------------------------------------

TEST_F(ScreenPixels, PauseDarkensTheGameAndFliesTheBoxInFromTheTopRight) {
  playStage();
  // The game drawn again is the picture it showed.
  ASSERT_TRUE(samePixels(gameDrawnAgain(), *renderTarget, "the game's last frame drawn again"));
  PauseScene* pause = PauseScene::instance();
  enterScene(pause);
  for (int t = 1; t <= 30; ++t) {
    frames(1);
    ASSERT_EQ(pause->time, t);
    Picture want = gameDrawnAgain();
    const int level = t <= 20 ? 255 - 6 * t : 128;
    for (uint16_t& p : want) p = alphaBlit(0x0000, p, level);
    const std::string at = "pause frame " + std::to_string(t);
    if (t < 8) {
      const int k = 8 - t;
      const Box box = {30 + 210 * k / 8, 90 - 90 * k / 8, 210 + 30 * k / 8, 240 - 30 * k};
      if (box.r > box.l && box.b > box.t) fill(want, box, fillStyle2);
      outline(want, box, 0xC618);
      ASSERT_TRUE(samePixels(want, *renderTarget, at + ", the game darkened at level " + std::to_string(level) +
                                                      " and the box {" + std::to_string(box.l) + ", " +
                                                      std::to_string(box.t) + ", " + std::to_string(box.r) + ", " +
                                                      std::to_string(box.b) + "}"));
    } else {
      ASSERT_TRUE(samePixels(want, *renderTarget, at + ", the game darkened around the box",
                             [](int x, int y) { return x < 30 || x > 210 || y < 90 || y > 240; }));
      // The two panels' borders: left and right columns, the line between them, the bottom.
      for (int y = 90; y <= 240; ++y) {
        for (int x : {30, 210}) ASSERT_EQ(renderTarget->pixel(x, y), 0xC618) << at << ": border at " << x << ", " << y;
      }
      for (int x = 30; x <= 210; ++x)
        for (int y : {110, 240}) ASSERT_EQ(renderTarget->pixel(x, y), 0xC618) << at << ": border at " << x << ", " << y;
    }
  }
  press(keyB);
  EXPECT_EQ(currentScene, GameScene::instance());
}

// ---- game over ------------------------------------------------------------------------

TEST_F(ScreenPixels, GameOverBandsOpenFromTheLineAndTheGlowFollowsFromFrame32) {
  playStage();
  GameOverScene* over = GameOverScene::instance();
  const FontDescriptor savedFont = *getFont(12);
  enterScene(over);
  for (int t = 1; t <= 100; ++t) {
    frames(1);
    ASSERT_EQ(over->time, t);
    Picture want = gameDrawnAgain();
    const int b = t & 31;
    if (t >= 32) {
      fill(want, {0, 118, 239, 151}, {0xFA08, 0, 1, 128 - 4 * b, 0, 3, 0, 0});
      fill(want, {0, 152, 239, 185}, {0xFA08, 0, 1, 0, 128 - 4 * b, 3, 0, 0});
    }
    fill(want, {0, 149 - b, 239, 151}, {0xF904, 0, 1, 252 - 4 * b, 0, 3, 0, 0});
    fill(want, {0, 152, 239, 154 + b}, {0xF904, 0, 1, 0, 252 - 4 * b, 3, 0, 0});
    // Where the "GAME OVER" texts are drawn (centred, with their growth) is
    // theirs; the ship's shadow, whose frame its draw picks, lags a second
    // drawing, so the ship's place is left out too.
    std::vector<Box> texts;
    if (const Sprite* ship = GameScene::instance()->ship()) texts.push_back({ship->x - 40, ship->y - 40, ship->x + 40, ship->y + 40});
    if (Sprite* first = over->root->firstChild) {
      Sprite* s = first;
      do {
        const int hw = (s->width + s->growW) / 2 + 1, hh = (s->height + s->growH) / 2 + 1;
        texts.push_back({s->x - hw, s->y - hh, s->x + hw, s->y + hh});
        s = s->next;
      } while (s != first);
    }
    const auto same = samePixels(want, *renderTarget,
                           "game over frame " + std::to_string(t) + ", bands of b = " + std::to_string(b) +
                               " over the running game",
                           [&](int x, int y) {
                             for (const Box& r : texts)
                               if (x >= r.l && x <= r.r && y >= r.t && y <= r.b) return false;
                             return true;
                           });
    EXPECT_TRUE(same) << texts.size() - 1 << " text sprites left out";
    if (!same) break;
  }
  over->leave();
  currentScene = nullptr;
  *getFont(12) = savedFont;
}

// ---- ending ---------------------------------------------------------------------------

TEST_F(ScreenPixels, EndingMasksAndTheStoryPictureFadingIn) {
  stageIndex = 6;
  EndingScene* ending = EndingScene::instance();
  enterScene(ending);
  const ImageSet* pictures = getImageSet(92);
  ASSERT_NE(pictures, nullptr);
  for (int t = 1; t <= 140; ++t) {
    frames(1);
    ASSERT_EQ(ending->time, t);
    // No line of the roll has come up yet before frame 28; after it, the
    // lines are in rows 180 and below, under the opaque mask or further down.
    const bool lines = ending->scrollY < 306 || ending->firstLine > 0;
    const int lastRow = lines ? 193 : 319;
    if (t > 27 && t < 128) continue;
    Picture want(240 * 320, 0x0001);
    fill(want, {0, 154, 240, 194}, {0x0000, 0, 1, 0, 0, 0, 0, 0});
    fill(want, {0, 194, 240, 234}, {0x0000, 0, 1, 255, 0, 3, 0, 0});
    fill(want, {0, 280, 240, 320}, {0x0000, 0, 1, 0, 255, 3, 0, 0});
    const int c = std::min(t / 128, 6), m = t % 128;
    const int level = m < 32 && t < 896 ? 255 - 8 * m : c < 6 && m > 96 ? 255 - 8 * (127 - m) : 0;
    const Surface* pic = pictures->frame(c);
    ASSERT_NE(pic, nullptr);
    for (int y = 0; y < pic->height && 50 + y < 320; ++y)
      for (int x = 0; x < pic->width && x < 240; ++x) {
        uint16_t& d = want[(50 + y) * 240 + x];
        d = alphaBlit(pic->pixel(x, y), d, level);
      }
    ASSERT_TRUE(samePixels(want, *renderTarget,
                           "ending frame " + std::to_string(t) + ", picture " + std::to_string(c) + " at level " +
                               std::to_string(level) + " over the masks",
                           [&](int, int y) { return y >= 50 && y <= lastRow; }));
  }
}

// ---- mode select ----------------------------------------------------------------------

TEST_F(ScreenPixels, ModeSelectFramesAndTheSelectedRowsOutline) {
  ModeSelectScene* mode = ModeSelectScene::instance();
  const uint8_t savedRow = mode->selectedRow, savedType = shipTypeSetting;
  mode->selectedRow = 0;
  enterScene(mode);
  frames(20);
  const uint16_t border = 0xA514;
  auto column = [&](int x, int y0, int y1, const char* what) {
    for (int y = y0; y <= y1; ++y)
      ASSERT_EQ(renderTarget->pixel(x, y), border) << what << ": column " << x << " at row " << y;
  };
  auto row = [&](int y, int x0, int x1, const char* what) {
    for (int x = x0; x <= x1; ++x)
      ASSERT_EQ(renderTarget->pixel(x, y), border) << what << ": row " << y << " at column " << x;
  };
  column(7, 50, 70, "type heading bar, left");
  column(233, 50, 290, "right edge of the heading, type display, list and START");
  column(175, 70, 270, "preview area's right edge and the type list's left edge");
  row(290, 7, 233, "bottom of BACK and START");
  row(110, 175, 233, "type display's bottom");
  row(150, 175, 233, "TYPE-A's outline, bottom");
  // Unselected rows have no outline: row 190 is the TYPE-B / TYPE-C seam.
  int lined = 0;
  for (int x = 176; x < 233; ++x) lined += renderTarget->pixel(x, 190) == border;
  EXPECT_LT(lined, 57 / 2) << "row 190 is outlined while TYPE-A is selected";
  press(VK::Down);
  frames(2);
  row(150, 175, 233, "TYPE-B's outline, top");
  row(190, 175, 233, "TYPE-B's outline, bottom");
  lined = 0;
  for (int x = 176; x < 233; ++x) lined += renderTarget->pixel(x, 230) == border;
  EXPECT_LT(lined, 57 / 2) << "row 230 is outlined while TYPE-B is selected";
  mode->leave();
  currentScene = nullptr;
  mode->selectedRow = savedRow;
  shipTypeSetting = savedType;
}

// ---- replay list ----------------------------------------------------------------------

TEST_F(ScreenPixels, ReplayListRowsSitInTheirBandsUnderTheSelectionBar) {
  std::filesystem::create_directories(appFilePath("replay"));
  for (const char* name : {"0704291000001.rep", "0705010930126.rep", "0704302359593.rep"})
    std::ofstream(appFilePath((std::string("replay/") + name).c_str()), std::ios::binary) << "x";
  ReplayScene* list = ReplayScene::instance();
  const ReplaySelection savedSelection = replaySelection;
  replaySelection = ReplaySelection{};  // no file chosen at an earlier visit
  replaySelection.file = 1;
  enterScene(list);
  frames(3);
  ASSERT_EQ(replayCount, 3);

  const Style listStyle = {0x4208, 0xFFFF, 2, 128, 0, 1, 4, 3};
  const Style highlight = {0xFFFF, 0x4208, 2, 128, 255, 1, 0, 0};
  Picture want = redraw(list, [&] { list->Scene::draw(); });
  fill(want, {30, 55, 198, 255}, listStyle);
  outline(want, {30, 55, 198, 255}, 0xA514);
  fill(want, {30, 76, 198, 96}, highlight);  // the second row
  const FontDescriptor* f = getFont(11);
  ASSERT_NE(f, nullptr);
  const int textRight = 36 + 19 * f->glyphWidth + 2, textRows = f->glyphHeight + 2;
  auto inText = [&](int x, int y, int i) { return x >= 36 && x < textRight && y >= 58 + 20 * i && y < 58 + 20 * i + textRows; };
  EXPECT_TRUE(samePixels(want, *renderTarget, "the list box with the second row selected, outside the rows' texts",
                         [&](int x, int y) {
                           if (x < 30 || x > 198 || y < 55 || y > 254) return false;
                           for (int i = 0; i < 3; ++i)
                             if (inText(x, y, i)) return false;
                           return true;
                         }));
  // Each file's line is drawn in its own band.
  for (int i = 0; i < 3; ++i) {
    int drawn = 0;
    for (int y = 58 + 20 * i; y < 58 + 20 * i + textRows; ++y)
      for (int x = 36; x < textRight; ++x) drawn += want[y * 240 + x] != renderTarget->pixel(x, y);
    EXPECT_GT(drawn, 20) << "row " << i << "'s text";
  }
  list->leave();
  currentScene = nullptr;
  replaySelection = savedSelection;
}

}  // namespace
