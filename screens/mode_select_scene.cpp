/*
 * Lets the player pick a ship type, a difficulty and recording, then hands over to GameScene. Taps
 * and keys both change selectedRow, and updatePreviews() carries it through shipType into the
 * stored setting and the two preview ships in layers 12 and 13. On the random row it is draw()
 * that keeps changing the type, until startGame() sets `starting`. Difficulty is edited as
 * difficultySetting and copied to `difficulty` only when the game starts.
 */
#include "screens/mode_select_scene.h"

#include <cstdio>

#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprites/backgrounds.h"
#include "engine/sprites/panel.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "screens/menu_common.h"
#include "game/records.h"
#include "screens/title_scene.h"

// enter() does not clear these, so a highlight goes on from the width it had when the screen was
// last left.
uint8_t modeSelectHighlightWidths[modeSelectRows] = {};

namespace {

constexpr int music = 11;
constexpr int startSound = 21;
constexpr uint16_t shipPictures = 9;
constexpr uint16_t shipIcons = 24;
constexpr uint16_t recordIcon = 53;
constexpr uint16_t frameColour = 0xA514;
// The blit modes that colour the one ship picture as types A, B and C.
constexpr uint16_t typeModes[3] = {BlitMode::KeyedCopy, BlitMode::RotateChannelsBack, BlitMode::SwapRedBlue};
const char* const difficultyNames[3] = {" EASY", "NORMAL", " HARD"};

Panel* panel(const Rect& r, int style, uint16_t border) { return new Panel(&r, getFillStyle(style), border); }

// Null when the image set is missing, so each caller tests the result before drawing.
Surface* picture(uint16_t set, uint16_t frame) {
  ImageSet* s = getImageSet(set);
  return s ? s->frame(frame) : nullptr;
}

void drawShip(Surface& dst, int x, int y, uint16_t mode, uint16_t param) {
  if (Surface* p = picture(shipPictures, 0))
    blit(dst, *p, static_cast<int16_t>(x), static_cast<int16_t>(y), nullptr, mode, param, 0);
}

}  // namespace

ModeSelectScene::ModeSelectScene() : shipType(&shipTypeSetting) {}

ModeSelectScene* ModeSelectScene::instance() {
  static ModeSelectScene* scene = new ModeSelectScene;
  return scene;
}

// The scene object is reused between visits, so the run's state and `starting` are reset here.
// Without that, the random row would stand still after the first game.
void ModeSelectScene::enter() {
  stageIndex = 0;
  scoreCounter = 0;
  replaying = 0;
  starting = false;
  setLayer(new PlasmaBackground, 0);
  setLayer(panel(Rect::make(7, 70, 175, 270), 0, frameColour), 2);
  setLayer(panel(Rect::make(7, 50, 233, 70), 1, frameColour), 3);
  const Rect shots = Rect::make(7, 71, 175, 270);
  setLayer(new ClipGroup(&shots), 11);
  // These two bars under the preview box take no layer number, as nothing here looks them up
  // again.
  root->addChildBack(panel(Rect::make(7, 270, 64, 290), 1, frameColour));
  root->addChildBack(panel(Rect::make(64, 270, 233, 290), 0, frameColour));
  if (Sprite* a = makePreviewShip(51, 240, *shipType, 0, 0)) setLayer(a, 12);
  if (Sprite* b = makePreviewShip(131, 240, *shipType, 1, 1)) setLayer(b, 13);
  playMusic(music);
  // Must come after the ships are in layers 12 and 13, since it looks them up there. With a type
  // row kept from the last visit it also puts the setting back in line with that row.
  updatePreviews();
}

void ModeSelectScene::leave() {
  stopMusic(music);
  Scene::reset();
}

// Row 3 is not a type, so on it the setting keeps its present value and is only passed on to the
// ships. An empty preview layer is skipped.
void ModeSelectScene::updatePreviews() {
  if (selectedRow < 3) *shipType = selectedRow;
  for (std::size_t i : {std::size_t{12}, std::size_t{13}})
    if (Sprite* ship = layers.get(i)) setPreviewShipType(ship, *shipType);
}

