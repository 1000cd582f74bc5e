#include "tests/support/game_start.h"

#include <gtest/gtest.h>

#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/surface.h"
#include "engine/vibration.h"
#include "game/content/loader.h"
#include "game/player.h"
#include "tests/support/teardown.h"

namespace testing_support {

namespace {

// The pictures the start-up loaded go back at the end of the run.
class StartedGameEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { releaseLoadedContent(); }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new StartedGameEnvironment);

}  // namespace

GameApp& startedGame() {
  static GameApp app;
  static bool started = false;
  // A test's own GameApp may have come and gone since.
  theApplication = &app;
  if (started && getImageSet(shipImageSet)) return app;
  reserveImageSets();
  app.registerMotionScripts();
  app.registerFactories();
  app.registerFonts();
  app.registerFillStyles();
  app.registerMessages();
  SaveFile* testSettings = configFile;
  Scene* testScene = currentScene;
  currentScene = nullptr;
  app.start();
  joinLoader();
  // The tests keep their own settings (the game's own stays with the game
  // object) and choose their own scene.
  configFile = testSettings;
  if (currentScene) currentScene->leave();
  currentScene = testScene;
  started = true;
  return app;
}

void openGameWindow(const GameApp& app) {
  platform::createWindow(app.name);
  platform::openDisplay();
  renderTarget = Surface::createDisplay();
  soundInit();
  platform::startTimer(app.timerPeriod());
}

void closeGameWindow() {
  platform::stopTimer();
  platform::closeDisplay();
  shutdownVibration();
  stopMixer();
  if (renderTarget) renderTarget->freePixels();
  delete renderTarget;
  renderTarget = nullptr;
}


}  // namespace testing_support
