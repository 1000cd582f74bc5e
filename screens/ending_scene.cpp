/*
 * Rolls the epilogue and staff lines up the screen while seven pictures follow one another.
 * update() moves scrollY and firstLine, from which draw() places the text; the pictures depend on
 * time alone, not on the roll. handleInput() takes nothing until the roll has stopped, then enters
 * the score and picks the next scene by its rank.
 */
#include "screens/ending_scene.h"

#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/game_state.h"
#include "screens/name_entry_scene.h"
#include "game/records.h"
#include "screens/screen_links.h"
#include "screens/title_scene.h"

// The epilogue as the game tells it, then the staff roll.
const char* const endingLines[endingLineCount] = {
    "        *Game Over*",
    "",
    " After years of the war, all",
    "the enemies were defeated!",
    "the devil General is missing.",
    " The peace finally comming!",
    "You're the hero of heroes!",
    "Though you decided retired",
    " from the army. We all think",
    "you will be back!",
    "  Soon or later!",
    "  What's the destiny you'll",
    "be faced?",
    "",
    "",
    "          *STAFF*",
    "       music: talvery",
    "    graphics: talvery",
    "      engine: orvandelis",
    " programming: orvandelis",
    "     present: Brinmoor",
    "",
    "     *Special Thanks*",
    "            YOU!",
    "",
    "",
    "          Brinmoor",
    "",
    "",
    "",
    "",
    "    SEE YOU NEXT BATTLE!",
};

namespace {

// Dereferences renderTarget untested, so call it only after draw()'s null check.
void blackMask(const Rect& r, uint8_t top, uint8_t bottom, uint8_t alphaMode) {
  FillStyle st;
  st.colourA = 0x0000;
  st.colourMode = 1;
  st.alphaA = top;
  st.alphaB = bottom;
  st.alphaMode = alphaMode;
  fillRectStyled(*renderTarget, r, st);
}

}  // namespace

EndingScene* EndingScene::instance() {
  static EndingScene* scene = new EndingScene;
  return scene;
}

void EndingScene::enter() {
  addLayer(newScreenBackground());
  // The one instance is reused, so a second ending has to start the roll and the pictures afresh.
  firstLine = 0;
  time = 0;
  scrollY = 320;
  playMusic(20);
}

void EndingScene::leave() {
  stopMusic(20);
  reset();
}

bool EndingScene::update() {
  bool alive = Scene::update();
  if (firstLine == endingLastFirstLine) return alive;
  const bool held = isKeyDown(VK::LButton) || isKeyDown(keyA);
  // Left alone, the roll moves 1 pixel on even ticks; with key A held it moves 4 on each update.
  if ((time & 1) == 0 || held) {
    const bool fast = keyPressed(VK::LButton) || isKeyDown(keyA);
    scrollY = static_cast<uint16_t>(scrollY - (fast ? 4 : 1));
    // Lines stand 20 apart: at 179 the top line is dropped and scrollY becomes 199, where the next
    // line already stood, so nothing jumps.
    if (scrollY < 180) {
      scrollY = static_cast<uint16_t>(scrollY + 20);
      firstLine = static_cast<uint16_t>(firstLine + 1);
    }
  }
  return alive;
}

void EndingScene::draw() {
  Scene::draw();
  if (!renderTarget) return;
  Surface& s = *renderTarget;
  if (const FontDescriptor* f = getFont(3)) s.drawText(74, 20, "THE END", *f);
  const FontDescriptor* plain = getFont(11);
  const FontDescriptor* last = getFont(15);
  int y = scrollY;
  for (int i = firstLine; i < endingLineCount && y < 306; ++i, y += 20) {
    const FontDescriptor* f = i == endingLineCount - 1 ? last : plain;
    if (f) s.drawText(10, static_cast<int16_t>(y), endingLines[i], *f);
  }
  blackMask(Rect::make(0, 154, 240, 194), 0, 0, 0);
  // Drawn over the text, these two bands fade lines in from the bottom edge and out towards y 194.
  blackMask(Rect::make(0, 194, 240, 234), 255, 0, 3);
  blackMask(Rect::make(0, 280, 240, 320), 0, 255, 3);

  const int t = time;
  const int c = t / 128 < 6 ? t / 128 : 6;
  const int m = t % 128;
  // A picture has 128 ticks: level falls from 255 by 8 a tick, rests at 0 from m = 32 to 96, then
  // climbs back to 255. At t = 130, c = 1, m = 2 and level = 239. The last picture stays at 0; t <
  // 896 keeps its opening fade from repeating when m wraps.
  int level = 0;
  if (m < 32 && t < 896)
    level = 255 - 8 * m;
  else if (c < 6 && m > 96)
    level = 255 - 8 * (127 - m);
  ImageSet* pictures = getImageSet(92);
  if (Surface* picture = pictures ? pictures->frame(static_cast<uint16_t>(c)) : nullptr)
    blit(s, *picture, 0, 50, nullptr, BlitMode::Alpha, static_cast<uint16_t>(level), 0);
}

bool EndingScene::handleInput() {
  if (firstLine != endingLastFirstLine) return false;
  if (!keyPressed(keyA) && !keyPressed(VK::LButton)) return false;
  playSound(3, 0);
  newRank = insertHighScore();
  if (newRank < 10)
    enterScene(TransitionScene::start(this, NameEntryScene::instance(), 36));
  else
    enterScene(TransitionScene::start(this, TitleScene::instance(), 36));
  return true;
}

void EndingScene::keepOnQuit() {
  // A replay's result is not entered.
  if (!replaying) newRank = insertHighScore();
}