bool ModeSelectScene::update() {
  menu::stepHighlights(modeSelectHighlightWidths, modeSelectRows, selectedRow, 160);
  return Scene::update();
}

// Stops at 0 and 2 rather than wrapping round; the move sound plays even when the value is already
// at its end.
void ModeSelectScene::stepDifficulty(int delta) {
  menu::play(menu::moveSound);
  if (delta < 0 && difficultySetting > 0) --difficultySetting;
  if (delta > 0 && difficultySetting < 2) ++difficultySetting;
}

// `starting` is set before the transition begins, so that no later draw() can change the type once
// newPlayer() has run. The stage index is checked before it is used to pick an entry effect;
// anything from 6 up falls back to the first one.
void ModeSelectScene::startGame() {
  menu::play(startSound);
  starting = true;
  difficulty = difficultySetting;
  GameScene* game = GameScene::instance();
  game->newPlayer();
  enterScene(TransitionScene::start(this, game, stageEntryTransitions[stageIndex < 6 ? stageIndex : 0]));
}

// Key A is read first but acted on last, so a row chosen by Up or Down in the same frame counts
// for the game it starts. Key B returns before that point and wins over A. A tap on START or BACK
// returns at once, so the keys cannot begin a second transition.
bool ModeSelectScene::handleInput() {
  const bool keyAPressed = menu::pressed(keyA);
  uint16_t x, y;
  if (menu::tapped(x, y)) {
    for (int i = 0; i < modeSelectRows; ++i) {
      // Each row is 40 pixels high from y = 110, so row 2 covers 190 to 230.
      if (Rect::make(175, 110 + 40 * i, 233, 150 + 40 * i).contains(static_cast<int16_t>(x), static_cast<int16_t>(y))) {
        if (i != *shipType) menu::play(menu::moveSound);
        selectedRow = static_cast<uint8_t>(i);
        updatePreviews();
        break;
      }
    }
    if (y >= 295) {
      if (x > 165) {
        startGame();
        return true;
      }
      if (x <= 64) {
        menu::play(menu::confirmSound);
        menu::changeScreen(this, TitleScene::instance());
        return true;
      }
      // Unlike START and BACK this does not return, so the keys are still read in the same frame.
      if (x > 75 && x < 155) {
        menu::play(menu::confirmSound);
        recording = recording ? 0 : 1;
      }
    } else if (y >= 270 && y <= 290) {
      if (x >= 66 && x <= 106) stepDifficulty(-1);
      if (x >= 192 && x <= 232) stepDifficulty(1);
    }
  }
  if (menu::pressed(VK::Up)) {
    menu::play(menu::moveSound);
    // Wraps round: Up from row 0 lands on the random row, and Down from there returns to row 0.
    selectedRow = static_cast<uint8_t>(selectedRow == 0 ? modeSelectRows - 1 : selectedRow - 1);
    updatePreviews();
  } else if (menu::pressed(VK::Down)) {
    menu::play(menu::moveSound);
    selectedRow = static_cast<uint8_t>(selectedRow == modeSelectRows - 1 ? 0 : selectedRow + 1);
    updatePreviews();
  } else if (menu::pressed(VK::Left)) {
    stepDifficulty(-1);
  } else if (menu::pressed(VK::Right)) {
    stepDifficulty(1);
  } else if (menu::pressed(keyC) || menu::pressed(keyD)) {
    menu::play(menu::confirmSound);
    recording = recording ? 0 : 1;
  } else if (menu::pressed(keyB)) {
    menu::play(menu::confirmSound);
    menu::changeScreen(this, TitleScene::instance());
    return true;
  }
  if (keyAPressed) startGame();
  return true;
}

