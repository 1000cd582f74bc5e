// The game's application object: its window name and frame rate, the first
// screens, the settings file and the loader thread. It sits above the screens
// and the gameplay and is where the lower layers' few ways up are connected.
#pragma once

#include <memory>

#include "engine/application.h"
#include "engine/settings.h"

class GameApp : public Application {
 public:
  GameApp();
  ~GameApp() override;
  void quit() override;
  void onReady() override;
  void onReadyLate() override;
  void registerMotionScripts() override;
  void registerFactories() override;
  void registerFonts() override;
  void registerFillStyles() override;
  void start() override;

 private:
  std::unique_ptr<SaveFile> settingsFile;  // configFile while the game lives
};

class Scene;
// The screen the loading screen hands over to.
Scene* firstMenuScene();

// Points the engine at the game's score and stage number and the stage at the
// screens it hands over to.
void connectLayers();
