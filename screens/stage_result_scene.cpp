/*
 * Shows the points earned in a finished stage and leads on to the next stage, the ending or, after
 * a replay, the replay list. While the transition into the screen runs, update() keeps working out
 * the rows from the live game counters; once it is over they are frozen and the total becomes the
 * score. The scene's time drives the picture's zoom, the rows flying in and the moment from which
 * input counts. The screen has to be entered through a TransitionScene, since the total is worked
 * out nowhere else in update().
 */
#include "screens/stage_result_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/blitter.h"
#include "engine/color.h"
#include "engine/draw.h"
#include "engine/font.h"
#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/records.h"
#include "screens/ending_scene.h"
#include "screens/replay_list_scene.h"
#include "screens/screen_links.h"

// Same order as the values array in draw(), which pairs them by index.
const char* const resultLabels[5] = {"ENEMY:", "EXTRA:", "BONUS:", "CHAIN:", "TOTAL:"};
Surface* stagePicture = nullptr;

namespace {

void drawFont(int x, int y, const char* text, uint16_t fontId) {
  if (const FontDescriptor* f = getFont(fontId)) renderTarget->drawText(static_cast<int16_t>(x), static_cast<int16_t>(y), text, *f);
}

void fillWhite(const Rect& r, int alpha) {
  FillStyle st;
  st.colourA = 0xFFFF;
  st.colourMode = 1;
  st.alphaA = static_cast<uint8_t>(alpha);
  st.alphaMode = 1;
  fillRectStyled(*renderTarget, r, st);
}

}  // namespace

FontDescriptor pulsingTotalFont(uint16_t t) {
  FontDescriptor f;
  const FontDescriptor& base = engineFonts()[0];
  f.glyphWidth = 8;
  f.glyphHeight = 15;
  f.glyphs = base.glyphs;
  f.flags = FontFlags::Shadow | FontFlags::SplitGradient | FontFlags::ByRow;
  // Swings with a period of 32 ticks: the blend weight is 255 at t 0 (256, capped), falls to 0 at
  // t 16 and is back at 240 at t 31.
  const uint16_t p = blendColor(0xFFF0, 0xF800, static_cast<unsigned>(std::min(std::abs((t & 31) - 16) * 16, 255)));
  f.colour = p;
  f.gradient2Start = p;
  f.gradientEnd = 0xFFE0;
  f.gradient2End = 0xFFE0;
  f.shadowColour = 0x4208;
  f.outlineColour = 0xFFE8;
  f.outerOutlineColour = 0xCA08;
  return f;
}

// No hits give 1000, 3 give 700, 9 give 100. From 10 on the result is 0; without the test, 11 hits
// would wrap to 65436.
uint16_t extraPointsFor(uint16_t hits) { return static_cast<uint16_t>(hits <= 9 ? 1000 - 100 * hits : 0); }

uint16_t StageResultScene::scoreWithResult() const {
  // Until the transition in is over the rows follow the stage (and may not have
  // been worked out yet); then they are frozen, and the score takes the total
  // only at the screen's next update.
  if (transitionRunning && TransitionScene::target() == this)
    return static_cast<uint16_t>(scoreCounter + extraPointsFor(hitsTaken) + stageBonus + chainBonus);
  return totalPoints;
}

// Acts only on the result of the last stage, when the game is already won: quitting here still
// enters the score. insertHighScore() takes no arguments, so the score and stage are stored first.
void StageResultScene::keepOnQuit() {
  if (replaying || stageIndex + 1 < gameClearedStage) return;
  scoreCounter = scoreWithResult();
  stageIndex = gameClearedStage;
  newRank = insertHighScore();
}

StageResultScene* StageResultScene::instance() {
  static StageResultScene* scene = new StageResultScene;
  return scene;
}

void StageResultScene::enter() {
  time = 0;
  addLayer(newScreenBackground());
  ImageSet* pictures = getImageSet(92);
  // Picked while stageIndex still means the finished stage; handleInput() raises it on the way
  // out.
  stagePicture = pictures ? pictures->frame(stageIndex) : nullptr;
  playSound(22, 1);
}

void StageResultScene::leave() { reset(); }

