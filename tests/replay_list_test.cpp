// The replay list on the headless backend: listing and sorting the files of a
// temporary data folder, scrolling, stage buttons, deleting, leaving for the
// title and for a stage, and the replay pause.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/game_app.h"
#include "engine/draw.h"
#include "engine/font.h"
#include "engine/registry.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/sprites/scroll_bar.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/content/catalogue.h"
#include "game/enemies/explosions.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/replay/replay_files.h"
#include "game/structures/pylon.h"
#include "screens/replay_list_scene.h"
#include "game/player.h"
#include "screens/menu_common.h"
#include "screens/replay_pause_scene.h"
#include "screens/title_scene.h"
#include "tests/support/flight.h"
#include "tests/support/game_start.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;
namespace hl = platform::headless;

namespace {

// Marks the game's ship, so a load that did not happen can be seen not to have.
constexpr int16_t untouchedX = 777;

// Effects started since the last call, in order.
std::vector<int> takeSounds() {
  std::vector<int> out;
  for (Voice& v : voices) {
    if (!v.active.load() || v.repeats.load() == musicRepeats) continue;
    out.push_back(v.slot.load());
    v.active.store(0);
  }
  return out;
}

// What the name holds, as lstat sees it.
std::string kindOf(const fs::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return "nothing";
  if (S_ISFIFO(st.st_mode)) return "pipe";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(p).string();
  return "file of " + std::to_string(st.st_size);
}

class ReplayListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::freshMachine(std::string("replay_list_") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "replay");
    testing_support::startedGame();
    screen.create(240, 320);
    saved = renderTarget;
    renderTarget = &screen;
    replaySelection = {};
  }
  void TearDown() override {
    // Run out whatever transition was started, then leave the list.
    for (int i = 0; i < 400 && transitionRunning; ++i) currentScene->tick();
    if (currentScene) currentScene->leave();
    currentScene = nullptr;
    GameScene::instance()->dropSubject();  // the ship left for a next stage
    replaying = recording = 0;
    replaySelection = {};  // leaving kept the choice for a next visit
    renderTarget = saved;
    screen.freePixels();
  }

  void touch(const std::string& name) { std::ofstream(dir / "replay" / name) << "x"; }

  ReplayScene* open() {
    ReplayScene* list = ReplayScene::instance();
    setScene(list);
    frame();
    return list;
  }
  void frame() { currentScene->tick(); }
  // Taps and presses are reported when released.
  void tap(int x, int y) {
    hl::stylusDown(int16_t(x), int16_t(y));
    frame();
    hl::stylusUp();
    frame();
  }
  void press(uint16_t vk) {
    hl::setKeyHeld(vk, true);
    frame();
    hl::setKeyHeld(vk, false);
    frame();
  }
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (uint16_t i = 0; i < replayCount; ++i) out.push_back(replayNames.get(i));
    return out;
  }

  fs::path dir;
  Surface screen;
  Surface* saved = nullptr;
};

TEST_F(ReplayListTest, ListsNewestFirstAndSortsByEitherColumn) {
  touch("0704291000001.rep");
  touch("0705010930126.rep");
  touch("0704302359593.rep");
  // Not of the game's pattern: never listed.
  touch("0705010930127.rep");
  touch("07050109301a2.rep");
  touch("notes.rep");
  touch("0705010930122.rep.bak");
  fs::create_directories(dir / "replay" / "0705020930122.rep");
  ReplayScene* list = open();
  const std::vector<std::string> newest = {"0705010930126.rep", "0704302359593.rep", "0704291000001.rep"};
  EXPECT_EQ(listed(), newest);
  EXPECT_EQ(replaying, 1);
  EXPECT_EQ(list->scrollBar->totalRows, 3);
  EXPECT_TRUE(hl::savePng(testing_support::outputDir() / "replay_list.png", screen.pixels, 240, 320));

  tap(190, 45);  // the stage column: most stages first
  EXPECT_EQ(list->sortMode, 3);
  EXPECT_EQ(listed(), (std::vector<std::string>{"0705010930126.rep", "0704302359593.rep", "0704291000001.rep"}));
  tap(190, 45);
  EXPECT_EQ(list->sortMode, 2);
  EXPECT_EQ(listed(), (std::vector<std::string>{"0704291000001.rep", "0704302359593.rep", "0705010930126.rep"}));
  tap(100, 45);  // the time column: from mode 2 to newest first
  EXPECT_EQ(list->sortMode, 1);
  EXPECT_EQ(listed(), newest);
  tap(100, 45);
  EXPECT_EQ(listed(), (std::vector<std::string>{"0704291000001.rep", "0704302359593.rep", "0705010930126.rep"}));
}

