/*
 * Plays the game-over text and a pulsing glow over the stage, which is still drawn beneath.
 * Everything follows time: update() adds the texts and starts the stage's tint at fixed ticks, and
 * draw() works out the glow and the text colour from it. handleInput() ends the scene, entering a
 * score unless a replay was running.
 */
#include "screens/game_over_scene.h"

#include <algorithm>
#include <cstdlib>

#include "engine/color.h"
#include "engine/draw.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprites/screen_tint.h"
#include "engine/sprites/text_sprite.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "screens/name_entry_scene.h"
#include "game/records.h"
#include "screens/replay_list_scene.h"
#include "screens/title_scene.h"

namespace {

// A band in one colour whose alpha runs down its rows from `top` to `bottom`.
void gradedBand(const Rect& r, uint16_t colour, int top, int bottom) {
  FillStyle st;
  st.colourA = colour;
  st.colourMode = 1;
  st.alphaA = static_cast<uint8_t>(top);
  st.alphaB = static_cast<uint8_t>(bottom);
  st.alphaMode = 3;
  fillRectStyled(*renderTarget, r, st);
}

void addText(Scene& scene, int x, uint16_t scriptId, uint16_t fontId) {
  if (Sprite* s = createTextSprite(x, 151, 0, 0, scriptId, fontId, 5)) scene.root->addChildFront(s);
}

}  // namespace

GameOverScene* GameOverScene::instance() {
  static GameOverScene* scene = new GameOverScene;
  return scene;
}

void GameOverScene::enter() { playSound(12, 0); }

void GameOverScene::leave() {
  // The stage's own leave() waits until here because draw() and update() use the stage up to the
  // end.
  GameScene::instance()->leave();
  reset();
}

bool GameOverScene::update() {
  if (time == 18) addText(*this, 118, 13, 12);
  if (time == 30)
    if (ScreenTint* tint = GameScene::instance()->tint) tint->play(TintScript::FadeToGrey);
  if (time == 92) addText(*this, 119, 14, 13);
  return Scene::update();
}

void GameOverScene::draw() {
  // The stage goes on beneath the text.
  GameScene::instance()->renderInto(nullptr);
  if (!renderTarget) return;
  const int b = time & 31;
  // The outer pair takes over where the inner one ends: at b = 31 the inner bands reach y 118 and
  // 185 with alpha 128, and on the next tick these start there at 128 and fade to 4 while a new
  // inner glow spreads.
  if (time >= 32) {
    gradedBand(Rect::make(0, 118, 239, 151), 0xFA08, 128 - 4 * b, 0);
    gradedBand(Rect::make(0, 152, 239, 185), 0xFA08, 0, 128 - 4 * b);
  }
  gradedBand(Rect::make(0, 149 - b, 239, 151), 0xF904, 252 - 4 * b, 0);
  gradedBand(Rect::make(0, 152, 239, 154 + b), 0xF904, 0, 252 - 4 * b);
  // The registered font itself, so the text sprites drawn with it follow.
  if (FontDescriptor* f = getFont(12)) {
    // The blend swings once in 32 ticks: 0 at b = 16, 240 at b = 31. At b = 0 the product is 256,
    // hence the cap at 255.
    const uint16_t c = blendColor(0xF800, 0xFFE0, static_cast<unsigned>(std::min(std::abs(b - 16) * 16, 255)));
    f->colour = c;
    f->gradient2Start = c;
  }
  // Last, so that the texts lie over the glow and use the colour just set.
  Scene::draw();
}

bool GameOverScene::handleInput() {
  // Moves on unaided at tick 200; key A or a double tap counts only from tick 61.
  const bool go = time == 200 || (time > 60 && (keyPressed(keyA) || takeDoubleTap()));
  if (!go) return false;
  if (replaying) {
    enterScene(TransitionScene::start(this, ReplayScene::instance(), 35));
    return true;
  }
  newRank = insertHighScore();
  if (newRank < 10)
    enterScene(TransitionScene::start(this, NameEntryScene::instance(), 36));
  else
    enterScene(TransitionScene::start(this, TitleScene::instance(), 36));
  return true;
}

void GameOverScene::keepOnQuit() {
  if (!replaying) newRank = insertHighScore();
}
