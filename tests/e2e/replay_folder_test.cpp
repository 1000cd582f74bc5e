// The replay folder from the game's own start-up: made private when missing,
// and one that cannot hold replays said once in a run of recorded games.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "game/content/loader.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/records.h"
#include "game/replay/replay_files.h"
#include "tests/support/harness.h"
#include "tests/support/teardown.h"

namespace fs = std::filesystem;

namespace {

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

// The game started on `dir`, two recorded games of one stage each played
// through the game scene, and the game shut down; what stderr got.
std::string runTwoRecordedGames() {
  ::testing::internal::CaptureStderr();
  {
    GameApp app;
    EXPECT_TRUE(app.startup());
    testing_support::runFrames(app, 150);
    joinLoader();
    testing_support::runFrames(app, 450);  // past the loading screen, on to the menu
    EXPECT_EQ(currentScene, firstMenuScene());
    GameScene* game = GameScene::instance();
    Scene* menu = currentScene;
    for (int n = 0; n < 2; ++n) {
      recording = 1;
      replaying = 0;
      stageIndex = 0;
      game->newPlayer();
      currentScene = game;
      game->enter();
      game->leave();
    }
    recording = 0;
    game->dropSubject();
    currentScene = menu;
    app.shutdown();
    joinLoader();
  }
  return ::testing::internal::GetCapturedStderr();
}

void handBack() {
  firstMenuScene()->reset();
  currentScene = nullptr;
  stageIndex = 0;
  testing_support::releaseLoadedContent();
  resetEngineSettings();
  shipTypeSetting = 1;
  topTenEasy = topTenNormal = topTenHard = HighScoreTable{};
}

}  // namespace

TEST(ReplayFolder, AMissingOneIsMadePrivateAndHoldsTheGames) {
  const fs::path dir = testing_support::freshMachine("replay-folder-missing");
  fs::remove_all(dir / "replay");
  // Whatever the user's umask lets through, the folder is the player's alone.
  const mode_t mask = ::umask(0);
  const std::string err = runTwoRecordedGames();
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "replay").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(occurrences(err, "replay"), 0) << err;
  EXPECT_EQ(namesIn(dir / "replay").size(), 2u) << "both games are recorded";
  handBack();
}

// A replay/ that is a file, a link to nothing or to a file, or a folder this
// user cannot write to: one line at start-up names it and why, and neither
// recorded game says it again. The data folder itself is fine, and not named.
TEST(ReplayFolder, OneThatCannotHoldReplaysIsSaidOnceARunNamingIt) {
  struct Case {
    const char* name;
    std::string why;
  };
  std::vector<Case> cases = {{"file", "it is a file"},
                             {"dangling-link", "it is a link to nothing"},
                             {"link-to-a-file", "it is a link to something that is not a folder"}};
  // Permission bits do not stop root.
  if (::geteuid() != 0) cases.push_back({"read-only", std::strerror(EACCES)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = testing_support::freshMachine(std::string("replay-folder-") + c.name);
    const fs::path replay = dir / "replay";
    fs::remove_all(replay);
    const std::string name = c.name;
    if (name == "file") {
      testing_support::writeFile(replay, "not a folder");
    } else if (name == "dangling-link") {
      fs::create_symlink(dir / "nowhere", replay);
    } else if (name == "link-to-a-file") {
      testing_support::writeFile(dir / "a-file", "x");
      fs::create_symlink(dir / "a-file", replay);
    } else {
      ASSERT_EQ(::mkdir(replay.c_str(), 0555), 0);
    }
    const std::string err = runTwoRecordedGames();
    EXPECT_EQ(occurrences(err, replay.string()), 1) << err;
    EXPECT_NE(err.find(replay.string() + " cannot hold replays (" + c.why + "): replays will not be kept\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(occurrences(err, "cannot be written to"), 0) << "the data folder is fine: " << err;
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    if (name == "read-only") {
      EXPECT_EQ(namesIn(replay), std::vector<std::string>{});
      fs::permissions(replay, fs::perms::owner_all);
    }
    handBack();
  }
}
