#include "game/game_app.h"

#include <filesystem>

#include "engine/effect_random.h"
#include "engine/input.h"
#include "engine/logo_scene.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/surface.h"
#include "game/content/catalogue.h"
#include "game/content/loader.h"
#include "platform/platform.h"
#include "screens/records.h"

QuitHook storeRecordingOnQuit = nullptr;

namespace {

// Stands in for the title menu until it exists: a black screen.
class MenuPlaceholder : public Scene {
 public:
  void draw() override {
    if (renderTarget) renderTarget->fill(0);
    Scene::draw();
  }
};


}  // namespace

Scene* firstMenuScene() {
  static MenuPlaceholder menu;
  return &menu;
}

GameApp::GameApp() {
  name = "7133";
  frameRate = 36;
}

void GameApp::quit() {
  if (storeRecordingOnQuit) storeRecordingOnQuit();
  Application::quit();
}

void GameApp::onReady() {}
void GameApp::onReadyLate() {}
// The motion programs and object kinds come with their classes.
void GameApp::registerMotionScripts() {}
void GameApp::registerFactories() {}
void GameApp::registerFonts() {
  Application::registerFonts();  // 0-2 are the engine's
  registerGameFonts();
}
void GameApp::registerFillStyles() { registerGameFillStyles(); }

void GameApp::start() {
  // Without the folder replays cannot be written; the game runs on regardless.
  std::error_code ec;
  std::filesystem::create_directory(appFilePath("replay"), ec);
  configFile = makeConfigFile();
  // Looks only: the streaks, flames and random transitions differ from run to run.
  effectRandom.seed(platform::tickCount());
  setScene(LogoScene::start(firstMenuScene()));
  startLoader();
}
