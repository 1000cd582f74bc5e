// GameScene::handleInput: the pause keys, the replay controls, and the words
// each frame writes at the ship's script position. The ship consumes them in
// the same frame's update, so the buffer ends up a full record of the stage.
#include "game/input_recording.h"

#include "engine/input.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/scene_exits.h"

namespace {

bool stylusDown() { return isKeyDown(VK::LButton); }

void enterIfAny(Scene* s) {
  if (s) enterScene(s);
}

// Playback: the buffer already holds the words; only BACK and pause are read.
void replayControls(GameScene* scene) {
  if (stylusDown()) {
    uint16_t sx, sy;
    stylusPos(sx, sy);
    if (inMenuCorner(sx, sy)) {
      playSound(3, 0);
      resetKeyRepeat();
      pendingScene = startTransition(scene, replayScene(), 46);
      return;
    }
  }
  if (keyPressed(VK::LButton) || keyPressed(keyA)) {
    enterIfAny(replayPauseScene());
    return;
  }
  if (keyPressed(keyB)) pendingScene = startTransition(scene, replayScene(), 46);
}

// Appends words from the ship's position on.
struct Writer {
  int16_t* at;
  void put(int16_t w) { *at++ = w; }
};

}  // namespace

bool GameScene::handleInput() {
  if (replaying) {
    replayControls(this);
    return true;
  }
  PlayerShip* s = ship();
  if (s && s->state == SpriteState::Focused) return true;  // flying in

  if (keyPressed(keyB)) {
    playSound(3, 0);
    enterIfAny(pauseScene());
  } else if (stylusDown() && s && inMenuCorner(stylusDownX, stylusDownY)) {
    playSound(3, 0);
    resetKeyRepeat();
    enterIfAny(pauseScene());
  }
  if (!s || s->script != &inputProgram) return true;

  const int32_t w = s->pc;
  if (w < 0 || w > inputWriteLimit) return true;
  // MENU on the pause screen left the end of the game here: nothing may cover it.
  if (inputScript[w] == PlayerWord::EndGame) return true;

  Writer out{inputScript + w};
  if (doubleTapHeld() || isKeyDown(keyA)) out.put(PlayerWord::Charge);
  if (keyPressed(keyC)) out.put(PlayerWord::Bomb);

  bool turned = false;
  if (stylusDown() || isKeyDown(keyD)) {
    if (isKeyDown(VK::Up)) {
      out.put(PlayerWord::TurnScouts);
      out.put(-3);
      turned = true;
    } else if (isKeyDown(VK::Down)) {
      out.put(PlayerWord::TurnScouts);
      out.put(3);
      turned = true;
    } else if (isKeyDown(keyD) && stylusDown()) {
      uint16_t sx, sy;
      stylusPos(sx, sy);
      out.put(PlayerWord::TurnScouts);
      out.put(scoutAimStep(sy, s->y));
      out.put(MotionOp::SetSpeed);
      out.put(0);  // the ship holds still while the Scouts are aimed
      return true;
    }
  }

  const int a = stylusAngle(s->x, s->y);
  if (a >= 0) {  // stylus steering knows no edges
    if (a != s->direction) {
      out.put(MotionOp::SetDirection);
      out.put(static_cast<int16_t>(a));
    }
    if (s->speed < 10) {
      out.put(MotionOp::AddSpeed);
      out.put(2);
    }
    return true;
  }
  const int p = turned ? -1 : padAngle();
  if (p < 0) {
    if (*out.at != PlayerWord::EndGame) {
      out.put(MotionOp::SetSpeed);
      out.put(0);
    }
    return true;
  }
  const bool heldAtEdge = (p > 0 && p < 180 && s->y > 310) || (p > 180 && s->y < 10) ||
                          (p > 90 && p < 270 && s->x < 10) || ((p < 90 || p > 270) && s->x > 230);
  if (heldAtEdge) {
    out.put(MotionOp::SetSpeed);
    out.put(0);
    return true;
  }
  if (p != s->direction) {
    out.put(MotionOp::SetDirection);
    out.put(static_cast<int16_t>(p));
  }
  if (s->speed < 10) {
    out.put(MotionOp::AddSpeed);
    out.put(2);
  }
  return true;
}
