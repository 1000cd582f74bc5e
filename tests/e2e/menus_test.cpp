// The real game from start-up into the title menu, then through the menus
// with injected keys and taps: options and back, high scores and back, mode
// select into the game, and a pause over it. Each screen is saved as a
// picture (menus-*.png in the test output folder) for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/load_progress.h"
#include "engine/loading_scene.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprites/backgrounds.h"
#include "game/content/loader.h"
#include "app/game_app.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/player_shots.h"
#include "screens/high_score_scene.h"
#include "screens/mode_select_scene.h"
#include "screens/options_scene.h"
#include "screens/pause_scene.h"
#include "game/records.h"
#include "screens/title_scene.h"
#include "tests/support/harness.h"
#include "tests/support/teardown.h"

namespace hl = platform::headless;

namespace {

class MenusEndToEnd : public ::testing::Test {
 protected:
  void frames(int n) { testing_support::runFrames(app, n); }
  void press(uint16_t vk) {
    hl::keyDown(vk);
    frames(1);
    hl::keyUp(vk);
    frames(1);
  }
  void tap(int16_t x, int16_t y) {
    hl::stylusDown(x, y);
    frames(1);
    hl::stylusUp();
    frames(1);
  }
  // Frames until the screen is current; how many it took, or -1.
  int waitFor(Scene* s, int limit = 100) {
    for (int n = 0; n < limit; ++n) {
      if (currentScene == s) return n;
      frames(1);
    }
    return -1;
  }
  void save(const char* name) {
    // The headless machine never finishes a sound: let the effects end here.
    for (Voice& v : voices)
      if (v.repeats.load() != musicRepeats) v.active.store(0);
    EXPECT_TRUE(hl::savePng(testing_support::outputDir() / name, hl::frameBuffer().data(), 240, 320));
  }

  GameApp app;
};

TEST_F(MenusEndToEnd, FromStartUpThroughEveryMenuIntoTheGame) {
  testing_support::freshMachine("game-menus");
  testing_support::screensAsAtProgramStart();
  shipTypeSetting = 1;
  ASSERT_TRUE(app.startup());

  int frame = 0;
  for (; frame < 300 && currentScene != TitleScene::instance(); ++frame) {
    frames(1);
    if (frame == 150) joinLoader();
  }
  joinLoader();
  ASSERT_EQ(currentScene, TitleScene::instance()) << "after " << frame << " frames";
  // Keys held during the intro are not seen.
  press(VK::Down);
  EXPECT_EQ(titleSelectedItem, 0);
  while (titleIntroCounter < titleIntroFrames) {
    frames(1);
    // The grey story pictures, and the logo rising with its trail.
    if (titleIntroCounter == 60) save("menus-title-intro-060.png");
    if (titleIntroCounter == 116) save("menus-title-intro-116.png");
  }
  frames(1);
  EXPECT_NE(dynamic_cast<FireEffect*>(TitleScene::instance()->layers.get(1)), nullptr);
  save("menus-title.png");

  // OPTION: the effects volume one step down, then ACCEPT.
  press(VK::Down);
  press(VK::Down);
  EXPECT_EQ(titleSelectedItem, 2);
  press(keyA);
  ASSERT_GE(waitFor(OptionScene::instance()), 0);
  frames(30);
  save("menus-options.png");
  ASSERT_EQ(effectsVolume, 4);
  press(VK::Down);  // VOLUME
  press(keyA);      // edit it
  press(VK::Left);  // SFX 4 -> 3
  press(keyA);      // done
  EXPECT_EQ(effectsVolume, 3);
  EXPECT_FALSE(optionState.optionEditing);
  tap(200, 300);
  ASSERT_GE(waitFor(TitleScene::instance()), 0);
  EXPECT_EQ(titleSelectedItem, 2);  // the menu comes back as it was left

  // HIGH SCORES: the table of the last game (EASY before any game), then NORMAL.
  press(VK::Down);
  press(keyA);
  ASSERT_GE(waitFor(HighScoreScene::instance()), 0);
  EXPECT_EQ(shownTable, 0);
  frames(60);
  press(VK::Right);
  EXPECT_EQ(shownTable, 1);
  frames(30);
  save("menus-high-scores.png");
  tap(200, 300);
  ASSERT_GE(waitFor(TitleScene::instance()), 0);

  // NEW GAME: HARD, TYPE-B, START into the first stage.
  press(VK::Up);
  press(VK::Up);
  press(VK::Up);
  EXPECT_EQ(titleSelectedItem, 0);
  press(keyA);
  ASSERT_GE(waitFor(ModeSelectScene::instance()), 0);
  press(VK::Right);
  press(VK::Down);
  EXPECT_EQ(difficultySetting, 2);
  EXPECT_EQ(shipTypeSetting, 1);
  frames(20);
  save("menus-mode-select.png");
  press(keyA);
  ASSERT_GE(waitFor(GameScene::instance()), 0);
  EXPECT_EQ(difficulty, 2);
  EXPECT_EQ(stageIndex, 0);
  frames(1);
  save("menus-game.png");
  // The first stage: its lists, the chosen ship flying in, then in play.
  GameScene* game = GameScene::instance();
  ASSERT_NE(game->ship(), nullptr);
  EXPECT_EQ(game->layers.count(), 14u);
  EXPECT_EQ(game->ship()->shipType, 1);
  frames(80);
  EXPECT_EQ(currentScene, game);
  EXPECT_EQ(game->ship()->state, 0) << "the ship flew in";
  // TYPE-B's own weapon: flashing shots, and none of TYPE-A's plain ones
  // (the Scouts' plain shots are drawn in blit mode 4).
  int flashing = 0, plain = 0;
  if (Sprite* shots = game->layers.get(11); shots && shots->firstChild) {
    Sprite* c = shots->firstChild;
    do {
      flashing += dynamic_cast<FlashShot*>(c) != nullptr;
      plain += dynamic_cast<PlayerShot*>(c) != nullptr && c->blitMode != 4;
      c = c->next;
    } while (c != shots->firstChild);
  }
  EXPECT_GT(flashing, 0);
  EXPECT_EQ(plain, 0);
  save("menus-game-flown-in.png");

  // The pause screen over the game, as the game scene opens it, and key B back.
  enterScene(PauseScene::instance());
  frames(25);
  save("menus-pause.png");
  press(keyB);
  EXPECT_EQ(currentScene, GameScene::instance());

  // The changed settings reach config.dat at shutdown.
  app.shutdown();
  std::ifstream in(appFilePath("config.dat"), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 15u);
  EXPECT_EQ(bytes[5], 3);   // effects volume
  EXPECT_EQ(bytes[6], 2);   // difficulty
  EXPECT_EQ(bytes[14], 1);  // ship type

  for (Scene* s : std::initializer_list<Scene*>{GameScene::instance(), TitleScene::instance()}) s->reset();
  GameScene::instance()->subject = nullptr;  // the ship went with the stage's tree
  GameScene::instance()->tint = nullptr;     // and so did the tint
  currentScene = nullptr;
  testing_support::releaseLoadedContent();
}

}  // namespace
