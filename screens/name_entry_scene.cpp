/*
 * Draws one TOP-10 record as a framed row, and runs the screen where the player types a name for a
 * new one. A ScoreRow holds a copy of its record, read from table shownTable when it is built and
 * again at each page flip, so changes to the tables do not show in between. NameEntryScene writes
 * the typed text straight into the table while the keyboard is in use, then saves and moves on to
 * the high-score screen.
 */
#include "screens/name_entry_scene.h"

#include <cstdio>
#include <cstring>

#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/font.h"
#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/settings.h"
#include "engine/sprites/backgrounds.h"
#include "engine/sprites/soft_keyboard.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/game_state.h"
#include "screens/high_score_scene.h"

namespace {

// Hidden while the overlay rises to 248, then shown while it falls back.
constexpr int16_t fadeInWords[] = {17, 4, 6, 0, 8, 13, 31, 5, 1, 8, 0, 5, 17, 0, 6, 0, 8, 13, -31, 5, 1, 8, 0, 17, 22, 0};
// The overlay rises, the page flips under it, and it falls again.
constexpr int16_t pageFlipWords[] = {6, 0, 8, 13, 31, 5, 1, 8, 0, 3, 200, 6, 0, 8, 13, -31, 5, 1, 8, 0, 14, 22};

// Gives a blank record for a row outside 0-9, so a bad rank cannot read past the table.
HighScoreRecord shownRecord(int row) {
  if (row < 0 || row >= 10) return HighScoreRecord{};
  return highScoreTables(shownTable).rows[row];
}

// Uses renderTarget without a test; both draw() methods return early when it is null.
void drawIn(int x, int y, const char* text, uint16_t fontId) {
  if (const FontDescriptor* f = getFont(fontId)) renderTarget->drawText(static_cast<int16_t>(x), static_cast<int16_t>(y), text, *f);
}

}  // namespace

const MotionScript scoreRowScripts[2] = {
    {fadeInWords, sizeof fadeInWords / sizeof fadeInWords[0]},
    {pageFlipWords, sizeof pageFlipWords / sizeof pageFlipWords[0]},
};

// `row` counts from 0 and `rank` from 1, so row 0 is shown as rank 1.
ScoreRow::ScoreRow(int16_t x_, int16_t y_, uint16_t row, uint8_t style) : Sprite(x_, y_, 0, 0, 0, 0) {
  rank = static_cast<uint16_t>(row + 1);
  record = shownRecord(row);
  state = style;
}

ScoreRow::~ScoreRow() = default;

// Other ids are ignored, which keeps the index into scoreRowScripts at 0 or 1. The overlay is
// cleared because a script cut off midway could leave it partly white.
void ScoreRow::play(uint16_t id) {
  if (id < ScoreRowScript::FadeIn || id > ScoreRowScript::PageFlip) return;
  growW = 0;
  setScript(&scoreRowScripts[id - ScoreRowScript::FadeIn]);
}

// The flip word is handled here and stepped over before Sprite::update() runs the script on. Rank
// 3 becomes 8 and 8 becomes 3. With recopy set, 3 goes to 8 and back to 3 while 8 goes to 3, so
// both pages end on rank 3, now read from the new table.
bool ScoreRow::update() {
  if (scriptWord() == scoreRowFlipWord) {
    rank = static_cast<uint16_t>(rank > 5 ? rank - 5 : rank + 5);
    if (recopy && rank > 5) rank = static_cast<uint16_t>(rank - 5);
    recopy = 0;
    record = shownRecord(rank - 1);
    pc += 1;
  }
  return Sprite::update();
}