TEST_F(ReplayListTest, SelectionScrollsAndStagesWrap) {
  for (int i = 0; i < 12; ++i) touch("0705010930" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "3.rep");
  ReplayScene* list = open();
  ASSERT_EQ(replayCount, 12);
  for (int i = 0; i < 9; ++i) press(platform::keys::Down);
  EXPECT_EQ(replaySelection.file, 9);
  EXPECT_EQ(list->scrollBar->firstRow, 0);
  press(platform::keys::Down);
  EXPECT_EQ(replaySelection.file, 10);
  EXPECT_EQ(list->scrollBar->firstRow, 1) << "down from the 10th visible row scrolls by one";
  press(platform::keys::Down);
  press(platform::keys::Down);
  EXPECT_EQ(replaySelection.file, 11);
  EXPECT_EQ(list->scrollBar->firstRow, 2);

  // Three stages: buttons 1-3, Right wraps from the last to the first, Left back.
  EXPECT_EQ(replaySelection.stageCount, 3);
  tap(85 + 40 + 5, 260);
  EXPECT_EQ(replaySelection.stage, 2);
  press(platform::keys::Right);
  EXPECT_EQ(replaySelection.stage, 0);
  press(platform::keys::Left);
  EXPECT_EQ(replaySelection.stage, 2);
  tap(85 + 60 + 5, 260);  // no fourth button
  EXPECT_EQ(replaySelection.stage, 2);

  // Another file chosen with Up or a row tap starts at its first stage.
  press(platform::keys::Up);
  EXPECT_EQ(replaySelection.file, 10);
  EXPECT_EQ(replaySelection.stage, 0);
  press(platform::keys::Right);
  tap(100, 56 + 20 * 2 + 5);
  EXPECT_EQ(replaySelection.file, 4);
  EXPECT_EQ(replaySelection.stage, 0);

  // The selection never leaves the visible rows, whichever way the list moves.
  list->scrollBar->firstRow = 0;
  replaySelection.file = 11;
  frame();
  EXPECT_EQ(replaySelection.file, 9);
}

TEST_F(ReplayListTest, DeleteRemovesTheFileAndKeepsTheSelectionInTheList) {
  touch("0704291000001.rep");
  touch("0705010930126.rep");
  touch("0704302359593.rep");
  std::ofstream(dir / "keep.rep") << "not ours";
  // A selection kept from a visit with more files points past the new list.
  replaySelection.file = 40;
  open();
  EXPECT_EQ(replaySelection.file, 2);
  press(keyC);  // the last file of the list
  EXPECT_FALSE(fs::exists(dir / "replay" / "0704291000001.rep"));
  EXPECT_EQ(listed(), (std::vector<std::string>{"0705010930126.rep", "0704302359593.rep"}));
  EXPECT_EQ(replaySelection.file, 1) << "the file before it";
  tap(120, 300);  // DEL by tap
  EXPECT_FALSE(fs::exists(dir / "replay" / "0704302359593.rep"));
  EXPECT_EQ(replaySelection.file, 0);
  // A file that can't be deleted still leaves the list.
  fs::remove(dir / "replay" / "0705010930126.rep");
  press(keyD);
  EXPECT_EQ(replayCount, 0);
  EXPECT_EQ(ReplayScene::instance()->scrollBar->totalRows, 0);
  EXPECT_EQ(replaySelection.stageCount, 0);
  // An empty list: DEL, PLAY, Up and Down do nothing.
  press(keyC);
  tap(200, 300);
  press(platform::keys::Up);
  press(platform::keys::Down);
  EXPECT_EQ(currentScene, ReplayScene::instance());
  EXPECT_EQ(replaySelection.file, 0);
  EXPECT_TRUE(fs::exists(dir / "keep.rep"));
  EXPECT_TRUE(hl::savePng(testing_support::outputDir() / "replay_list_empty.png", screen.pixels, 240, 320));
}

TEST_F(ReplayListTest, BackGoesToTheTitle) {
  touch("0704291000001.rep");
  open();
  tap(60, 300);
  EXPECT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(transitionTarget, TitleScene::instance());
}

