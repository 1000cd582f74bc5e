// What the game writes while it runs, from its own start-up on the headless
// machine: a score is on disk once its name is entered, whatever stops the
// program after that, and a data folder removed during play comes back as
// private as the start-up makes it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/transition_scene.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/records.h"
#include "platform/headless/headless.h"
#include "screens/high_score_scene.h"
#include "screens/name_entry_scene.h"
#include "tests/support/flight.h"
#include "tests/support/harness.h"
#include "tests/support/killed_child.h"
#include "tests/support/teardown.h"

namespace fs = std::filesystem;
namespace hl = platform::headless;
using testing_support::GameFlight;

namespace {

// The game's globals as a program starts, and as a test leaves them.
void freshGlobals() {
  resetEngineSettings();
  shipTypeSetting = 1;
  topTenEasy = topTenNormal = topTenHard = HighScoreTable{};
  recording = replaying = 0;
  stageIndex = 0;
  scoreCounter = 0;
}

// config.dat as the next start-up of the game reads it.
HighScoreTable normalTableOnDisk() {
  freshGlobals();
  std::unique_ptr<SaveFile> file(makeConfigFile());
  file->load();
  const HighScoreTable table = topTenNormal;
  freshGlobals();
  return table;
}

// What the child process says, and the row the name entry holds then.
struct Said {
  char what;
  uint16_t score;
  uint8_t rank;
};

// A game of NORMAL lost in its first stage and a name typed, in a child
// process: it tells the test when the name is typed and when the entry is
// finished, and waits after each until the test lets it go on or kills it.
TEST(KilledAfterANameEntry, TheScoreIsInConfigDat) {
  constexpr uint16_t score = 1234;
  testing_support::freshMachine("killed-after-name-entry");
  freshGlobals();
  testing_support::KilledChild child([&](testing_support::KilledChild& self) {
    auto tell = [&](char what) {
      const Said said{what, topTenNormal.rows[newRank].score, newRank};
      if (!self.report(&said, sizeof said)) ::_exit(6);
    };
    GameApp app;
    GameFlight flight(app);
    if (!flight.startUp() || !flight.newGame(1, 0)) ::_exit(3);
    flight.frames(120);
    scoreCounter = score;
    PlayerShip* ship = GameScene::instance()->ship();
    if (!ship) ::_exit(4);
    ship->lives = 0;
    ship->onEvent(nullptr, SpriteEvent::OutOfHitPoints);
    if (flight.waitFor(NameEntryScene::instance(), 400) < 0) ::_exit(5);
    flight.frames(30);
    for (char c : {'a', 'c', 'e'}) {
      hl::typeLetter(c);
      flight.frames(1);
    }
    tell('t');  // typed, not yet finished
    flight.press(keyA);
    if (currentScene != TransitionScene::instance() || TransitionScene::target() != HighScoreScene::instance())
      ::_exit(7);
    tell('f');  // finished: the entry has stored the score
    ::_exit(8);  // never let go on
  });
  ASSERT_TRUE(child.forked());
  Said said{};
  ASSERT_TRUE(child.hear(&said, sizeof said)) << "the child stopped before the name was typed";
  ASSERT_EQ(said.what, 't');
  ASSERT_EQ(said.rank, 0);
  EXPECT_GE(said.score, score) << "the score the game was lost with";
  EXPECT_EQ(normalTableOnDisk().rows[0].score, 0) << "nothing is saved while the name is typed";
  ASSERT_TRUE(child.letGoOn());
  ASSERT_TRUE(child.hear(&said, sizeof said)) << "the child stopped before the entry finished";
  ASSERT_EQ(said.what, 'f');
  EXPECT_TRUE(child.kill());

  const HighScoreTable table = normalTableOnDisk();
  EXPECT_EQ(table.rows[0].score, said.score);
  EXPECT_EQ(table.rows[0].stage, 0);
  EXPECT_EQ(std::string(table.rows[0].name, 4), std::string("ACE\0", 4));
  EXPECT_EQ(table.rows[1].score, 0);
}

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A disk full (every write refused) while the name is typed: the entry's
// save fails, said once, on the frame the entry finishes, not on every frame
// of the entry or of the way on to the TOP-10 screen.
int diskFull(const char* call) { return std::strcmp(call, "pwrite") == 0 ? ENOSPC : 0; }

TEST(NameEntryThatCannotSave, SaysSoOnce) {
  testing_support::freshMachine("name-entry-cannot-save");
  freshGlobals();
  GameApp app;
  GameFlight flight(app);
  ASSERT_TRUE(flight.startUp());
  ASSERT_TRUE(flight.newGame(1, 0));
  flight.frames(120);
  scoreCounter = 1234;
  PlayerShip* ship = GameScene::instance()->ship();
  ASSERT_NE(ship, nullptr);
  ship->lives = 0;
  ship->onEvent(nullptr, SpriteEvent::OutOfHitPoints);
  const std::string failed = "config.dat could not be saved (" + std::string(std::strerror(ENOSPC)) + ")";
  const bool entered = flight.waitFor(NameEntryScene::instance(), 400) >= 0;
  ASSERT_TRUE(entered);
  fileCallFault = diskFull;  // the lost stage is stored by now
  ::testing::internal::CaptureStderr();
  hl::typeLetter('a');
  flight.frames(30);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(occurrences(err, failed), 0) << err;
  ::testing::internal::CaptureStderr();
  flight.press(keyA);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(occurrences(err, failed), 1) << err;
  EXPECT_EQ(TransitionScene::target(), HighScoreScene::instance());
  ::testing::internal::CaptureStderr();
  const bool shown = flight.waitFor(HighScoreScene::instance(), 200) >= 0;
  flight.frames(60);
  err = ::testing::internal::GetCapturedStderr();
  fileCallFault = nullptr;
  EXPECT_TRUE(shown);
  EXPECT_EQ(occurrences(err, failed), 0) << err;
  flight.shutDown();
  freshGlobals();
}

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The data folder and its parent removed while the title is on show: the save
// at exit makes both again, private; the folder above them keeps its mode.
TEST(DataFolderRemovedDuringPlay, ComesBackPrivateWithTheParentItNeeded) {
  const fs::path machine = testing_support::freshMachine("data-folder-removed");
  const fs::path parent = machine / "share", folder = parent / "skylance";
  fs::create_directories(folder);
  hl::setDataDirectory(folder);
  freshGlobals();
  // What the folders would be made with by default.
  const mode_t savedMask = ::umask(022);
  ::chmod(machine.c_str(), 0755);
  {
    GameApp app;
    GameFlight flight(app);
    ASSERT_TRUE(flight.startUp());
    fs::remove_all(parent);
    hl::close();
    testing_support::pumpEvents(app);
    EXPECT_FALSE(hl::timerRunning()) << "the window's close ends the program";
    flight.shutDown();
  }
  ::umask(savedMask);
  EXPECT_TRUE(fs::is_regular_file(folder / "config.dat"));
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(parent), 0700u);
  EXPECT_EQ(modeOf(machine), 0755u);
  freshGlobals();
}

}  // namespace
