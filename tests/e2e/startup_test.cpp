// The game from start-up to the first menu on the headless machine: logo,
// cross-fade, loading screen, cross-fade. Frames are saved as pictures for a
// person to look at (startup-NNN.png in the test output folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/input.h"
#include "engine/image_set.h"
#include "engine/load_progress.h"
#include "engine/loading_scene.h"
#include "engine/logo_scene.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/transition_scene.h"
#include "engine/ways_up.h"
#include "game/content/loader.h"
#include "app/game_app.h"
#include "engine/surface.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/replay/replay_files.h"
#include "game/scene_exits.h"
#include "screens/title_scene.h"
#include "tests/support/game_start.h"
#include "tests/support/harness.h"
#include "tests/support/teardown.h"

namespace {

void saveFrame(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "startup-%03d.png", frame);
  const auto& fb = platform::headless::frameBuffer();
  EXPECT_TRUE(platform::headless::savePng(testing_support::outputDir() / name, fb.data(), 240, 320));
}

TEST(GameStartup, RunsFromTheLogoThroughLoadingToTheMenu) {
  testing_support::freshMachine("game-startup");
  loadProgress = 0;
  loadingFirstCall = 0;
  GameApp app;
  ASSERT_TRUE(app.startup());
  EXPECT_EQ(platform::headless::windowTitle(), "7133");
  EXPECT_EQ(app.timerPeriod(), 27u);
  EXPECT_TRUE(std::filesystem::is_directory(appFilePath("replay")));
  ASSERT_NE(configFile, nullptr);
  EXPECT_NE(dynamic_cast<LogoScene*>(currentScene), nullptr);
  EXPECT_EQ(sceneAfterLoading, firstMenuScene());
  // The engine's ways up lead to the game's own values.
  EXPECT_EQ(&gameScoreCounter(), &scoreCounter);
  EXPECT_EQ(&gameStageIndex(), &stageIndex);

  const std::set<int> saveAt = {1, 30, 50, 62, 70, 90, 100, 120, 150, 185, 209, 215, 225, 231, 240, 252};
  int handedOver = 0;
  for (int frame = 1; frame <= 300 && !handedOver; ++frame) {
    testing_support::runFrames(app, 1);
    if (saveAt.count(frame)) saveFrame(frame);
    // The loader runs beside the logo; once it is through, the hand-over
    // frame no longer depends on the machine's speed.
    if (frame == 150) joinLoader();
    if (frame == 210) {
      EXPECT_EQ(currentScene, TransitionScene::instance());
    }
    if (frame == 230) {
      EXPECT_EQ(currentScene, LoadingScene::instance());
    }
    if (currentScene == firstMenuScene()) handedOver = frame;
  }
  joinLoader();
  EXPECT_EQ(loadProgress, 10);
  // 210 logo frames, a 20-frame cross-fade, one loading frame, another cross-fade.
  EXPECT_EQ(handedOver, 251);
  // The loader lowered itself and published its id; having finished before
  // the loading screen, it was never raised (that screen handed over at once).
  const platform::ThreadId loader = loaderThreadId.load();
  ASSERT_NE(loader, 0u);
  EXPECT_NE(loader, platform::currentThreadId());
  std::vector<platform::ThreadPriority> loaderChanges;
  for (const auto& c : platform::headless::priorityChanges())
    if (c.thread == loader) loaderChanges.push_back(c.priority);
  EXPECT_EQ(loaderChanges, std::vector<platform::ThreadPriority>{platform::ThreadPriority::BelowNormal});
  testing_support::runFrames(app, 1);
  saveFrame(252);
  EXPECT_EQ(firstMenuScene(), TitleScene::instance());
  app.shutdown();
  // The game keeps these for the whole run; a test hands them back.
  TitleScene::instance()->reset();  // its flame and pictures
  currentScene = nullptr;
  testing_support::releaseLoadedContent();
}

TEST(GameStartup, QuitStoresAPlayingRecordingThenStopsTheProgram) {
  testing_support::freshMachine("game-quit");
  GameApp& app = testing_support::startedGame();
  std::filesystem::create_directories(appFilePath("replay"));
  Surface screen;
  screen.create(240, 320);
  Surface* savedTarget = renderTarget;
  renderTarget = &screen;
  // A recorded first stage under way.
  GameScene* game = GameScene::instance();
  recording = 1;
  replaying = 0;
  stageIndex = 0;
  game->newPlayer();
  currentScene = game;
  game->enter();
  const int32_t at = game->subject->pc;

  app.quit();
  EXPECT_EQ(game->inputScript[at], PlayerWord::EndGame) << "the stage ends with the give-up word";
  const std::string name = replayRecorder.game.file.filename().string();
  ASSERT_TRUE(isReplayFileName(name)) << name;
  ReplayStage stored;
  ASSERT_TRUE(readReplayStage(replayRecorder.game.file, 0, stored)) << "the stage is in the file";
  EXPECT_EQ(stored.input[2 * at] | stored.input[2 * at + 1] << 8, PlayerWord::EndGame);
  platform::Event e;
  ASSERT_TRUE(platform::waitEvent(e));
  EXPECT_EQ(e.type, platform::EventType::Quit);

  // Without a recording to keep, quitting only ends the loop.
  recording = 0;
  const auto written = std::filesystem::last_write_time(replayRecorder.game.file);
  app.quit();
  EXPECT_EQ(std::filesystem::last_write_time(replayRecorder.game.file), written);
  ASSERT_TRUE(platform::waitEvent(e));
  EXPECT_EQ(e.type, platform::EventType::Quit);

  game->dropSubject();
  currentScene = nullptr;
  stageIndex = 0;
  renderTarget = savedTarget;
  screen.freePixels();
}

// Every way up from the stage is needed: start-up stops, naming the one missing.
TEST(GameStartupDeathTest, AStageExitLeftUnconnectedStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SceneExits exits;
  exits.title = [] { return static_cast<Scene*>(TitleScene::instance()); };
  exits.replayList = exits.pause = exits.replayPause = exits.gameOver = exits.title;
  EXPECT_DEATH(setSceneExits(exits), "stage result");
  // Each check runs in a fresh copy of the program, where nothing was started:
  // a way out asked for before start-up connects it is as loud.
  EXPECT_DEATH(gameOverScene(), "game over");
}

TEST(GameStartupDeathTest, AnEngineWayUpLeftUnconnectedStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  uint16_t score = 0;
  uint8_t stage = 0;
  EXPECT_DEATH(setEngineWaysUp({&score, nullptr}), "stage number was never connected");
  EXPECT_DEATH(setEngineWaysUp({nullptr, &stage}), "score counter was never connected");
  EXPECT_DEATH(gameScoreCounter(), "score counter was never connected");
}

}  // namespace
