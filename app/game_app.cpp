#include "app/game_app.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/effect_random.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/logo_scene.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/surface.h"
#include "engine/ways_up.h"
#include "game/bosses/boss_kinds_a.h"
#include "game/bosses/boss_kinds_b.h"
#include "game/content/catalogue.h"
#include "game/content/formations.h"
#include "game/content/loader.h"
#include "game/content/programs.h"
#include "game/content/stage_programs.h"
#include "game/content/timelines.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/heavy_kinds.h"
#include "game/enemies/more_kinds.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/records.h"
#include "game/replay/replay_files.h"
#include "game/scene_exits.h"
#include "game/stage_kinds.h"
#include "game/structures/structure_kinds.h"
#include "game/weapon_kinds.h"
#include "platform/platform.h"
#include "screens/game_over_scene.h"
#include "screens/pause_scene.h"
#include "screens/replay_list_scene.h"
#include "screens/replay_pause_scene.h"
#include "screens/stage_result_scene.h"
#include "screens/title_scene.h"

Scene* firstMenuScene() { return TitleScene::instance(); }

void connectLayers() {
  EngineWaysUp engine;
  engine.scoreCounter = &scoreCounter;
  engine.stageIndex = &stageIndex;
  setEngineWaysUp(engine);
  SceneExits exits;
  exits.title = [] { return static_cast<Scene*>(TitleScene::instance()); };
  exits.replayList = [] { return static_cast<Scene*>(ReplayScene::instance()); };
  exits.pause = [] { return static_cast<Scene*>(PauseScene::instance()); };
  exits.replayPause = [] { return static_cast<Scene*>(ReplayPauseScene::instance()); };
  exits.gameOver = [] { return static_cast<Scene*>(GameOverScene::instance()); };
  exits.stageResult = [] { return static_cast<Scene*>(StageResultScene::instance()); };
  setSceneExits(exits);
}

GameApp::GameApp() {
  name = "7133";
  frameRate = 36;
}

GameApp::~GameApp() {
  if (configFile == settingsFile.get()) configFile = nullptr;
}

// What the player did is kept before the shell saves the settings file: the
// screen on show keeps what its own way on would have kept (the stage being
// recorded, a finished game's score entered with an empty name).
void GameApp::quit() {
  if (currentScene) currentScene->keepOnQuit();
  Application::quit();
}

void GameApp::onReady() {}
void GameApp::onReadyLate() {}
// The motion programs and object kinds come with their classes.
void GameApp::registerMotionScripts() {
  registerCommonPrograms();
  registerFormationPrograms();
  registerTimelinePrograms();
  registerStagePrograms();
  registerEnemyPrograms();
  registerMoreEnemyPrograms();
  registerBossProgramsA();
  registerBossProgramsB();
  registerHeavyPrograms();
}
void GameApp::registerFactories() {
  Application::registerFactories();  // 0-7 are the engine's
  registerEnemyKinds();
  registerStructureKinds();
  registerMoreEnemyKinds();
  registerBossKindsA();
  registerBossKindsB();
  registerHeavyKinds();
  registerWeaponKinds();
  registerStageKinds();
}
void GameApp::registerFonts() {
  Application::registerFonts();  // 0-2 are the engine's
  registerGameFonts();
}
void GameApp::registerFillStyles() { registerGameFillStyles(); }

void GameApp::start() {
  // Without the folders settings or replays cannot be kept; the game runs on
  // regardless, and says each cause once (no recorded game says it again).
  const std::string replayProblem = startReplayRecorder();
  const bool settingsKept = folderWritable(appDirectory());
  std::error_code ec;
  const bool replayFolderMissing = !std::filesystem::exists(std::filesystem::symlink_status(appFilePath("replay"), ec));
  // With no folder at all the platform has already said so.
  if (platform::dataDirectoryFound()) {
    if (!settingsKept)
      std::fprintf(stderr, "skylance: %s cannot be written to: %s will not be kept\n", appDirectory().c_str(),
                   !replayProblem.empty() && replayFolderMissing ? "settings and replays" : "settings");
    if (!replayProblem.empty() && (settingsKept || !replayFolderMissing))
      std::fprintf(stderr, "skylance: %s cannot hold replays (%s): replays will not be kept\n",
                   appFilePath("replay").c_str(), replayProblem.c_str());
  }
  settingsFile.reset(makeConfigFile());
  if (!settingsKept) settingsFile->unwritableFolderSaid();  // by the platform, when there is no folder
  // With no folder there is nothing to read or write: the defaults serve.
  configFile = platform::dataDirectoryFound() ? settingsFile.get() : nullptr;
  // Looks only: the streaks, flames and random transitions differ from run to run.
  effectRandom.seed(platform::tickCount());
  connectLayers();
  setScene(LogoScene::start(firstMenuScene()));
  startLoader();
}