bool StageResultScene::update() {
  // Keeps the counter bounded. 1000 is well past the last animation step, at t 126, so nothing
  // plays again.
  if (time >= 30000) time = 1000;
  if (transitionRunning && TransitionScene::target() == this) {
    // Reads scoreCounter without changing it, so repeating this at every update adds nothing
    // twice.
    enemyPoints = scoreCounter;
    extraPoints = extraPointsFor(hitsTaken);
    bonusPoints = stageBonus;
    chainPoints = chainBonus;
    totalPoints = static_cast<uint16_t>(enemyPoints + extraPoints + bonusPoints + chainPoints);
  } else if (!transitionRunning) {
    // An assignment, not an addition, so it can run at every update. While a transition leads to
    // another scene neither branch runs.
    scoreCounter = totalPoints;
  }
  return true;
}

void StageResultScene::draw() {
  Scene::draw();
  if (!renderTarget) return;
  const int t = time;
  if (stagePicture && stagePicture->pixels) {
    const Rect to = Rect::make(0, 50, 240, 194);
    const bool zooming = t <= 63;
    // The source widens from the middle 114 columns at t 0 to all 240 at t 63, so the picture
    // seems to zoom out while the blend value falls from 255 to 3.
    const Rect from = zooming ? Rect::make(63 - t, 0, 177 + t, 144) : Rect::make(0, 0, stagePicture->width, stagePicture->height);
    blitScaled(*renderTarget, *stagePicture, to, from, BlitMode::Alpha, static_cast<uint16_t>(zooming ? 255 - 4 * t : 0), 0);
  }
  const uint16_t values[5] = {enemyPoints, extraPoints, bonusPoints, chainPoints, totalPoints};
  const FontDescriptor totalFont = pulsingTotalFont(time);
  for (int i = 0; i < 5; ++i) {
    const int y = 200 + 15 * i;
    // Row i starts at t 30 + 16 * i, so once one row is still waiting, all later ones are too and
    // the loop can stop.
    const int h = t - 30 - 16 * i;
    if (h < 0) break;
    if (h <= 16) {
      // A white bar rises from y 300 to the row's own place: for row 2, h 0 gives 300 and h 16
      // gives 230, which is y.
      const int e = 300 + h * (15 * i - 100) / 16;
      fillWhite(Rect::make(0, e, 240, e + 16), (15 + 15 * h) & 0xFF);
      continue;
    }
    const Rect bar = Rect::make(0, y, 240, y + 16);
    if (i == 4)
      if (const FillStyle* style = getFillStyle(4)) fillRectStyled(*renderTarget, bar, *style);
    drawFont(60, y, resultLabels[i], 15);
    char text[16];
    // Points are kept in tens and the closing 0 is only printed: 1234 shows as 012340.
    std::snprintf(text, sizeof text, "%05d0", values[i]);
    if (i == 4)
      renderTarget->drawText(138, static_cast<int16_t>(y), text, totalFont);
    else
      drawFont(138, y, text, 11);
    // The difference is negative here and the mask wraps it: h 17 gives -16, so 240, and h 32
    // gives 15. The white thus continues down from the 255 reached at h 16.
    if (h <= 32) fillWhite(bar, (239 - 15 * h) & 0xFF);
  }
  drawFont(76, 20, "SUCCESS", 3);
  drawFont(180, 300, "NEXT", 5);
}

bool StageResultScene::handleInput() {
  bool used = Scene::handleInput();
  // Presses before t 100 are ignored; the last row starts to appear at t 94.
  if (time < 100) return used;
  if (!keyPressed(keyA) && !keyPressed(VK::LButton)) return used;
  playSound(3, 0);
  if (replaying) {
    enterScene(TransitionScene::start(this, ReplayScene::instance(), TransitionType::Random));
    return true;
  }
  // Raised first because the entry transition is that of the coming stage. The test against
  // gameClearedStage comes before the table lookup, so the number after the last stage leads to
  // the ending and is never used as an index here.
  stageIndex = static_cast<uint8_t>(stageIndex + 1);
  if (stageIndex >= gameClearedStage)
    enterScene(TransitionScene::start(this, EndingScene::instance(), 21));
  else
    enterScene(TransitionScene::start(this, GameScene::instance(), stageEntryTransitions[stageIndex]));
  return true;
}
