/*
 * Runs the main menu and its intro from one frame counter, titleIntroCounter, which update()
 * raises once a frame until it rests at 129. draw() chooses the story pictures, the logo and its
 * climb from that counter, and both the menu and its input wait for the end value. Counter,
 * selection and highlight state are globals, so they outlast a visit, and enter() reads the
 * counter to decide whether flame and music start at once or are left to update(). activate()
 * turns the chosen row into a change of scene or a quit.
 */
#include "screens/title_scene.h"

#include "engine/application.h"
#include "engine/blitter.h"
#include "engine/color.h"
#include "engine/draw.h"
#include "engine/font.h"
#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprites/backgrounds.h"
#include "engine/surface.h"
#include "game/game_state.h"
#include "screens/high_score_scene.h"
#include "screens/menu_common.h"
#include "screens/mode_select_scene.h"
#include "screens/options_scene.h"
#include "screens/replay_list_scene.h"

uint16_t titleIntroCounter = 0;
uint8_t titleSelectedItem = 0;
uint8_t titleHighlightWidths[titleItemCount] = {};
int16_t titleBounce = 120;
uint8_t titleBounceDown = 1;
const char* const titleMenuTexts[titleItemCount] = {"NEW GAME", "REPLAY", "OPTION", "HIGH SCORES", "QUIT"};

namespace {

constexpr uint16_t storyPictures = 92;
constexpr uint16_t logoPicture = 6;
constexpr int titleMusic = 0;
constexpr int introSound = 10;

// Pure blue at both edges rising to white in the middle, which makes a flat strip look round. The
// 7 passed along with it in drawMenu() is its number of shades.
const menu::Tube bracketTube = {0x001F, 0x421F, 0x841F, 0xFFFF, 0x841F, 0x421F, 0x001F};

Surface* picture(uint16_t set, uint16_t frame) {
  ImageSet* s = getImageSet(set);
  return s ? s->frame(frame) : nullptr;
}

void drawPicture(Surface& dst, uint16_t set, uint16_t frame, int x, int y, uint16_t mode, uint16_t param) {
  if (Surface* p = picture(set, frame))
    blit(dst, *p, static_cast<int16_t>(x), static_cast<int16_t>(y), nullptr, mode, param, 0);
}

// alpha is cut to a byte, so callers must keep it within 0 to 255.
void whiteVeil(Surface& s, int alpha) {
  FillStyle st;
  st.colourA = st.colourB = 0xFFFF;
  st.colourMode = 1;
  st.alphaMode = 1;
  st.alphaA = static_cast<uint8_t>(alpha);
  fillRectStyled(s, Rect::make(0, 80, 240, 224), st);
}

}  // namespace

BackgroundFill::BackgroundFill() : FontSprite(0, 0, 2, &engineFonts()[1]) {}
BackgroundFill::~BackgroundFill() = default;

// The fill has to come first, or it would paint over what Sprite::draw() puts down. fillColour is
// signed, and the cast passes the same 16 bits on as a colour.
void BackgroundFill::draw() {
  if (renderTarget) renderTarget->fill(static_cast<uint16_t>(fillColour));
  Sprite::draw();
}

// Made on the first call and never deleted, so the pointer stays good for the whole run.
TitleScene* TitleScene::instance() {
  static TitleScene* scene = new TitleScene;
  return scene;
}

// Once the counter is past 120, update() no longer starts the flame and the music, so a return to
// the menu has to start them here.
void TitleScene::enter() {
  if (titleIntroCounter > 120) {
    addLayer(new FireEffect);
    playMusic(titleMusic);
  } else {
    addLayer(new BackgroundFill);
  }
}

void TitleScene::leave() {
  stopMusic(titleMusic);
  Scene::reset();
}

bool TitleScene::update() {
  bool r = Scene::update();
  // The counter climbs by one and is not set back here, so each == test below holds on a single
  // frame and its sound or layer starts once.
  if (titleIntroCounter < titleIntroFrames) {
    ++titleIntroCounter;
    if (titleIntroCounter == 30) playSound(introSound, 0);
    if (titleIntroCounter == 120) {
      addLayer(new FireEffect);
      playMusic(titleMusic);
    }
  }
  // Both step during the intro too, before the menu can be seen.
  menu::stepHighlights(titleHighlightWidths, titleItemCount, titleSelectedItem, 119);
  menu::stepSwing(titleBounce, titleBounceDown);
  return r;
}

bool TitleScene::handleInput() {
  bool r = Scene::handleInput();
  if (titleIntroCounter < titleIntroFrames) return r;
  uint16_t x, y;
  bool activated = false;
  if (menu::tapped(x, y)) {
    for (int i = 0; i < titleItemCount; ++i) {
      // The same 20-pixel grid drawMenu() uses: a tap at (100, 175) lands in row 2, which spans
      // 170 to 190.
      if (Rect::make(30, 130 + 20 * i, 210, 150 + 20 * i).contains(static_cast<int16_t>(x), static_cast<int16_t>(y))) {
        titleSelectedItem = static_cast<uint8_t>(i);
        activated = true;
        break;
      }
    }
  }
  if (!activated && menu::pressed(keyA)) activated = true;
  // Comes before the arrow keys are read: an Up or Down in the same frame moves the selection only
  // after the old row has been acted on.
  if (activated) activate(titleSelectedItem);
  if (menu::pressed(VK::Up)) {
    menu::play(menu::moveSound);
    titleSelectedItem = static_cast<uint8_t>(titleSelectedItem == 0 ? titleItemCount - 1 : titleSelectedItem - 1);
  }
  if (menu::pressed(VK::Down)) {
    menu::play(menu::moveSound);
    titleSelectedItem = static_cast<uint8_t>(titleSelectedItem == titleItemCount - 1 ? 0 : titleSelectedItem + 1);
  }
  return r;
}

