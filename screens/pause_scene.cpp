/*
 * Runs the pause menu on top of a game that is drawn but not updated from here. Input moves
 * pauseSelectedItem or changes a setting at once, update() moves the highlight animation on, and
 * draw() paints the game, a black sheet and then the menu. The selection and highlight state live
 * in globals, so they outlast the scene's layers. Both ways back to the game go through resume(),
 * and giving up also leaves a word for the ship to read or starts the title transition itself.
 */
#include "screens/pause_scene.h"

#include "engine/application.h"
#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/sprites/panel.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "screens/menu_common.h"
#include "screens/title_scene.h"

uint16_t pauseSelectedItem = 0;
uint8_t pauseHighlightWidths[pauseItemCount] = {};
int16_t pausePulse = 120;
uint8_t pausePulseDown = 1;
const char* const pauseItemTexts[pauseItemCount] = {"RESUME", "SFX", "BGM", "VIBRATE", "MENU", "EXIT"};

namespace {

constexpr uint16_t boxBorder = 0xC618;
// The ship changes to the title screen with this effect when it reads the give-up word.
constexpr int32_t giveUpEffect = 14;

const menu::Tube orangeTube = {0x4080, 0x8100, 0xFA00, 0xFC00, 0xFA00, 0x8100, 0x4080};
const menu::Tube yellowTube = {0x6180, 0x8300, 0xFE00, 0xFFE0, 0xFE00, 0x8300, 0x6180};
const menu::Tube darkTube = {0x1082, 0x2104, 0x4208, 0x8410, 0x4208, 0x2104, 0x1082};
const menu::Tube lightTube = {0x2104, 0x4208, 0x8410, 0xF79E, 0x8410, 0x4208, 0x2104};

// Null means the item has no volume; step() and handleInput() use that to tell the two volume rows
// from the others.
uint8_t* volumeOf(uint16_t item) {
  if (item == PauseItem::Sfx) return &effectsVolume;
  if (item == PauseItem::Bgm) return &musicVolume;
  return nullptr;
}

void toggleVibration() { menu::storeShared(vibrationOn, menu::loadShared(vibrationOn) ? 0 : 1); }

}  // namespace

PauseScene* PauseScene::instance() {
  static PauseScene* scene = new PauseScene;
  return scene;
}

void PauseScene::enter() {
  const Rect heading = Rect::make(30, 90, 210, 110);
  const Rect body = Rect::make(30, 110, 210, 240);
  addLayer(new Panel(&heading, getFillStyle(1), boxBorder));
  addLayer(new Panel(&body, getFillStyle(2), boxBorder));
}

// Resetting the time makes every pause open with the flying box.
void PauseScene::leave() { Scene::reset(); }

// The highlight widths and the pulse move here, not in draw(), so drawing twice doesn't speed them
// up.
bool PauseScene::update() {
  menu::stepHighlights(pauseHighlightWidths, pauseItemCount, pauseSelectedItem, 119);
  menu::stepSwing(pausePulse, pausePulseDown);
  return Scene::update();
}

void PauseScene::keepOnQuit() {
  if (GameScene* game = GameScene::instance()) game->keepOnQuit();
}

void PauseScene::resume() { replaceScene(GameScene::instance()); }

// The game is made current first because the ship reads the word in its own update. The word
// replaces the input stored at the ship's read position. A missing ship or a negative position
// also takes the direct way to the title.
void PauseScene::giveUp() {
  resume();
  GameScene* game = GameScene::instance();
  Sprite* ship = game->subject;
  // The ship can stand at the very end of its input buffer; the word would
  // then land outside it, so the game is ended the way the word ends it.
  if (ship && ship->pc >= 0 && static_cast<std::size_t>(ship->pc) < inputScriptWords) {
    game->inputScript[ship->pc] = giveUpWord;
  } else {
    pendingScene = TransitionScene::start(game, TitleScene::instance(), giveUpEffect);
  }
}

// SFX and BGM end in the default case: key A on them gives the sound and nothing else, as their
// levels change through step() or a tap.
void PauseScene::activate() {
  menu::play(menu::confirmSound);
  switch (pauseSelectedItem) {
    case PauseItem::Resume: resume(); break;
    case PauseItem::Vibrate: toggleVibration(); break;
    case PauseItem::Menu: giveUp(); break;
    case PauseItem::Exit:
      if (theApplication) theApplication->quit();
      break;
    default: break;
  }
}