TEST_F(ReplayListTest, PlayStartsTheChosenStageOnlyWhenItLoads) {
  GameScene* game = GameScene::instance();
  game->dropSubject();
  game->subject = new PlayerShip(120, 280, 0, shipImageSet);
  game->subject->x = untouchedX;
  // A real two-stage recording beside a damaged file that looks like one.
  recording = 1;
  replaying = 0;
  gameStartTime = {2007, 5, 1, 9, 30, 12};
  for (uint8_t s = 0; s < 2; ++s) {
    stageIndex = s;
    recordReplay(game, game->inputScript, true);
    for (std::size_t i = 0; i < inputScriptWords; ++i) game->inputScript[i] = int16_t(i % 7 + s);
    recordReplay(game, game->inputScript, false);
  }
  recording = 0;
  std::ofstream(dir / "replay" / "0706010000002.rep") << std::string(300, 'z');
  open();
  ASSERT_EQ(listed(), (std::vector<std::string>{"0706010000002.rep", "0705010930122.rep"}));

  tap(200, 300);  // the damaged file: nothing loads, the list stays
  EXPECT_EQ(currentScene, ReplayScene::instance());
  EXPECT_EQ(game->subject->x, untouchedX) << "the ship was not replaced";

  press(platform::keys::Down);
  press(platform::keys::Right);
  ASSERT_EQ(replaySelection.stage, 1);
  std::fill(std::begin(game->inputScript), std::end(game->inputScript), int16_t(2));
  stageIndex = 0;
  // What stages flown before in this process left: the replay starts without it.
  explosionFrameCounter = 2;
  pylonFrameCounter = 3;
  fillNoiseSeed = 99;
  tap(200, 300);
  EXPECT_EQ(explosionFrameCounter, 0);
  EXPECT_EQ(pylonFrameCounter, 0);
  EXPECT_EQ(fillNoiseSeed, 0);
  ASSERT_NE(game->ship(), nullptr);
  EXPECT_NE(game->subject->x, untouchedX) << "a new ship for the replay";
  EXPECT_EQ(stageIndex, 1);
  EXPECT_EQ(game->inputScript[500], 500 % 7 + 1);  // past the fly-in the stage start writes
  EXPECT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(transitionTarget, game);
  EXPECT_EQ(transitionType, stageEntryTransitions[1]);
}

