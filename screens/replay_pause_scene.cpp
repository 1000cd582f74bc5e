#include "screens/replay_pause_scene.h"

#include "engine/input.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "game/game_scene.h"

ReplayPauseScene* ReplayPauseScene::instance() {
  static ReplayPauseScene* scene = new ReplayPauseScene;
  return scene;
}

bool ReplayPauseScene::handleInput() {
  if (keyPressed(keyB) || keyPressed(VK::LButton) || keyPressed(keyA)) {
    playSound(3, 0);
    // Back without entering again: the replay goes on from the frame it stopped at.
    replaceScene(GameScene::instance());
    return true;
  }
  return false;
}

// The game's picture stands still: it is drawn, never updated.
void ReplayPauseScene::draw() { GameScene::instance()->draw(); }
