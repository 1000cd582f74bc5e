/*
 * Wires the program together. The register hooks hand motion programs, object kinds, fonts and
 * fill styles to the engine, and start() then prepares the replay folder, the configuration and
 * the links between modules before it shows the logo scene, which is given the title scene to go
 * on to. Quitting runs an optional hook ahead of the engine's own quit.
 */
#include "game/game_app.h"

#include <filesystem>

#include "engine/effect_random.h"
#include "engine/input.h"
#include "engine/logo_scene.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/surface.h"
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
#include "game/game_state.h"
#include "game/stage_kinds.h"
#include "game/structures/structure_kinds.h"
#include "game/weapon_kinds.h"
#include "platform/platform.h"
#include "screens/records.h"
#include "screens/screen_links.h"
#include "screens/title_scene.h"

QuitHook storeRecordingOnQuit = nullptr;

Scene* firstMenuScene() { return TitleScene::instance(); }

GameApp::GameApp() {
  name = "7133";
  // Game timing is counted in frames, so this sets the speed of play as well: a 50-frame firing
  // interval lasts about 1.4 seconds at 36.
  frameRate = 36;
}

void GameApp::quit() {
  // Null until something sets it. It runs first, before the engine starts to shut down.
  if (storeRecordingOnQuit) storeRecordingOnQuit();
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
  // Without the folder replays cannot be written; the game runs on regardless.
  std::error_code ec;
  // This overload reports failure through ec instead of throwing, and a folder that already exists
  // is not an error.
  std::filesystem::create_directory(appFilePath("replay"), ec);
  configFile = makeConfigFile();
  // Looks only: the streaks, flames and random transitions differ from run to run.
  effectRandom.seed(platform::tickCount());
  connectScreenLinks();
  connectGameState();
  connectPlayerWeapons();
  // The connect calls come before this, so the links are in place when the first scene is set.
  setScene(LogoScene::start(firstMenuScene()));
  startLoader();
}