// A listed file that is broken or has become something else by the time PLAY
// is pressed: the refusal sound at once, the list stays, nothing is removed.
TEST_F(ReplayListTest, PlayOnAStageThatCannotBePlayedIsRefusedAloud) {
  GameScene* game = GameScene::instance();
  game->dropSubject();
  game->subject = new PlayerShip(120, 280, 0, shipImageSet);
  game->subject->x = untouchedX;
  recording = 1;
  replaying = 0;
  gameStartTime = {2007, 5, 1, 9, 30, 12};
  stageIndex = 0;
  recordReplay(game, game->inputScript, true);
  recordReplay(game, game->inputScript, false);
  recording = 0;
  const fs::path file = dir / "replay" / "0705010930121.rep";
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  const fs::path good = dir / "good.rep";
  fs::copy_file(file, good);

  struct Case {
    const char* name;
    const char* said;  // on stderr; empty: only the sound
  };
  for (const Case& c : {Case{"short", "is damaged (the file is shorter than its 169-byte header)"},
                        Case{"slot-past-end", "is damaged (its archive runs past the file's end)"}, Case{"pipe", "is a pipe"},
                        Case{"folder", "is a folder"}, Case{"dangling-link", "is a link"}, Case{"link", "is a link"},
                        Case{"gone", "is missing"}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file);
    fs::copy_file(good, file);
    open();
    ASSERT_EQ(replayCount, 1);
    const std::string name = c.name;
    fs::remove(file);
    if (name == "short") {
      std::ofstream(file) << std::string(100, 'z');
    } else if (name == "slot-past-end") {
      std::string b = testing_support::readFile(good);
      b.resize(b.size() - 1);
      testing_support::writeFile(file, b);
    } else if (name == "pipe") {
      ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    } else if (name == "folder") {
      fs::create_directory(file);
    } else if (name == "dangling-link") {
      fs::create_symlink(dir / "nowhere", file);
    } else if (name == "link") {
      fs::create_symlink(good, file);  // a good file, but elsewhere
    }
    const std::string before = kindOf(file);
    // Should PLAY wait on the pipe for a writer, the watcher lets it go by
    // opening the other end. A writer's open that does not wait succeeds only
    // while someone holds the pipe open to read: at the watcher's look, that is
    // PLAY stuck in its open. The pause before it only bounds a hang; a slow
    // tap leaves no reader to find.
    std::mutex watchLock;
    std::condition_variable watchWake;
    bool done = false;
    std::atomic<bool> steppedIn{false};
    std::thread watch([&] {
      std::unique_lock<std::mutex> hold(watchLock);
      while (!watchWake.wait_for(hold, std::chrono::seconds(10), [&] { return done; })) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) continue;
        int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          steppedIn = true;
          ::close(fd);
        }
      }
    });
    takeSounds();
    ::testing::internal::CaptureStderr();
    tap(200, 300);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(steppedIn) << "PLAY waited on the file";
    EXPECT_EQ(takeSounds(), std::vector<int>{menu::refuseSound});
    EXPECT_EQ(currentScene, ReplayScene::instance());
    EXPECT_FALSE(transitionRunning);
    EXPECT_EQ(game->subject->x, untouchedX) << "the ship was not replaced";
    if (*c.said) {
      EXPECT_NE(err.find("0705010930121.rep " + std::string(c.said)), std::string::npos) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    } else {
      EXPECT_EQ(err, "");
    }
    // Held, PLAY is refused once, not every frame, and said once.
    ::testing::internal::CaptureStderr();
    hl::setKeyHeld(keyA, true);
    for (int i = 0; i < 10; ++i) frame();
    hl::setKeyHeld(keyA, false);
    frame();
    const std::string heldErr = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(takeSounds(), std::vector<int>{menu::refuseSound});
    EXPECT_EQ(std::count(heldErr.begin(), heldErr.end(), '\n'), 1) << heldErr;
    {
      std::lock_guard<std::mutex> g(watchLock);
      done = true;
    }
    watchWake.notify_all();
    watch.join();
    EXPECT_FALSE(steppedIn) << "PLAY held waited on the file";
    EXPECT_EQ(kindOf(file), before) << "left as it was";
    currentScene->leave();
    currentScene = nullptr;
  }
  // Mended, the same file plays.
  fs::remove_all(file);
  fs::copy_file(good, file);
  open();
  takeSounds();
  tap(200, 300);
  EXPECT_EQ(takeSounds(), std::vector<int>{menu::confirmSound});
  EXPECT_EQ(currentScene, TransitionScene::instance());
}

TEST_F(ReplayListTest, ReplayPauseHoldsTheGameUntilATap) {
  GameScene* game = GameScene::instance()->newPlayer();
  setScene(game);
  frame();
  const uint16_t before = game->time;
  enterScene(ReplayPauseScene::instance());
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(game->time, before) << "nothing of the game runs while paused";
  EXPECT_EQ(currentScene, ReplayPauseScene::instance());
  tap(100, 100);
  EXPECT_EQ(currentScene, game);
  frame();
  EXPECT_EQ(game->time, before + 1) << "the game goes on from the frame it stopped at";
}

// Twelve one-stage replays made by the game's recorder, the k-th newest marked
// by word 500 of its input being k + 1.
std::vector<std::string> recordTwelve() {
  GameScene* game = GameScene::instance();
  game->dropSubject();
  game->subject = new PlayerShip(120, 280, 0, shipImageSet);
  recording = 1;
  replaying = 0;
  stageIndex = 0;
  std::vector<std::string> newestFirst(12);
  for (int k = 11; k >= 0; --k) {
    gameStartTime = {2007, 5, 1, 9, 30, 11 - k};
    recordReplay(game, game->inputScript, true);
    std::fill(std::begin(game->inputScript), std::end(game->inputScript), int16_t(0));
    game->inputScript[500] = int16_t(k + 1);
    recordReplay(game, game->inputScript, false);
    newestFirst[k] = replayRecorder.game.file.filename().string();
  }
  recording = 0;
  game->dropSubject();
  return newestFirst;
}

