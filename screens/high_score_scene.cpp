/*
 * Shows the ranks as five ScoreRow layers in slots 1 to 5, under tabs and a ticker. Input does not
 * touch the ranks directly: flipPage() and showTable() only note the scene time of the change, and
 * update() compares that time with the clock to start each row's flip 8 frames after the row
 * above. Each row then loads its new record by itself in the middle of its script. Leaving goes
 * back to the title screen.
 */
#include "screens/high_score_scene.h"

#include "engine/font.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprites/backgrounds.h"
#include "engine/sprites/scroll_bar.h"
#include "engine/surface.h"
#include "game/game_state.h"
#include "screens/menu_common.h"
#include "game/records.h"
#include "screens/name_entry_scene.h"
#include "screens/title_scene.h"

uint8_t highScorePage = 0;
uint16_t highScoreLastChange = 0;
const char* const highScoreTickerText =
    "Every difficulty keeps its own TOP-10: clear all six stages and write your name at the top!";

namespace {

constexpr int music = 23;
const char* const tabNames[3] = {"EASY", "NORMAL", "HARD"};
const int tabX[3] = {20, 98, 188};

// The ticker takes a reference, so an empty descriptor that lives as long as the program stands in
// when font 15 is not registered.
const FontDescriptor& tickerFont() {
  static const FontDescriptor none;
  const FontDescriptor* f = menu::font(15);
  return f ? *f : none;
}

}  // namespace

HighScoreScene* HighScoreScene::instance() {
  static HighScoreScene* scene = new HighScoreScene;
  return scene;
}

void HighScoreScene::enter() {
  // The difficulty of a watched replay comes from its file; an unknown one
  // shows the NORMAL table, as the tables themselves do.
  shownTable = difficulty <= 2 ? difficulty : 1;
  setLayer(new PlasmaBackground, 0);
  for (int i = 0; i < highScoreRowCount; ++i) {
    setLayer(new ScoreRow(120, static_cast<int16_t>(79 + 45 * i), static_cast<uint16_t>(i), 4),
             static_cast<std::size_t>(i + 1));
  }
  addLayer(new Ticker(282, highScoreTickerText, tickerFont()));
  highScorePage = 0;
  highScoreLastChange = 0;
  playMusic(music);
}

void HighScoreScene::leave() {
  stopMusic(music);
  Scene::reset();
}

// Rows fade in at frames 18, 26, 34, 42 and 50. After a change at frame 100 they flip at 108 to
// 140. The tests are for equality, so a row starts only on its exact frame; 0 in
// highScoreLastChange means there is no change to play.
bool HighScoreScene::update() {
  const int t = time;
  for (int i = 1; i <= highScoreRowCount; ++i) {
    auto* row = dynamic_cast<ScoreRow*>(layers.get(static_cast<std::size_t>(i)));
    if (!row) continue;
    if (t == 10 + 8 * i) row->play(scoreRowFadeIn);
    if (highScoreLastChange != 0 && t == highScoreLastChange + 8 * i) row->play(scoreRowPageFlip);
  }
  return Scene::update();
}

// The gap must stay longer than the 40 frames the ripple needs to reach row 5. A change accepted
// sooner would overwrite the time the lower rows still wait for, and they would miss a flip and
// fall out of step.
bool HighScoreScene::changeAllowed() const { return highScoreLastChange + highScoreChangeGap < time; }

// The rows turn their own ranks over; highScorePage serves the button label in draw().
void HighScoreScene::flipPage() {
  if (!changeAllowed()) return;
  highScorePage = highScorePage ? 0 : 1;
  highScoreLastChange = time;
}

void HighScoreScene::showTable(int table) {
  if (!changeAllowed()) return;
  shownTable = static_cast<uint8_t>(table);
  highScorePage = 0;
  highScoreLastChange = time;
  // The rows pick the new table up at their next page flip, on ranks 1-5.
  for (int i = 1; i <= highScoreRowCount; ++i)
    if (auto* row = dynamic_cast<ScoreRow*>(layers.get(static_cast<std::size_t>(i)))) row->recopy = 1;
}

bool HighScoreScene::handleInput() {
  uint16_t x, y;
  if (menu::tapped(x, y)) {
    if (x <= 65 && y >= 295) {
      menu::play(menu::confirmSound);
      flipPage();
    } else if (x >= 175 && y >= 295) {
      menu::play(menu::confirmSound);
      menu::changeScreen(this, TitleScene::instance());
    } else if (y > 40 && y < 56) {
      menu::play(menu::confirmSound);
      // The tab bounds are 0-79, 80-160 and from 161 on. Tapping the tab already shown still flips
      // the rows, back to ranks 1-5.
      showTable(x < 80 ? 0 : x <= 160 ? 1 : 2);
    }
    return true;
  }
  if (menu::pressed(VK::Left)) {
    menu::play(menu::confirmSound);
    showTable(shownTable == 0 ? 2 : shownTable - 1);
  } else if (menu::pressed(VK::Right)) {
    menu::play(menu::confirmSound);
    showTable(shownTable >= 2 ? 0 : shownTable + 1);
  } else if (menu::pressed(keyB) || menu::pressed(VK::Up) || menu::pressed(VK::Down)) {
    menu::play(menu::confirmSound);
    flipPage();
  } else if (menu::pressed(keyA)) {
    menu::play(menu::confirmSound);
    menu::changeScreen(this, TitleScene::instance());
  }
  return true;
}

void HighScoreScene::draw() {
  Scene::draw();
  if (!renderTarget) return;
  Surface& s = *renderTarget;
  menu::text(s, 5, 300, highScorePage == 1 ? "<PREV" : "NEXT>", 5);
  menu::text(s, 180, 300, "MENU", 5);
  menu::text(s, 80, 20, "SCORES", 3);
  for (int i = 0; i < 3; ++i) menu::text(s, tabX[i], 40, tabNames[i], i == shownTable ? 15 : 0);
}