// Levels stay within 0 to 7: at 7 a step right stores nothing. For VIBRATE both directions flip
// the switch, and the remaining items ignore the step.
void PauseScene::step(int delta) {
  if (uint8_t* v = volumeOf(pauseSelectedItem)) {
    const int level = menu::loadShared(*v);
    if (delta < 0 && level > 0) menu::storeShared(*v, level - 1);
    if (delta > 0 && level < 7) menu::storeShared(*v, level + 1);
  } else if (pauseSelectedItem == PauseItem::Vibrate) {
    toggleVibration();
  }
}

bool PauseScene::handleInput() {
  uint16_t x, y;
  if (menu::tapped(x, y)) {
    // Rows are 20 pixels high from y 116, the same grid draw() uses: a tap at y 180 falls in row
    // 3, VIBRATE. A tap outside the rows goes on to the key tests.
    for (int i = 0; i < pauseItemCount; ++i) {
      if (!Rect::make(31, 116 + 20 * i, 210, 136 + 20 * i).contains(static_cast<int16_t>(x), static_cast<int16_t>(y)))
        continue;
      pauseSelectedItem = static_cast<uint16_t>(i);
      // A tap on a volume row sets the level from x and skips activate().
      if (uint8_t* v = volumeOf(pauseSelectedItem)) {
        menu::storeShared(*v, menu::volumeAt(x));
        return true;
      }
      activate();
      return true;
    }
  }
  if (menu::pressed(keyA)) {
    activate();
  } else if (menu::pressed(keyB)) {
    menu::play(menu::confirmSound);
    resume();
  } else if (menu::pressed(VK::Up)) {
    menu::play(menu::moveSound);
    // The index is unsigned, so 0 is tested before subtracting; otherwise Up from RESUME would
    // give 65535 instead of 5.
    pauseSelectedItem = static_cast<uint16_t>(pauseSelectedItem == 0 ? pauseItemCount - 1 : pauseSelectedItem - 1);
  } else if (menu::pressed(VK::Down)) {
    menu::play(menu::moveSound);
    pauseSelectedItem = static_cast<uint16_t>(pauseSelectedItem >= pauseItemCount - 1 ? 0 : pauseSelectedItem + 1);
  } else if (menu::pressed(VK::Left)) {
    step(-1);
  } else if (menu::pressed(VK::Right)) {
    step(1);
  }
  return true;
}

void PauseScene::draw() {
  if (!renderTarget) return;
  Surface& s = *renderTarget;
  GameScene::instance()->draw();
  const int t = time;
  // One black sheet for every pause, made on the first.
  static Surface black;
  if (!black.pixels) black.create(240, 320);
  // The blend value runs from 255 at t 0 down to 135 at t 20, then rests at 128.
  if (black.pixels) blit(s, black, 0, 0, nullptr, BlitMode::Alpha, static_cast<uint16_t>(t <= 20 ? 255 - 6 * t : 128), 0);

  if (t < 8) {
    // The box flies in from the top-right corner.
    const int k = 8 - t;
    // At t 0, k is 8 and the box is an empty rectangle at (240, 0); at t 4 it spans 135,45 to
    // 225,120. With k at 0 it would be 30,90 to 210,240, exactly the area of the two panels that
    // take over at t 8.
    const Rect box = Rect::make(30 + 210 * k / 8, 90 - 90 * k / 8, 210 + 30 * k / 8, 240 - 30 * k);
    menu::fillStyled(s, box, 2);
    drawRectOutline(s, box, boxBorder);
    return;
  }

  Scene::draw();
  menu::text(s, 88, 90, "PAUSE", 3);
  for (int i = 0; i < pauseItemCount; ++i) {
    const int top = 116 + 20 * i;
    menu::highlightBar(s, 31, top, 210, pausePulse, pauseHighlightWidths[i], 0xFD00);
    const int font = i == pauseSelectedItem ? 7 : 6;
    menu::text(s, 50, top, pauseItemTexts[i], font);
    if (i == PauseItem::Vibrate) menu::text(s, 150, top, menu::loadShared(vibrationOn) ? "ON" : "OFF", font);
  }
  // Drawn after the loop so the bars lie over the highlights; 139 and 159 are three pixels below
  // the tops of rows 1 and 2.
  menu::volumeBar(s, 139, menu::loadShared(effectsVolume), orangeTube, yellowTube, darkTube, lightTube);
  menu::volumeBar(s, 159, menu::loadShared(musicVolume), orangeTube, yellowTube, darkTube, lightTube);
}