// The replay list from the game's own start-up: a file chosen, watched and
// given up (or left for the title and come back to, a newer file made
// meanwhile), is the one highlighted and in view, and PLAY and then DEL act on it.
TEST(ReplayListPlayed, TheFileWatchedIsTheOneSelectedOnReturn) {
  struct Case {
    const char* name;
    int file;            // newest first
    bool throughTitle;   // back by the title menu instead of a watched stage
  };
  const Case cases[] = {{"1st", 0, false}, {"11th", 10, false}, {"last", 11, false}, {"11th-by-the-title", 10, true}};
  const platform::LocalTime savedStart = gameStartTime;
  const uint8_t savedDifficulty = difficulty, savedStage = stageIndex;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = testing_support::freshMachine(std::string("replay-list-kept-") + c.name);
    GameApp app;
    testing_support::GameFlight flight(app);
    ASSERT_TRUE(flight.startUp());
    const std::vector<std::string> files = recordTwelve();
    ReplayScene* list = ReplayScene::instance();
    GameScene* game = GameScene::instance();
    const std::string chosen = files[c.file];
    const int marker = c.file + 1;

    auto toList = [&] {
      while (titleIntroCounter < titleIntroFrames) flight.frames(1);
      flight.frames(1);
      for (int n = 0; n < 5 && titleSelectedItem != 1; ++n) flight.press(platform::keys::Down);
      flight.press(keyA);
      return flight.waitFor(list, 200) >= 0;
    };
    // The list as the player sees it: the highlighted file, in view.
    auto highlighted = [&]() -> std::string {
      const int first = list->scrollBar->firstRow;
      const int sel = replaySelection.file;
      if (sel < first || sel >= first + 10 || sel >= replayCount) return "(out of view)";
      return replayNames.get(sel);
    };
    auto playAndGiveUp = [&] {
      flight.press(keyA);
      if (flight.waitFor(game, 200) < 0) return -1;
      const int seen = game->inputScript[500];
      flight.frames(30);
      if (currentScene == game && game->subject) game->inputScript[game->subject->pc] = PlayerWord::EndGame;
      return flight.waitFor(list, 400) >= 0 ? seen : -2;
    };

    ASSERT_TRUE(toList());
    ASSERT_EQ(replayCount, 12);
    for (int n = 0; n < c.file; ++n) flight.press(platform::keys::Down);
    ASSERT_EQ(highlighted(), chosen);
    const std::string picture = std::string("replay-list-kept-") + c.name;
    EXPECT_TRUE(hl::savePng(testing_support::outputDir() / (picture + "-chosen.png"), renderTarget->pixels, 240, 320));
    if (c.throughTitle) {
      flight.press(keyB);
      ASSERT_GE(flight.waitFor(TitleScene::instance(), 200), 0);
      std::ofstream(dir / "replay" / "0901010000001.rep") << "a newer game";
      ASSERT_TRUE(toList());
      ASSERT_EQ(replayCount, 13);
    } else {
      ASSERT_EQ(playAndGiveUp(), marker) << "PLAY played the file chosen";
    }
    flight.frames(1);
    EXPECT_EQ(highlighted(), chosen) << "on return";
    EXPECT_TRUE(hl::savePng(testing_support::outputDir() / (picture + "-back.png"), renderTarget->pixels, 240, 320));
    EXPECT_EQ(playAndGiveUp(), marker) << "PLAY on return";
    EXPECT_EQ(highlighted(), chosen);
    flight.press(keyC);
    EXPECT_FALSE(fs::exists(dir / "replay" / chosen)) << "DEL on return";
    for (const std::string& f : files) {
      if (f != chosen) {
        EXPECT_TRUE(fs::exists(dir / "replay" / f)) << f;
      }
    }

    list->leave();
    currentScene = nullptr;
    flight.shutDown();
    replaying = 0;
    replaySelection = {};
  }
  gameStartTime = savedStart;
  difficulty = savedDifficulty;
  stageIndex = savedStage;
}


// Twelve three-stage replays made by the game's recorder, newest first. Each
// stage is a flight with no input that gives up at word `giveUpAt` (as MENU
// on the pause screen leaves it); word `markerAt`, never reached, is
// 10 k + stage + 1 for the k-th newest file.
constexpr std::size_t giveUpAt = 400, markerAt = 100000;
std::vector<std::string> recordTwelveOfThreeStages() {
  GameScene* game = GameScene::instance();
  game->dropSubject();
  game->subject = new PlayerShip(120, 280, 0, shipImageSet);
  recording = 1;
  replaying = 0;
  std::vector<std::string> newestFirst(12);
  for (int k = 11; k >= 0; --k) {
    gameStartTime = {2007, 5, 1, 9, 30, 11 - k};
    for (uint8_t stage = 0; stage < 3; ++stage) {
      stageIndex = stage;
      recordReplay(game, game->inputScript, true);
      std::fill(std::begin(game->inputScript), std::end(game->inputScript), int16_t(MotionOp::Yield));
      game->inputScript[giveUpAt] = PlayerWord::EndGame;
      game->inputScript[markerAt] = int16_t(10 * k + stage + 1);
      recordReplay(game, game->inputScript, false);
    }
    newestFirst[k] = replayRecorder.game.file.filename().string();
  }
  recording = 0;
  stageIndex = 0;
  game->dropSubject();
  return newestFirst;
}

