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
#include "engine/transition_scene.h"
#include "game/records.h"
#include "game/replay/replay_files.h"
#include "game/scouts.h"
#include "screens/game_over_scene.h"
#include "screens/pause_scene.h"
#include "screens/replay_list_scene.h"
#include "screens/replay_pause_scene.h"
#include "screens/stage_result_scene.h"
#include "screens/title_scene.h"
#include "tests/support/game_start.h"
#include "tests/support/harness.h"
#include "tests/support/teardown.h"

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
}

// Empties the game scene: the stage's tree, and a subject outside it.
inline void clearGameScene() {
  GameScene* scene = GameScene::instance();
  scene->dropSubject();
  scene->reset();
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

// A screen the stage handed over to is left as the program would leave it, so
// the next test finds it fresh. A transition gives up its picture and target.
inline void leaveScreens(GameScene* game) {
  Scene* s = currentScene;
  if (TransitionScene* t = TransitionScene::instance(); t && (s == t || transitionRunning == t)) {
    s = TransitionScene::target();
    transitionSource = nullptr;
    if (transitionRunning == t) t->leave();
  }
  if (s && s != game) s->leave();
}

class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A data folder of its own: ctest runs the tests side by side.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    testing_support::freshMachine(std::string("game-") + info->test_suite_name() + "-" + info->name());
    testing_support::startedGame();
    resetGameState();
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
    leaveScreens(scene);
    clearGameScene();
    resetGameState();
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

  GameScene* scene = nullptr;
  Surface screen;
  Surface* savedTarget = nullptr;
};

}  // namespace game_test