// item is an index into titleMenuTexts, so the cases must keep the order of that table.
void TitleScene::activate(int item) {
  switch (item) {
    case 0:
      recording = 0;
      menu::changeScreen(this, ModeSelectScene::instance());
      break;
    case 1:
      menu::changeScreen(this, ReplayScene::instance());
      break;
    case 2:
      menu::changeScreen(this, OptionScene::instance());
      break;
    case 3:
      menu::changeScreen(this, HighScoreScene::instance());
      break;
    case 4:
      if (theApplication) theApplication->quit();
      break;
  }
  menu::play(menu::confirmSound);
}

void TitleScene::draw() {
  Scene::draw();
  if (!renderTarget) return;
  Surface& s = *renderTarget;
  const int c = titleIntroCounter;
  drawIntro(s, c);
  // The panel opens from a flat line at y 183, growing 10 pixels a side each frame. At k = 7 it
  // spans 30,113 to 210,253, the very rectangle drawMenu() fills from frame 129, so the
  // change-over doesn't jump.
  if (c >= 121 && c <= 128) {
    const int k = c - 121;
    menu::fillStyled(s, Rect::make(100 - 10 * k, 183 - 10 * k, 140 + 10 * k, 183 + 10 * k), 5);
  }
  if (c >= titleIntroFrames) drawMenu(s);
}

void TitleScene::drawIntro(Surface& s, int c) {
  if (c <= 31) {
    // The parameter falls from 255 on frame 0 to 7 on frame 31, and the next branch carries on
    // with 0.
    drawPicture(s, storyPictures, 0, 0, 80, BlitMode::GreyBlend, static_cast<uint16_t>(255 - 8 * c));
  } else if (c <= 79) {
    // Eight frames a picture: frame 32 gives picture 1, frame 79 gives 47 / 8 + 1 = 6, which the
    // next branch keeps.
    drawPicture(s, storyPictures, static_cast<uint16_t>((c - 32) / 8 + 1), 0, 80, BlitMode::GreyBlend, 0);
  } else if (c <= 87) {
    drawPicture(s, storyPictures, 6, 0, 80, BlitMode::KeyedCopy, 0);
    whiteVeil(s, 32 * (c - 80));
  } else if (c <= 95) {
    // The swap from story to logo hides under the thickest veil: 224 on frame 87, 255 on frame 88,
    // then down to 31 on frame 95.
    drawPicture(s, logoPicture, 0, 0, 104, BlitMode::Additive, 0);
    whiteVeil(s, 255 - 32 * (c - 88));
  } else if (c <= 110) {
    drawPicture(s, logoPicture, 0, 0, 104, BlitMode::Additive, 0);
  } else {
    // The leading copy climbs 8 pixels a frame and leaves a fading trail; the
    // copy that has arrived at the top stays there solid.
    for (int n = 0;; ++n) {
      const int y = 104 - 8 * n;
      if (y < 8) break;
      // The level grows by 32 for each frame since copy n appeared, and a copy is dropped at 256,
      // after eight frames. On frame 115 copies 0 to 5 have levels 160 down to 0. The last trail
      // copy, n = 11, reaches 256 on frame 129, where the counter stops, so only the logo at y 8
      // remains behind the menu.
      const int level = (c - 110 - n) * 32;
      if (level < 0) break;
      if (y == 8)
        drawPicture(s, logoPicture, 0, 0, 8, BlitMode::KeyedAlpha, 0);
      else if (level < 255)
        drawPicture(s, logoPicture, 0, 0, y, BlitMode::KeyedAlpha, static_cast<uint16_t>(level));
    }
  }
}

void TitleScene::drawMenu(Surface& s) {
  menu::fillStyled(s, Rect::make(30, 113, 210, 253), 5);
  for (int i = 0; i < titleItemCount; ++i) {
    const int top = 130 + 20 * i;
    menu::highlightBar(s, 30, top, 210, titleBounce, titleHighlightWidths[i], 0xFC08);
    menu::text(s, 50, top, titleMenuTexts[i], i == titleSelectedItem ? 7 : 6);
  }
  // A triangle wave of eight frames: phase runs -4 to 3, so the blend weight goes 252, 189, 126,
  // 63, 0, 63, 126, 189 and stays within a byte.
  const int phase = (time & 7) - 4;
  const uint16_t outline = blendColor(0xF904, 0xFFFF, static_cast<unsigned>((phase < 0 ? -phase : phase) * 63));
  drawRectOutline(s, Rect::make(31, 114, 209, 252), outline);
  drawRectOutline(s, Rect::make(29, 112, 211, 254), outline);
  // Corner brackets: two straight tubes joined by a quarter-disc bend.
  fillRowGradient(s, 33, 110, 20, bracketTube, 7);
  fillColumnGradient(s, 27, 116, 20, bracketTube, 7);
  fillQuarterDiscBR(s, 27, 110, bracketTube, 7);
  fillRowGradient(s, 33, 250, 20, bracketTube, 7);
  fillColumnGradient(s, 27, 230, 20, bracketTube, 7);
  fillQuarterDiscTR(s, 27, 250, bracketTube, 7);
  fillRowGradient(s, 187, 110, 20, bracketTube, 7);
  fillColumnGradient(s, 207, 116, 20, bracketTube, 7);
  fillQuarterDiscBL(s, 207, 110, bracketTube, 7);
  fillRowGradient(s, 187, 250, 20, bracketTube, 7);
  fillColumnGradient(s, 207, 230, 20, bracketTube, 7);
  fillQuarterDiscTL(s, 207, 250, bracketTube, 7);
}