void ModeSelectScene::draw() {
  Scene::draw();
  if (!renderTarget) return;
  Surface& s = *renderTarget;
  char line[16];

  menu::text(s, 80, 20, "SELECT", 3);
  // Type 1 reads "TYPE-B".
  std::snprintf(line, sizeof line, "TYPE-%c", 'A' + *shipType);
  menu::text(s, 80, 50, line, 5);

  FillStyle list;
  list.colourA = 0x4208;
  list.colourB = 0xFFFF;
  list.colourMode = 2;
  list.alphaMode = 1;
  list.alphaA = 128;
  list.pattern = 4;
  list.patternMask = 3;
  const Rect listBox = Rect::make(175, 110, 233, 270);
  fillRectStyled(s, listBox, list);
  drawRectOutline(s, listBox, frameColour);

  // Each row's glow is two strips of 20 lines with their alpha ends swapped, so the halves mirror
  // each other about the middle of the row. The strength is the width that update() steps up to
  // 160.
  for (int i = 0; i < modeSelectRows; ++i) {
    const int top = 110 + 40 * i;
    const uint8_t w = modeSelectHighlightWidths[i];
    FillStyle glow;
    glow.colourA = glow.colourB = 0xFFFF;
    glow.colourMode = 1;
    glow.alphaMode = 3;
    glow.alphaA = w;
    glow.alphaB = 0;
    fillRectStyled(s, Rect::make(175, top, 233, top + 20), glow);
    glow.alphaA = 0;
    glow.alphaB = w;
    fillRectStyled(s, Rect::make(175, top + 20, 233, top + 40), glow);
    if (i == selectedRow) drawRectOutline(s, Rect::make(175, top, 233, top + 40), frameColour);
  }

  // One picture serves all three types; only the blit mode differs.
  for (int t = 0; t < 3; ++t) drawShip(s, 189, 115 + 40 * t, typeModes[t], 0);
  // The type changes every second frame: times 0 and 1 give A, 2 and 3 give B, 4 and 5 give C.
  // This writes the real setting, not a display copy, so drawing has to stop changing it once the
  // game is starting.
  if (selectedRow == 3) {
    // The random row cycles through the types; START takes the one shown.
    if (!starting) {
      *shipType = static_cast<uint8_t>((time / 2) % 3);
      updatePreviews();
    }
    drawShip(s, 190, 235, typeModes[*shipType % 3], 0);
  } else {
    drawShip(s, 189, 235, BlitMode::Silhouette, 0x8410);
    menu::text(s, 198, 244, "?", 5);
  }

  FillStyle noise;
  noise.colourMode = 6;
  noise.alphaMode = 1;
  noise.alphaA = 255;
  const Rect display = Rect::make(175, 70, 233, 110);
  fillRectStyled(s, display, noise);
  drawRectOutline(s, display, frameColour);
  if (Surface* icon = picture(shipIcons, *shipType))
    blitScaled(s, *icon, Rect::make(180, 60, 228, 110), Rect::make(0, 0, icon->width, icon->height),
               BlitMode::KeyedAlpha, 96, 0);

  menu::text(s, 10, 270, "MODE", 5);
  // A stored difficulty outside 0-2 is shown as NORMAL instead of reading past the names.
  menu::text(s, 112, 270, difficultyNames[difficultySetting < 3 ? difficultySetting : 1], 10);
  // The arrows blink, four frames on and four off, and one is shown only where the difficulty can
  // still move that way.
  if ((time & 4) == 0) {
    if (difficultySetting > 0) menu::text(s, 96, 270, "<", 10);
    if (difficultySetting < 2) menu::text(s, 192, 270, ">", 10);
  }

  menu::text(s, 8, 300, "BACK", 5);
  menu::text(s, 170, 300, "START", 5);
  if (Surface* icon = picture(recordIcon, 0))
    blit(s, *icon, 92, 298, nullptr, BlitMode::KeyedCopy, recording ? 0 : 0x4208, 0);
  if (recording)
    menu::text(s, 120, 300, "ON", 5);
  else
    menu::text(s, 116, 300, "OFF", 9);
}