void ScoreRow::draw() {
  if (!renderTarget) return;
  Surface& s = *renderTarget;
  const Rect panel = Rect::make(x - 90, y - 21, x + 90, y + 21);
  // A hidden row leaves out its content but still draws the overlay below, which is how a row can
  // flash white before it appears.
  if (state != SpriteState::Hidden) {
    if (const FillStyle* style = getFillStyle(4)) fillRectStyled(s, panel, *style);
    ImageSet* ships = getImageSet(24);
    if (Surface* icon = ships ? ships->frame(record.shipType) : nullptr)
      blitScaled(s, *icon, Rect::make(x - 58, y - 15, x - 26, y + 17), Rect::make(0, 0, icon->width, icon->height),
                 BlitMode::KeyedCopy, 0, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%d", rank);
    drawIn(x - 86, y - 15, text, 2);
    drawIn(x - 76, y - 5, "th", 0);
    // The last 0 is part of the format: a stored score of 1234 is shown as 012340.
    std::snprintf(text, sizeof text, "%05d0", record.score);
    drawIn(x - 18, y - 18, text, 11);
    // The file's bytes carry no terminator of their own.
    char name[5] = {};
    std::memcpy(name, record.name, 4);
    const int length = static_cast<int>(std::strlen(name));
    // Centres a short name in four cells of 13 pixels: two letters move 13 pixels to the right.
    drawIn(x - 19 + (13 * (4 - length)) / 2, y - 3, name, 5);
    char date[7] = {};
    // Takes at most six characters and stops at a zero byte; the array's seventh byte ends the
    // string.
    for (int i = 0; i < 6 && record.startTime[i]; ++i) date[i] = record.startTime[i];
    drawIn(x + 39, y, date, 11);
    // Stage counts from 0, so 5 and 6 both print "6". The font tells a cleared game from one that
    // ended in the last stage.
    const bool cleared = record.stage == 6;
    std::snprintf(text, sizeof text, "%d", cleared ? 6 : record.stage + 1);
    drawIn(x + 58, y - 18, text, cleared ? 6 : 7);
  }
  const uint8_t overlay = static_cast<uint8_t>(growW & 0xFF);
  if (overlay) {
    FillStyle white;
    white.colourA = 0xFFFF;
    white.colourMode = 1;
    white.alphaA = overlay;
    white.alphaMode = 1;
    fillRectStyled(s, panel, white);
  }
}

NameEntryScene* NameEntryScene::instance() {
  static NameEntryScene* scene = new NameEntryScene;
  return scene;
}

void NameEntryScene::enter() {
  addLayer(new PlasmaBackground);
  // Set before the ScoreRow is built, because its constructor reads the record from this table.
  shownTable = difficulty;
  addLayer(new ScoreRow(120, 130, newRank, 1));
  keyboard = new SoftKeyboard(4);
  keyboard->shift = 1;
  addLayer(keyboard);
}

void NameEntryScene::leave() {
  // The keyboard is freed with the layers, so the pointer is dropped first and later calls see
  // null.
  keyboard = nullptr;
  reset();
}

bool NameEntryScene::handleInput() {
  bool used = Scene::handleInput();
  if (!keyboard) return used;
  keyboard->state = 1;
  // A desktop letter types as its key on the keyboard would, unless that key is
  // button A or B, which finish the entry instead.
  if (lastTypedLetter && lastKeyCode != keyA && lastKeyCode != keyB) keyboard->typeKey(lastTypedLetter);
  // Stored in each frame that has text, so finishing needs no separate commit. With empty text the
  // record keeps the name it already has.
  if (keyboard->text && keyboard->text[0]) setHighScoreName(newRank, keyboard->text);
  const bool finished = keyPressed(keyA) || keyPressed(keyB) || keyboard->done;
  if (finished) {
    // On disk now, not only at exit: a crash later in the run keeps the score.
    if (configFile) configFile->save();
    enterScene(TransitionScene::start(this, HighScoreScene::instance(), TransitionType::CrossFade));
  }
  return used || finished;
}

void NameEntryScene::draw() {
  Scene::draw();
  if (!renderTarget) return;
  drawIn(80, 20, "TOP 10", 3);
  const char* tabs[3] = {"EASY", "NORMAL", "HARD"};
  const int tabX[3] = {20, 98, 188};
  for (int i = 0; i < 3; ++i) drawIn(tabX[i], 40, tabs[i], i == shownTable ? 15 : 0);
  if (keyboard && keyboard->text) drawIn(20, 80, keyboard->text, 5);
}
