// A stage of the real game on the headless machine: the real pictures and
// fonts, the game state reset, and the game scene emptied between tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/surface.h"
#include "engine/vibration.h"
#include "game/content/catalogue.h"
#include "game/content/loader.h"
#include "game/game_random.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/replay_hooks.h"
#include "game/scouts.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/text_sprite.h"
#include "game/enemies/enemy_hooks.h"
#include "app/game_app.h"
#include "game/records.h"
#include "game/replay/replay_files.h"
#include "screens/screen_links.h"
#include "tests/support/harness.h"

namespace game_test {

// Every sprite of class T among a display list's children, in ring order.
template <class T>
std::vector<T*> allIn(Sprite* list) {
  std::vector<T*> out;
  if (!list || !list->firstChild) return out;
  Sprite* c = list->firstChild;
  do {
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    c = c->next;
  } while (c != list->firstChild);
  return out;
}


// The loader fills the picture registry once per test run; the sets stay.
inline void loadGameContent() {
  static bool loaded = false;
  if (loaded && getImageSet(shipImageSet)) return;
  reserveImageSets();
  startLoader();
  joinLoader();
  loaded = true;
}

inline void resetGameState() {
  scoreCounter = 0;
  difficulty = 1;
  stageIndex = 0;
  replaying = 0;
  recording = 0;
  chainGauge = chainBonus = stageBonus = hitsTaken = 0;
  pendingScene = nullptr;
  gameStartTime = {};
  shipTypeSetting = 0;
  recordReplayHook = nullptr;
  titleSceneHook = replaySceneHook = pauseSceneHook = replayPauseSceneHook = gameOverSceneHook = nullptr;
}

// Empties the game scene: the stage's tree, and a subject outside it.
inline void clearGameScene() {
  GameScene* scene = GameScene::instance();
  Sprite* s = scene->subject;
  const bool inTree = s && s->parent;
  scene->reset();
  if (!inTree) delete s;
  scene->subject = nullptr;
  scene->tint = nullptr;
}

inline void silenceVoices() {
  for (Voice& v : voices) v.active.store(0);
}

// True when a voice was started on the slot since the last silenceVoices.
inline bool soundStarted(int slot) {
  for (Voice& v : voices)
    if (v.active.load() && v.slot.load() == slot) return true;
  return false;
}

// Scenes the stage hands over to, standing in for the screens.
struct StandInScenes {
  static Scene& title() {
    static Scene s;
    return s;
  }
  static Scene& replayList() {
    static Scene s;
    return s;
  }
  static Scene& pause() {
    static Scene s;
    return s;
  }
  static Scene& replayPause() {
    static Scene s;
    return s;
  }
  static Scene& gameOver() {
    static Scene s;
    return s;
  }
  static void attach() {
    titleSceneHook = [] { return &title(); };
    replaySceneHook = [] { return &replayList(); };
    pauseSceneHook = [] { return &pause(); };
    replayPauseSceneHook = [] { return &replayPause(); };
    gameOverSceneHook = [] { return &gameOver(); };
  }
};

// What connectGameState points elsewhere in the program, put back afterwards so
// other tests find the links as they left them.
struct SavedLinks {
  uint16_t* score = scoreCounterHook;
  uint8_t* stage = stageIndexHook;
  void (*save)(Sprite*, uint8_t*) = replaySaveShipState;
  void (*load)(Sprite*, const uint8_t*) = replayLoadShipState;
  QuitHook quit = storeRecordingOnQuit;
  void (*itemScore)(Sprite*, int) = enemy_hooks::addItemScore;
  Sprite* (*preview)(int16_t, int16_t, uint8_t, uint8_t, uint8_t) = screenLinks::makePreviewShip;
  void (*previewType)(Sprite*, uint8_t) = screenLinks::setPreviewShipType;
  void restore() const {
    scoreCounterHook = score;
    stageIndexHook = stage;
    replaySaveShipState = save;
    replayLoadShipState = load;
    storeRecordingOnQuit = quit;
    enemy_hooks::addItemScore = itemScore;
    screenLinks::makePreviewShip = preview;
    screenLinks::setPreviewShipType = previewType;
  }
};

class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A data folder of its own: ctest runs the tests side by side.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    testing_support::freshMachine(std::string("game-") + info->test_suite_name() + "-" + info->name());
    loadGameContent();
    registerGameFonts();
    connectGameState();
    resetGameState();
    StandInScenes::attach();
    silenceVoices();
    scene = GameScene::instance();
    ASSERT_NE(scene, nullptr);
    clearGameScene();
    screen.create(240, 320);
    savedTarget = renderTarget;
    renderTarget = &screen;
  }
  void TearDown() override {
    shutdownVibration();  // a lost ship vibrates; the virtual clock would never end its pulses
    clearGameScene();
    resetGameState();
    links.restore();
    currentScene = nullptr;
    transitionRunning = nullptr;
    renderTarget = savedTarget;
    screen.freePixels();
    silenceVoices();
  }

  // A new game's first stage, entered as the current scene.
  PlayerShip* enterStage() {
    scene->newPlayer();
    currentScene = scene;
    scene->enter();
    return scene->ship();
  }
  // One frame of the stage without reading keys.
  void step() {
    scene->time = static_cast<uint16_t>(scene->time + 1);
    scene->update();
  }
  // Frames until the fly-in is over.
  void finishFlyIn() {
    for (int i = 0; i < 100 && scene->ship()->state != 0; ++i) step();
  }
  // Writes words at the ship's position (the yield after them is already there).
  void put(std::initializer_list<int> words) {
    int32_t at = scene->ship()->pc;
    for (int w : words) scene->inputScript[at++] = static_cast<int16_t>(w);
  }

  SavedLinks links;
  GameScene* scene = nullptr;
  Surface screen;
  Surface* savedTarget = nullptr;
};

}  // namespace game_test
