// The game's application object: its window name and frame rate, the first
// screens, the settings file and the loader thread.
#pragma once

#include "engine/application.h"

class GameApp : public Application {
 public:
  GameApp();
  void quit() override;
  void onReady() override;
  void onReadyLate() override;
  void registerMotionScripts() override;
  void registerFactories() override;
  void registerFonts() override;
  void registerFillStyles() override;
  void start() override;
};

// Run by quit before the program ends, so a recorded game that is being
// played (or is paused) keeps its current stage in the replay file. Set by the
// game scene; none until then.
using QuitHook = void (*)();
extern QuitHook storeRecordingOnQuit;

class Scene;
// The screen the loading screen hands over to.
Scene* firstMenuScene();