// From the game's own start-up: the third stage of the 11th file chosen, the
// list scrolled two rows (one more than the file needs), watched and left by
// BACK, by the menu corner, or at the stage's own end: the list comes back
// with the same file highlighted, the same stage chosen and the same scroll,
// and PLAY plays that stage again.
TEST(ReplayListPlayed, TheStageChosenAndTheScrollAreKeptOnReturn) {
  enum class Back { Key, MenuCorner, StageEnd };
  struct Case {
    const char* name;
    Back back;
  };
  const platform::LocalTime savedStart = gameStartTime;
  const uint8_t savedDifficulty = difficulty, savedStage = stageIndex;
  for (const Case& c : {Case{"back-key", Back::Key}, Case{"menu-corner", Back::MenuCorner},
                        Case{"stage-end", Back::StageEnd}}) {
    SCOPED_TRACE(c.name);
    testing_support::freshMachine(std::string("replay-list-stage-kept-") + c.name);
    GameApp app;
    testing_support::GameFlight flight(app);
    ASSERT_TRUE(flight.startUp());
    const std::vector<std::string> files = recordTwelveOfThreeStages();
    ReplayScene* list = ReplayScene::instance();
    GameScene* game = GameScene::instance();
    constexpr int file = 10, stage = 2, firstRow = 2;
    const int marker = 10 * file + stage + 1;

    while (titleIntroCounter < titleIntroFrames) flight.frames(1);
    flight.frames(1);
    for (int n = 0; n < 5 && titleSelectedItem != 1; ++n) flight.press(platform::keys::Down);
    flight.press(keyA);
    ASSERT_GE(flight.waitFor(list, 200), 0);
    ASSERT_EQ(replayCount, 12);
    for (int n = 0; n < 11; ++n) flight.press(platform::keys::Down);
    flight.press(platform::keys::Up);
    flight.press(platform::keys::Right);
    flight.press(platform::keys::Right);
    struct Shown {
      std::string file;
      int stage, firstRow;
      bool operator==(const Shown&) const = default;
    };
    auto shown = [&] {
      const uint16_t sel = replaySelection.file;
      return Shown{sel < replayCount ? replayNames.get(sel) : "(none)", replaySelection.stage,
                   list->scrollBar->firstRow};
    };
    const Shown chosen{files[file], stage, firstRow};
    ASSERT_EQ(shown(), chosen);
    ASSERT_EQ(replaySelection.stageCount, 3);

    auto play = [&] {
      flight.press(keyA);
      return flight.waitFor(game, 200) >= 0 ? game->inputScript[markerAt] : -1;
    };
    ASSERT_EQ(play(), marker) << "PLAY played the stage chosen";
    ASSERT_EQ(stageIndex, stage);
    switch (c.back) {
      case Back::Key:
        flight.frames(30);
        flight.press(keyB);
        break;
      case Back::MenuCorner:
        flight.frames(30);
        hl::stylusDown(230, 5);
        flight.frames(1);
        hl::stylusUp();
        break;
      case Back::StageEnd:
        break;
    }
    int played = 0;
    for (; played < 600 && currentScene == game; ++played) flight.frames(1);
    if (c.back == Back::StageEnd) {
      EXPECT_GT(played, 100) << "the stage flew to its give-up word";
    }
    ASSERT_GE(flight.waitFor(list, 400), 0);
    flight.frames(1);
    EXPECT_EQ(shown(), chosen) << "on return: " << shown().file << " stage " << shown().stage << " first row "
                               << shown().firstRow;
    EXPECT_EQ(replaySelection.stageCount, 3);
    EXPECT_EQ(play(), marker) << "PLAY on return";

    for (int n = 0; n < 400 && currentScene != list; ++n) flight.frames(1);
    list->leave();
    currentScene = nullptr;
    flight.shutDown();
    replaying = 0;
    replaySelection = {};
  }
  gameStartTime = savedStart;
  difficulty = savedDifficulty;
  stageIndex = savedStage;
}

}  // namespace
