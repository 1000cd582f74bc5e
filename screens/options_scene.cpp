/*
 * Edits the four game keys, the two volumes and the vibration flag, writing each change to its
 * setting at once, so there is nothing to cancel. All input works on the shared optionState:
 * optionRow is the chosen block, optionEditing says whether keys move between rows or act inside
 * one, and optionSubItem is the entry within it. A tap is tried first and the keys are read only
 * when there was none. update() and draw() then show that state through panel styles, fonts and
 * markers.
 */
#include "screens/options_scene.h"

#include <cstdio>

#include "engine/draw.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprites/backgrounds.h"
#include "engine/sprites/panel.h"
#include "engine/sprites/scroll_bar.h"
#include "engine/surface.h"
#include "screens/menu_common.h"
#include "screens/title_scene.h"

// Lives outside the scene and is not reset by enter() or leave(), so the chosen row is kept
// between visits.
OptionState optionState;
const char* const optionTickerText = "A: SuperFire, B: Menu, C: Bomb, D: ScoutControl";

namespace {

constexpr int music = 0;
constexpr uint16_t quietBorder = 0x8410;
constexpr uint16_t litBorder = 0xC618;

// Each tube is symmetrical and brightest in its middle column, which makes the flat cells look
// round.
const menu::Tube darkTube = {0x1082, 0x18C3, 0x2104, 0x4208, 0x2104, 0x18C3, 0x1082};
const menu::Tube greyTube = {0x18C3, 0x3186, 0x630C, 0xA514, 0x630C, 0x3186, 0x18C3};
const menu::Tube lightTube = {0x4208, 0x8410, 0xA514, 0xF79E, 0xA514, 0x8410, 0x4208};
const menu::Tube orangeTube = {0x4080, 0x8100, 0xFA00, 0xFC00, 0xFA00, 0x8100, 0x4080};
const menu::Tube yellowTube = {0x6180, 0x8300, 0xFE00, 0xFFE0, 0xFE00, 0x8300, 0x6180};

// Any index other than 0-2 gives keyD, so callers must keep to 0-3.
uint8_t* gameKey(int index) {
  switch (index) {
    case 0: return &keyA;
    case 1: return &keyB;
    case 2: return &keyC;
    default: return &keyD;
  }
}

uint8_t& volumeOf(int subItem) { return subItem == 0 ? effectsVolume : musicVolume; }

bool inside(int l, int t, int r, int b, uint16_t x, uint16_t y) {
  return Rect::make(l, t, r, b).contains(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

const FontDescriptor& tickerFont() {
  static const FontDescriptor none;
  const FontDescriptor* f = menu::font(15);
  return f ? *f : none;
}

// The load and the store are two separate steps, which is enough while the other threads only read
// the flag.
void toggleVibration() { menu::storeShared(vibrationOn, menu::loadShared(vibrationOn) ? 0 : 1); }

}  // namespace

// Swaps instead of duplicating. If A is 10 and B is 20, giving 20 to A hands 10 to B, so four
// different codes stay different. Giving a key the code it already has changes nothing.
void assignGameKey(int index, uint8_t code) {
  uint8_t* selected = gameKey(index);
  const uint8_t old = *selected;
  for (int i = 0; i < 4; ++i)
    if (i != index && *gameKey(i) == code) *gameKey(i) = old;
  *selected = code;
}

OptionScene* OptionScene::instance() {
  static OptionScene* scene = new OptionScene;
  return scene;
}

void OptionScene::enter() {
  playMusic(music);
  setLayer(new PlasmaBackground, 0);
  // Row i owns layers 2i + 1 for the heading and 2i + 2 for the body, so row 1 has 3 and 4.
  // update() finds the panels by the same sums and casts them without a check, so these slots must
  // hold nothing but Panels.
  for (int i = 0; i < 3; ++i) {
    const Rect heading = Rect::make(30, 50 + 80 * i, 210, 70 + 80 * i);
    const Rect body = Rect::make(30, 70 + 80 * i, 210, 120 + 80 * i);
    setLayer(new Panel(&heading, getFillStyle(3), quietBorder), static_cast<std::size_t>(2 * i + 1));
    setLayer(new Panel(&body, getFillStyle(2), quietBorder), static_cast<std::size_t>(2 * i + 2));
  }
  addLayer(new Ticker(282, optionTickerText, tickerFont()));
}

void OptionScene::leave() {
  stopMusic(music);
  Scene::reset();
}

// Restyles the panels in every frame from optionRow, so input code never has to touch them. On row
// 3 no panel is lit. When a style is missing, the panel keeps its last one.
bool OptionScene::update() {
  for (int i = 0; i < 3; ++i) {
    const bool lit = i == optionState.optionRow;
    auto* heading = static_cast<Panel*>(layers.get(static_cast<std::size_t>(2 * i + 1)));
    auto* body = static_cast<Panel*>(layers.get(static_cast<std::size_t>(2 * i + 2)));
    if (!heading || !body) continue;
    if (const FillStyle* st = getFillStyle(lit ? 1 : 3)) heading->fillStyle = *st;
    if (const FillStyle* st = getFillStyle(lit ? 0 : 2)) body->fillStyle = *st;
    heading->borderColour = body->borderColour = lit ? litBorder : quietBorder;
  }
  return Scene::update();
}

bool OptionScene::handleInput() {
  if (!handleTap()) handleKeys();
  return true;
}

// Returns true for any tap, even one that hits nothing, so the keys are not read in that frame.
bool OptionScene::handleTap() {
  uint16_t x, y;
  if (!menu::tapped(x, y)) return false;
  OptionState& o = optionState;
  // A tap inside a block both chooses it and opens it for editing. The same tap then goes on to
  // the tests below, so one touch on a volume bar is enough to select the row and set the level.
  for (int i = 0; i < 3; ++i) {
    if (inside(30, 50 + 80 * i, 210, 120 + 80 * i, x, y)) {
      menu::play(menu::moveSound);
      o.optionSubItem = 0;
      o.optionRow = static_cast<int16_t>(i);
      o.optionEditing = 1;
      break;
    }
  }
  if (o.optionEditing) {
    if (o.optionRow == OptionRow::KeySet) {
      const int keyRects[4][4] = {{38, 75, 109, 95}, {129, 75, 200, 95}, {38, 98, 109, 118}, {129, 98, 200, 118}};
      for (int k = 0; k < 4; ++k) {
        if (inside(keyRects[k][0], keyRects[k][1], keyRects[k][2], keyRects[k][3], x, y)) {
          menu::play(menu::moveSound);
          o.optionSubItem = static_cast<int16_t>(k);
          break;
        }
      }
    } else if (o.optionRow == OptionRow::Volume) {
      for (int v = 0; v < 2; ++v) {
        if (inside(38, 155 + 23 * v, 202, 175 + 23 * v, x, y)) {
          o.optionSubItem = static_cast<int16_t>(v);
          menu::play(menu::moveSound);
          // The tap area starts at x = 38, left of the cells, so a tap on the label sets the
          // volume to 0.
          menu::storeShared(volumeOf(v), menu::volumeAt(x));
          break;
        }
      }
    } else if (o.optionRow == OptionRow::Vibrate && y >= 245 && y <= 265) {
      if (x >= 50 && x <= 120) {
        menu::storeShared(vibrationOn, 1);
        menu::play(menu::confirmSound);
      } else if (x > 120 && x <= 190) {
        menu::storeShared(vibrationOn, 0);
        menu::play(menu::confirmSound);
      }
    }
  }
  if (x >= 155 && y >= 295) {
    // Editing is closed here because optionState outlives the scene; otherwise the next visit
    // would open inside a row.
    o.optionEditing = 0;
    menu::play(menu::confirmSound);
    menu::changeScreen(this, TitleScene::instance());
  }
  return true;
}

// Outside editing, Up and Down move between rows and key A opens one. Inside, the keys go to the
// editor of the chosen row.
void OptionScene::handleKeys() {
  OptionState& o = optionState;
  if (!o.optionEditing) {
    if (menu::pressed(keyA)) {
      menu::play(menu::confirmSound);
      if (o.optionRow == OptionRow::Accept)
        menu::changeScreen(this, TitleScene::instance());
      else
        o.optionEditing = 1;
    } else if (menu::pressed(VK::Down)) {
      menu::play(menu::moveSound);
      // Four rows wrap round, 0 to 3, though only the first three have panels.
      o.optionRow = static_cast<int16_t>(o.optionRow >= 3 ? 0 : o.optionRow + 1);
    } else if (menu::pressed(VK::Up)) {
      menu::play(menu::moveSound);
      o.optionRow = static_cast<int16_t>(o.optionRow <= 0 ? 3 : o.optionRow - 1);
    }
    // Returning here keeps the press of key A that opened the KEY SET row from being captured as a
    // new assignment in the same frame.
    return;
  }
  switch (o.optionRow) {
    case OptionRow::KeySet: editKeys(); break;
    case OptionRow::Volume: editVolume(); break;
    case OptionRow::Vibrate: editVibration(); break;
    // A row without an editor drops out of editing, so the keys cannot get stuck in it.
    default: o.optionEditing = 0; break;
  }
}

// The arrows walk through the four keys, and stepping off either end, before A or after D, is the
// way out of editing. Any other accepted key press is taken as the new code for the selected
// entry.
void OptionScene::editKeys() {
  OptionState& o = optionState;
  bool moved = false;
  if (menu::pressed(VK::Up) || menu::pressed(VK::Left)) {
    menu::play(menu::moveSound);
    --o.optionSubItem;
    moved = true;
  } else if (menu::pressed(VK::Down) || menu::pressed(VK::Right)) {
    menu::play(menu::moveSound);
    ++o.optionSubItem;
    moved = true;
  }
  if (o.optionSubItem < 0 || o.optionSubItem > 3) {
    o.optionEditing = 0;
    o.optionSubItem = 0;
    return;
  }
  if (moved) return;
  // Any key is captured, the game's own included; the arrows are how one
  // leaves, so they cannot be assigned.
  const uint16_t code = lastKeyCode;
  // Code 0 means that there is nothing to capture. The range test relies on the four arrow codes
  // lying together from Left to Down.
  if (code == 0 || (code >= VK::Left && code <= VK::Down) || code == 132) return;
  menu::play(menu::confirmSound);
  // The key settings are single bytes, so only the low byte of the code is kept.
  assignGameKey(o.optionSubItem, static_cast<uint8_t>(code & 0xFF));
}

// Up and Down stop at the two entries here instead of leaving as in editKeys(); key A is the way
// out.
void OptionScene::editVolume() {
  OptionState& o = optionState;
  if (menu::pressed(VK::Up)) {
    menu::play(menu::moveSound);
    if (o.optionSubItem > 0) o.optionSubItem = 0;
  } else if (menu::pressed(VK::Down)) {
    menu::play(menu::moveSound);
    if (o.optionSubItem == 0) o.optionSubItem = 1;
  }
  // Looked up after the move above, so Left or Right in the same frame acts on the newly selected
  // volume.
  uint8_t& v = volumeOf(o.optionSubItem);
  if (menu::pressed(VK::Left)) {
    menu::play(menu::moveSound);
    // The tests keep the level within 0-7. Without them, going down from 0 would wrap the byte to
    // 255.
    if (menu::loadShared(v) > 0) menu::storeShared(v, menu::loadShared(v) - 1);
  } else if (menu::pressed(VK::Right)) {
    menu::play(menu::moveSound);
    if (menu::loadShared(v) < 7) menu::storeShared(v, menu::loadShared(v) + 1);
  }
  if (menu::pressed(keyA)) {
    menu::play(menu::moveSound);
    o.optionEditing = 0;
    o.optionSubItem = 0;
  }
}

// Up, Down and key A all leave. Left and Right both just toggle, since there are only two states.
void OptionScene::editVibration() {
  OptionState& o = optionState;
  if (menu::pressed(VK::Up) || menu::pressed(VK::Down) || menu::pressed(keyA)) {
    menu::play(menu::moveSound);
    o.optionEditing = 0;
  } else if (menu::pressed(VK::Left) || menu::pressed(VK::Right)) {
    menu::play(menu::confirmSound);
    toggleVibration();
  }
}

void OptionScene::draw() {
  Scene::draw();
  if (!renderTarget) return;
  Surface& s = *renderTarget;
  const OptionState& o = optionState;
  // On for four frames and off for four; it drives the marker of the row being edited.
  const bool blink = (time & 7) <= 3;
  auto heading = [&](int row) { return o.optionRow == row ? 5 : 9; };
  auto value = [&](int row) { return o.optionRow == row ? 10 : 9; };
  auto editing = [&](int row) { return o.optionEditing && o.optionRow == row; };
  char line[32];

  menu::text(s, 80, 20, "OPTION", 3);
  menu::text(s, 160, 300, "ACCEPT", 5);

  menu::text(s, 74, 50, "KEY SET", heading(OptionRow::KeySet));
  std::snprintf(line, sizeof line, "A:%3d  B:%3d", keyA, keyB);
  menu::text(s, 42, 75, line, value(OptionRow::KeySet));
  std::snprintf(line, sizeof line, "C:%3d  D:%3d", keyC, keyD);
  menu::text(s, 42, 98, line, value(OptionRow::KeySet));
  // Entries are laid out two by two: 0 and 1 on the upper line, 2 and 3 on the lower, with odd
  // ones on the right. Entry 3 puts the marker at (121, 98).
  if (editing(OptionRow::KeySet) && blink && o.optionSubItem >= 0 && o.optionSubItem <= 3)
    menu::text(s, o.optionSubItem % 2 ? 121 : 30, o.optionSubItem < 2 ? 75 : 98, ">", 5);

  menu::text(s, 79, 130, "VOLUME", heading(OptionRow::Volume));
  menu::text(s, 47, 155, "SFX:", value(OptionRow::Volume));
  menu::text(s, 47, 178, "BGM:", value(OptionRow::Volume));
  const bool volumeLit = o.optionRow == OptionRow::Volume;
  for (int v = 0; v < 2; ++v) {
    const uint8_t level = menu::loadShared(volumeOf(v));
    // The chosen row shows lit cells in colour and unlit ones in grey. Otherwise everything is one
    // step duller, with grey for lit and dark for unlit, so the level can still be read.
    if (volumeLit)
      menu::volumeBar(s, 159 + 23 * v, level, orangeTube, yellowTube, greyTube, lightTube);
    else
      menu::volumeBar(s, 159 + 23 * v, level, greyTube, lightTube, darkTube, darkTube);
  }
  if (editing(OptionRow::Volume) && blink) menu::text(s, 35, o.optionSubItem == 0 ? 155 : 178, ">", 5);

  menu::text(s, 73, 210, "VIBRATE", heading(OptionRow::Vibrate));
  menu::text(s, 63, 245, "ON    OFF", value(OptionRow::Vibrate));
  // The marker stands beside the current state even when the row is not being edited; then it is
  // steady and in the quiet font.
  const int markX = menu::loadShared(vibrationOn) ? 50 : 130;
  if (editing(OptionRow::Vibrate)) {
    if (blink) menu::text(s, markX, 245, ">", 5);
  } else {
    menu::text(s, markX, 245, ">", 9);
  }
}
