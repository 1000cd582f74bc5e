// The game's own start-up over the data folders a player may have: an all-zero
// config.dat, a folder nothing can be written to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "game/content/loader.h"
#include "app/game_app.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "game/records.h"
#include "tests/game_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/teardown.h"

namespace fs = std::filesystem;

namespace {

using testing_support::readFile;
using testing_support::writeFile;

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The game keeps these for the whole run; a test hands them back.
void handBack() {
  firstMenuScene()->reset();
  currentScene = nullptr;
  testing_support::releaseLoadedContent();
  resetEngineSettings();
  shipTypeSetting = 1;
  topTenEasy = topTenNormal = topTenHard = HighScoreTable{};
}

TEST(DataFolder, AnAllZeroConfigNeedsAKeyToStartAGame) {
  const fs::path dir = testing_support::freshMachine("config-all-zero-game");
  writeFile(dir / "config.dat", std::string(675, '\0'));
  recording = 0;
  ::testing::internal::CaptureStderr();
  {
    GameApp app;
    ASSERT_TRUE(app.startup());
    testing_support::runFrames(app, 150);
    joinLoader();  // the hand-over frame then no longer depends on the machine's speed
    testing_support::runFrames(app, 450);  // past the loading screen, and on at the menu
    EXPECT_EQ(keyA, 0x0D);
    EXPECT_EQ(currentScene, firstMenuScene());
    EXPECT_EQ(recording, 0);
    app.shutdown();
    joinLoader();
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("config.dat.bad"), std::string::npos) << err;
  EXPECT_EQ(readFile(dir / "config.dat.bad"), std::string(675, '\0'));
  EXPECT_EQ(readFile(dir / "config.dat").size(), 675u);
  handBack();
}

TEST(DataFolder, ReadOnlyTheGameRunsAndSaysOnceThatNothingIsKept) {
  testing_support::freshMachine("config-read-only");
  // A folder nothing can be made in, whoever runs the tests (permission bits
  // do not stop root).
  platform::headless::setDataDirectory("/proc/self");
  ::testing::internal::CaptureStderr();
  {
    GameApp app;
    ASSERT_TRUE(app.startup());
    testing_support::runFrames(app, 150);
    joinLoader();
    testing_support::runFrames(app, 150);
    EXPECT_EQ(currentScene, firstMenuScene());
    EXPECT_FALSE(configFile->save());
    app.shutdown();
    joinLoader();
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(occurrences(err, "will not be kept"), 1) << err;
  EXPECT_NE(err.find("settings and replays"), std::string::npos) << err;
  handBack();
}

}  // namespace
