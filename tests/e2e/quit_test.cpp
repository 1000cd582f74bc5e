// Closing the window at every moment from a stage's first frame to the next
// stage's start, from the game's own start-up on the headless machine: the
// recorded stages stay playable from the replay list (a stage closed in play
// plays by itself to where the ship stood and ends there with the give-up
// word), and a finished game's score is in its TOP-10 table.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/transition_scene.h"
#include "engine/vibration.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/records.h"
#include "game/replay/replay_files.h"
#include "platform/headless/headless.h"
#include "screens/ending_scene.h"
#include "screens/game_over_scene.h"
#include "screens/mode_select_scene.h"
#include "screens/name_entry_scene.h"
#include "screens/pause_scene.h"
#include "screens/replay_list_scene.h"
#include "screens/stage_result_scene.h"
#include "screens/title_scene.h"
#include "tests/support/flight.h"
#include "tests/support/harness.h"
#include "tests/support/killed_child.h"
#include "tests/support/teardown.h"

namespace fs = std::filesystem;
namespace hl = platform::headless;
using testing_support::GameFlight;

namespace {

enum class Moment {
  Playing,
  Paused,
  GameOver,        // `frames` into the game over screen
  AfterGameOver,   // the transition to the name entry
  IntoResult,      // the transition from the cleared stage
  Result,
  LastResult,      // the result of a last stage
  IntoNextStage,   // the transition into stage 2, which has begun
  NextStage,
  FlyingInAgain,   // `frames` into stage 2's fly-in after its ship was lost
  IntoEnding,
  Ending,
  StaffRoll,       // stopped, waiting for a key
  AfterEnding,     // the transition to the name entry
  NameEntry,
};

struct Case {
  const char* name;
  Moment moment;
  int frames;
  int stages;         // recorded stages the file keeps
  int enteredStage;   // the TOP-10 row's stage, -1: no entry (the game goes on)
  Scene* (*screen)();  // what is on screen when the window closes
};

Scene* game() { return GameScene::instance(); }
Scene* pause() { return PauseScene::instance(); }
Scene* over() { return GameOverScene::instance(); }
Scene* transition() { return TransitionScene::instance(); }
Scene* result() { return StageResultScene::instance(); }
Scene* ending() { return EndingScene::instance(); }
Scene* nameEntry() { return NameEntryScene::instance(); }

const Case cases[] = {
    {"playing", Moment::Playing, 0, 1, -1, game},
    {"paused", Moment::Paused, 20, 1, -1, pause},
    {"game-over-0", Moment::GameOver, 0, 1, 0, over},
    {"game-over-1", Moment::GameOver, 1, 1, 0, over},
    {"game-over-100", Moment::GameOver, 100, 1, 0, over},
    {"game-over-199", Moment::GameOver, 199, 1, 0, over},
    {"after-game-over", Moment::AfterGameOver, 3, 1, 0, transition},
    {"into-result", Moment::IntoResult, 3, 1, -1, transition},
    {"result", Moment::Result, 0, 1, -1, result},
    {"last-result", Moment::LastResult, 0, 1, 6, result},
    {"into-next-stage", Moment::IntoNextStage, 2, 2, -1, transition},
    {"next-stage", Moment::NextStage, 5, 2, -1, game},
    {"flying-in-again", Moment::FlyingInAgain, 20, 2, -1, game},
    {"into-ending", Moment::IntoEnding, 2, 1, 6, transition},
    {"ending", Moment::Ending, 60, 1, 6, ending},
    {"staff-roll", Moment::StaffRoll, 0, 1, 6, ending},
    {"after-ending", Moment::AfterEnding, 3, 1, 6, transition},
    {"name-entry", Moment::NameEntry, 5, 1, 6, nameEntry},
};

constexpr uint16_t score = 1234;

// The game's globals as a program starts.
void freshGlobals() {
  topTenEasy = topTenNormal = topTenHard = HighScoreTable{};
  recording = replaying = 0;
  stageIndex = 0;
  scoreCounter = 0;
}

// Title -> NEW GAME -> mode select: NORMAL, recorded (key C) -> the first stage.
bool newRecordedGame(GameFlight& flight) {
  if (!flight.startUp()) return false;
  while (titleIntroCounter < titleIntroFrames) flight.frames(1);
  flight.frames(1);
  flight.press(keyA);
  if (flight.waitFor(ModeSelectScene::instance(), 100) < 0) return false;
  for (int n = 0; n < 3 && difficultySetting < 1; ++n) flight.press(VK::Right);
  for (int n = 0; n < 3 && difficultySetting > 1; ++n) flight.press(VK::Left);
  flight.press(keyC);
  if (difficultySetting != 1 || recording != 1) return false;
  flight.press(keyA);
  return flight.waitFor(GameScene::instance(), 200) >= 0;
}

// Flies the ship from side to side, `leg` frames each way, for at most
// `limit` frames or until `done`, then lets the key go.
template <class Done>
void flySideToSide(GameFlight& flight, int leg, int limit, Done done) {
  uint16_t held = 0;
  for (int n = 0; n < limit && !done(); ++n) {
    const uint16_t key = (n / leg) % 2 ? VK::Left : VK::Right;
    if (key != held) {
      if (held) hl::keyUp(held);
      hl::keyDown(held = key);
    }
    flight.frames(1);
  }
  if (held) hl::keyUp(held);
}

// From a recorded stage 1 of NORMAL under way, flown from side to side, to
// the moment of the case.
bool reach(GameFlight& flight, const Case& c) {
  if (!newRecordedGame(flight)) return false;
  flySideToSide(flight, 12, 110, [] { return false; });
  flight.frames(10);
  scoreCounter = score;
  PlayerShip* ship = GameScene::instance()->ship();
  if (!ship) return false;
  auto clearStage = [&] {
    pendingScene = TransitionScene::start(GameScene::instance(), StageResultScene::instance(), 38);
    flight.frames(1);
  };
  auto toResult = [&] {
    clearStage();
    return flight.waitFor(StageResultScene::instance(), 200) >= 0;
  };
  auto toEnding = [&] {
    if (!toResult()) return false;
    flight.frames(110);
    stageIndex = 5;  // the last stage's result, as far as NEXT can tell
    flight.press(keyA);
    return true;
  };
  switch (c.moment) {
    case Moment::Playing:
      break;
    case Moment::Paused:
      flight.press(keyB);
      flight.frames(c.frames);
      break;
    case Moment::GameOver:
    case Moment::AfterGameOver:
      ship->lives = 0;
      ship->onEvent(nullptr, SpriteEvent::OutOfHitPoints);
      flight.frames(1);
      if (currentScene != GameOverScene::instance()) return false;
      flight.frames(c.moment == Moment::GameOver ? c.frames : 200 + c.frames);
      break;
    case Moment::IntoResult:
      clearStage();
      flight.frames(c.frames);
      break;
    case Moment::Result:
    case Moment::LastResult:
      if (!toResult()) return false;
      flight.frames(10);
      if (c.moment == Moment::LastResult) stageIndex = 5;
      break;
    case Moment::IntoNextStage:
    case Moment::NextStage:
      if (!toResult()) return false;
      flight.frames(110);
      flight.press(keyA);
      if (c.moment == Moment::NextStage && flight.waitFor(GameScene::instance(), 200) < 0) return false;
      flight.frames(c.frames);
      break;
    case Moment::FlyingInAgain: {
      // Stage 2 begun with one ship in reserve and one point of shield, flown
      // from side to side until a hit costs a ship: the next flies in.
      if (!toResult()) return false;
      PlayerShip* next = GameScene::instance()->ship();
      if (!next) return false;
      next->lives = 1;
      next->hitPoints = 1;
      flight.frames(110);
      flight.press(keyA);
      if (flight.waitFor(GameScene::instance(), 200) < 0 || GameScene::instance()->ship() != next) return false;
      // The limit ends a stage that never hits, not a measure.
      flySideToSide(flight, 25, 20000, [&] { return next->lives != 1; });
      flight.frames(c.frames);
      if (next->lives != 0 || next->state != SpriteState::Focused) return false;  // flying in
      break;
    }
    case Moment::IntoEnding:
      if (!toEnding()) return false;
      flight.frames(c.frames);
      break;
    case Moment::Ending:
    case Moment::StaffRoll:
    case Moment::AfterEnding:
    case Moment::NameEntry:
      if (!toEnding() || flight.waitFor(EndingScene::instance(), 200) < 0) return false;
      flight.frames(c.frames);
      if (c.moment == Moment::Ending) break;
      // Held, the roll runs fast; let go before its end, where a press leaves.
      hl::keyDown(keyA);
      for (int n = 0; n < 6000 && EndingScene::instance()->firstLine < endingLastFirstLine - 3; ++n) flight.frames(1);
      hl::keyUp(keyA);
      for (int n = 0; n < 2000 && EndingScene::instance()->firstLine != endingLastFirstLine; ++n) flight.frames(1);
      flight.frames(10);
      if (EndingScene::instance()->firstLine != endingLastFirstLine) return false;
      if (c.moment == Moment::StaffRoll) break;
      flight.press(keyA);
      if (c.moment == Moment::NameEntry && flight.waitFor(NameEntryScene::instance(), 200) < 0) return false;
      flight.frames(c.frames);
      break;
  }
  return true;
}

// Where a stage in play stood when the window was closed over it (the game,
// its pause screen or the transition into it): the game's last frame, the
// ship after it, and its input as played with the give-up word where it stood.
struct QuitPoint {
  int stage = -1;  // none
  uint16_t frame = 0;
  int32_t pc = 0;
  int16_t x = 0, y = 0;
  std::vector<int16_t> input;
};

bool inTheStage() {
  GameScene* g = GameScene::instance();
  return currentScene == g || currentScene == PauseScene::instance() ||
         (currentScene == TransitionScene::instance() && transitionTarget == g);
}

QuitPoint quitPointNow() {
  QuitPoint q;
  GameScene* g = GameScene::instance();
  if (!inTheStage() || !g->subject) return q;
  q.stage = stageIndex;
  q.frame = g->time;
  q.pc = g->subject->pc;
  q.x = g->subject->x;
  q.y = g->subject->y;
  q.input.assign(std::begin(g->inputScript), std::end(g->inputScript));
  if (q.pc >= 0 && static_cast<std::size_t>(q.pc) < q.input.size()) q.input[q.pc] = PlayerWord::EndGame;
  return q;
}

// Plays the stage PLAY has just started with no input: the file gave it the
// input as played with the give-up word where the ship stood when the window
// closed; the ship stands there on the last frame played, reads the word on
// the stage's next frame, and the game goes back to the list (once the
// transition into the stage has ended, when the quit came behind it).
// Saves the replay's middle and last frames (prefix-replay-*.png).
void playToTheQuit(GameFlight& flight, const QuitPoint& quit, const std::string& prefix) {
  GameScene* g = GameScene::instance();
  ASSERT_GE(quit.pc, 0);
  ASSERT_LT(static_cast<std::size_t>(quit.pc), inputScriptWords);
  ASSERT_EQ(quit.input.size(), inputScriptWords);
  EXPECT_EQ(g->inputScript[quit.pc], PlayerWord::EndGame) << "at word " << quit.pc;
  const auto differs = std::mismatch(quit.input.begin(), quit.input.end(), std::begin(g->inputScript));
  EXPECT_EQ(differs.first, quit.input.end()) << "word " << (differs.first - quit.input.begin()) << " is "
                                             << *differs.second << ", played " << *differs.first;
  while (inTheStage() && g->time < quit.frame) {
    flight.frames(1);
    if (g->time == quit.frame / 2 && currentScene == g) flight.save(prefix + "-replay-half.png");
  }
  ASSERT_TRUE(inTheStage()) << "the replay ended before frame " << quit.frame;
  flight.save(prefix + "-replay-end.png");
  ASSERT_EQ(g->time, quit.frame);
  ASSERT_NE(g->subject, nullptr);
  EXPECT_EQ(g->subject->pc, quit.pc);
  EXPECT_EQ(g->subject->x, quit.x);
  EXPECT_EQ(g->subject->y, quit.y);
  // A transition into the stage may hold the game still for some frames.
  while (inTheStage() && g->time == quit.frame) flight.frames(1);
  ASSERT_EQ(g->time, quit.frame + 1);
  // Behind the transition into the stage the ship holds on the word until
  // the transition has ended, and reads it on the game's first frame of its own.
  while (currentScene == TransitionScene::instance() && transitionTarget == g) {
    ASSERT_NE(g->subject, nullptr);
    EXPECT_EQ(g->subject->pc, quit.pc);
    flight.frames(1);
    if (currentScene == g) flight.frames(1);
  }
  EXPECT_EQ(currentScene, TransitionScene::instance()) << "the game went on past the give-up word";
  EXPECT_EQ(transitionTarget, ReplayScene::instance());
  EXPECT_EQ(transitionSource, g);
}

// The replay list of a new start-up plays each stage of the one file.
void playEveryStage(GameFlight& flight, int stages, const QuitPoint& quit = {}, const std::string& prefix = "quit") {
  ASSERT_TRUE(flight.startUp());
  while (titleIntroCounter < titleIntroFrames) flight.frames(1);
  flight.frames(1);
  flight.press(VK::Down);
  ASSERT_EQ(titleSelectedItem, 1);
  flight.press(keyA);
  ASSERT_GE(flight.waitFor(ReplayScene::instance(), 200), 0);
  ASSERT_EQ(replayCount, 1);
  const std::string name = replayNames.get(0);
  EXPECT_EQ(name[12] - '0', stages) << name;
  for (int stage = 0; stage < stages; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage + 1));
    flight.frames(2);
    for (int n = 0; n < 6 && replaySelection.stage != stage; ++n) flight.press(VK::Right);
    ASSERT_EQ(replaySelection.stage, stage);
    flight.press(keyA);
    if (stage == quit.stage) {
      ASSERT_TRUE(inTheStage()) << "PLAY did not start the stage";
      EXPECT_EQ(stageIndex, stage);
      playToTheQuit(flight, quit, prefix);
      ASSERT_GE(flight.waitFor(ReplayScene::instance(), 400), 0);
      continue;
    }
    ASSERT_GE(flight.waitFor(GameScene::instance(), 200), 0) << "PLAY did not start the stage";
    EXPECT_EQ(stageIndex, stage);
    flight.frames(30);
    GameScene* g = GameScene::instance();
    if (currentScene == g) {
      // Back to the list the way a recorded give-up goes.
      Sprite* s = g->subject;
      ASSERT_NE(s, nullptr);
      g->inputScript[s->pc] = PlayerWord::EndGame;
    }
    ASSERT_GE(flight.waitFor(ReplayScene::instance(), 400), 0);
  }
}

// The screens the flight does not hand back.
void leaveScreens(GameFlight& flight) {
  ReplayScene::instance()->leave();
  replaySelection = {};  // the choice the list kept for a next visit
  flight.shutDown();
  GameOverScene::instance()->reset();
  PauseScene::instance()->reset();
}

TEST(QuitFromAnyScreen, KeepsTheRecordedStagesAndAFinishedGamesScore) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = testing_support::freshMachine(std::string("quit-") + c.name);
    freshGlobals();
    uint16_t scoreAtQuit = 0;
    QuitPoint quit;
    {
      GameApp app;
      GameFlight flight(app);
      const bool reached = reach(flight, c);
      EXPECT_TRUE(reached);
      EXPECT_EQ(currentScene, c.screen());
      scoreAtQuit = scoreCounter;
      quit = quitPointNow();
      flight.save(std::string("quit-") + c.name + "-closed.png");
      hl::close();
      testing_support::pumpEvents(app);
      EXPECT_FALSE(hl::timerRunning()) << "the window's close ends the program";
      leaveScreens(flight);
    }
    // What the next run finds: config.dat's NORMAL table, and the replay. The
    // game scene outlives the run: only PLAY may bring its input back.
    std::fill(std::begin(GameScene::instance()->inputScript), std::end(GameScene::instance()->inputScript),
              int16_t{0});
    freshGlobals();
    hl::reset();
    {
      GameApp app;
      GameFlight flight(app);
      playEveryStage(flight, c.stages, quit, std::string("quit-") + c.name);
      const HighScoreRecord& top = topTenNormal.rows[0];
      if (c.enteredStage < 0) {
        EXPECT_EQ(top.score, 0) << "a game that goes on enters nothing";
      } else {
        EXPECT_EQ(top.score, scoreAtQuit);
        EXPECT_GE(top.score, score);
        EXPECT_EQ(top.stage, c.enteredStage);
        EXPECT_EQ(std::string(top.name, 4), std::string(4, '\0')) << "no name was given";
        EXPECT_EQ(topTenNormal.rows[1].score, 0) << "entered once";
      }
      leaveScreens(flight);
    }
  }
  freshGlobals();
}

// The names in the replay folder, sorted.
std::vector<std::string> replayFolderNames(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir / "replay", ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A recorded game killed (SIGKILL) in the middle of its first or third stage,
// from the game's own start-up in a child process. In each stage the folder
// is looked at as a player would see it: its one name counts the stages
// played before, never the one in play. After the kill the list shows only
// stages that play.
TEST(KilledInAStage, TheListShowsOnlyStagesThatPlay) {
  for (int killedIn : {1, 3}) {
    SCOPED_TRACE("killed in stage " + std::to_string(killedIn));
    const fs::path dir = testing_support::freshMachine("killed-in-" + std::to_string(killedIn));
    freshGlobals();
    testing_support::KilledChild child([&](testing_support::KilledChild& self) {
      GameApp app;
      GameFlight flight(app);
      if (!newRecordedGame(flight)) ::_exit(3);
      for (int stage = 1; stage <= killedIn; ++stage) {
        if (stage > 1) {
          // Cleared as the stage's end would clear it, then NEXT.
          pendingScene = TransitionScene::start(GameScene::instance(), StageResultScene::instance(), 38);
          if (flight.waitFor(StageResultScene::instance(), 200) < 0) ::_exit(4);
          flight.frames(110);
          flight.press(keyA);
          if (flight.waitFor(GameScene::instance(), 200) < 0 || stageIndex != stage - 1) ::_exit(5);
        }
        flight.frames(150);
        const char said = char(stage);
        if (!self.report(&said, 1)) ::_exit(6);
      }
      for (int n = 0; n < 100000; ++n) flight.frames(1);  // in play until killed
      ::_exit(7);
    });
    ASSERT_TRUE(child.forked());
    for (int stage = 1; stage <= killedIn; ++stage) {
      char said = 0;
      ASSERT_TRUE(child.hear(&said, 1)) << "the child stopped before stage " << stage;
      ASSERT_EQ(said, char(stage));
      const std::vector<std::string> names = replayFolderNames(dir);
      if (stage == 1) {
        EXPECT_EQ(names, std::vector<std::string>{}) << "nothing is stored yet";
      } else {
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(isReplayFileName(names[0])) << names[0];
        EXPECT_EQ(names[0][12] - '0', stage - 1) << names[0];
      }
      ASSERT_TRUE(child.letGoOn());
    }
    EXPECT_TRUE(child.kill());

    freshGlobals();
    hl::reset();
    GameApp app;
    GameFlight flight(app);
    if (killedIn == 1) {
      ASSERT_TRUE(flight.startUp());
      listReplayFiles();
      EXPECT_EQ(replayCount, 0);
      EXPECT_EQ(replayFolderNames(dir), std::vector<std::string>{}) << "no stage was ever stored";
      flight.shutDown();
    } else {
      playEveryStage(flight, killedIn - 1);
      leaveScreens(flight);
    }
  }
  freshGlobals();
}

// A recorded game lost for real in its second stage (the ship brought in with
// no ship in reserve and one point of shield, flown from side to side) and
// killed (SIGKILL) in the middle of GAME OVER, from the game's own start-up in
// a child process: the lost stage is already in the file's name, and after the
// kill it is listed and plays to the same loss on the same frame.
TEST(KilledInGameOver, TheLostStageIsListedAndPlaysToItsLoss) {
  const fs::path dir = testing_support::freshMachine("killed-in-game-over");
  freshGlobals();
  constexpr int stageFrameLimit = 20000;  // ends a stage that never loses, not a measure
  // Up, in the child's own time: the stage frame the game was lost on, and 1
  // once it is 90 frames into GAME OVER. It is never let go on: it waits to
  // be killed.
  testing_support::KilledChild child([&](testing_support::KilledChild& self) {
    GameApp app;
    GameFlight flight(app);
    if (!newRecordedGame(flight)) ::_exit(3);
    flight.frames(150);
    pendingScene = TransitionScene::start(GameScene::instance(), StageResultScene::instance(), 38);
    if (flight.waitFor(StageResultScene::instance(), 200) < 0) ::_exit(4);
    // The ship waiting for the next stage: its state is the stage's start.
    PlayerShip* next = GameScene::instance()->ship();
    if (!next) ::_exit(5);
    next->lives = 0;
    next->hitPoints = 1;
    flight.frames(110);
    flight.press(keyA);
    if (flight.waitFor(GameScene::instance(), 200) < 0 || stageIndex != 1) ::_exit(6);
    // Flown from side to side, so that the stage plays as it did only with
    // every frame's input in the file.
    flySideToSide(flight, 25, stageFrameLimit, [] { return currentScene == GameOverScene::instance(); });
    if (currentScene != GameOverScene::instance()) ::_exit(7);
    const uint16_t lostOn = GameScene::instance()->time;
    flight.frames(90);
    const char inGameOver = currentScene == GameOverScene::instance() ? 1 : 0;
    const struct {
      uint16_t lostOn;
      char inGameOver;
    } said{lostOn, inGameOver};
    (void)self.report(&said, sizeof said);
    ::_exit(9);
  });
  ASSERT_TRUE(child.forked());
  struct {
    uint16_t lostOn = 0;
    char inGameOver = 0;
  } said;
  ASSERT_TRUE(child.hear(&said, sizeof said)) << "the child never lost";
  const uint16_t lostOn = said.lostOn;
  const char inGameOver = said.inGameOver;
  ASSERT_EQ(inGameOver, 1) << "GAME OVER was still on screen";
  const std::vector<std::string> names = replayFolderNames(dir);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0][12] - '0', 2) << names[0] << ": the lost stage is stored before GAME OVER ends";
  EXPECT_TRUE(child.kill());

  freshGlobals();
  hl::reset();
  GameApp app;
  GameFlight flight(app);
  ASSERT_TRUE(flight.startUp());
  while (titleIntroCounter < titleIntroFrames) flight.frames(1);
  flight.frames(1);
  flight.press(VK::Down);
  flight.press(keyA);
  ASSERT_GE(flight.waitFor(ReplayScene::instance(), 200), 0);
  ASSERT_EQ(replayCount, 1);
  EXPECT_EQ(std::string(replayNames.get(0)), names[0]);
  flight.frames(2);
  flight.press(VK::Right);
  ASSERT_EQ(replaySelection.stage, 1);
  flight.press(keyA);
  ASSERT_GE(flight.waitFor(GameScene::instance(), 200), 0) << "PLAY did not start the lost stage";
  EXPECT_EQ(replaying, 1);
  ASSERT_GE(flight.waitFor(GameOverScene::instance(), stageFrameLimit), 0) << "the replay never lost";
  EXPECT_EQ(GameScene::instance()->time, lostOn) << "lost on the frame the game was";
  EXPECT_GE(flight.waitFor(ReplayScene::instance(), 400), 0) << "GAME OVER of a replay goes back to the list";
  leaveScreens(flight);
  freshGlobals();
}

// What the table of the game's difficulty holds once the window is closed.
struct AfterQuit {
  uint16_t score = 0;
  uint8_t stage = 0;
  uint16_t secondScore = 0;
  uint8_t ended = 0;  // the close stopped the frames
};

// Closes the window in a copy of this process at the current frame and reports
// what the copy's TOP-10 then holds, so that this process plays on unquit.
bool quitInACopy(GameApp& app, AfterQuit& out) {
  // No worker thread may hold a lock across the fork: the vibration thread is
  // left sleeping on the virtual clock (the loader has been joined). The limit
  // only ends a wait that would never end.
  if (vibrationThreadRunning() && !hl::waitForSleepers(1, 120000)) return false;
  int fds[2];
  if (::pipe(fds) != 0) return false;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(fds[0]);
    hl::close();
    testing_support::pumpEvents(app);
    const HighScoreTable& table = highScoreTables(difficulty);
    AfterQuit a;
    a.score = table.rows[0].score;
    a.stage = table.rows[0].stage;
    a.secondScore = table.rows[1].score;
    a.ended = !hl::timerRunning();
    const bool written = ::write(fds[1], &a, sizeof a) == static_cast<ssize_t>(sizeof a);
    ::_exit(written ? 0 : 1);
  }
  ::close(fds[1]);
  // Only to end a copy that hangs, never a measure of its speed.
  pollfd p{fds[0], POLLIN, 0};
  const bool answered = ::poll(&p, 1, 120000) == 1;
  const bool read = answered && ::read(fds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
  if (!answered) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(fds[0]);
  return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A one-stage recording made by the recorder, then title -> REPLAY -> PLAY:
// a replayed stage under way.
bool replayAStage(GameFlight& flight) {
  GameScene* game = GameScene::instance();
  game->dropSubject();
  game->subject = new PlayerShip(120, 280, 0, shipImageSet);
  recording = 1;
  stageIndex = 0;
  gameStartTime = {2007, 5, 1, 9, 30, 12};
  recordReplay(game, game->inputScript, true);
  std::fill(std::begin(game->inputScript), std::end(game->inputScript), int16_t(0));
  recordReplay(game, game->inputScript, false);
  recording = 0;
  game->dropSubject();
  while (titleIntroCounter < titleIntroFrames) flight.frames(1);
  flight.frames(1);
  flight.press(VK::Down);
  flight.press(keyA);
  if (flight.waitFor(ReplayScene::instance(), 200) < 0) return false;
  flight.frames(2);
  flight.press(keyA);
  return flight.waitFor(GameScene::instance(), 200) >= 0 && replaying == 1;
}

// Every frame of the last stage's result from the first of its transition in
// to the end of its first second, and of GAME OVER's first second: the window
// closed there leaves the score the screen shows, once, in the TOP-10; while
// a replay is watched, nothing.
TEST(QuitFromAnyScreen, EveryFrameOfTheFirstSecondEntersTheScoreShown) {
  constexpr int firstSecond = 36;
  // What the last stage's result adds to the score (ENEMY): EXTRA 1000 less
  // 100 a hit, BONUS 128 a ship in reserve, 16 a point of shield and 64 a
  // bomb, and the CHAIN.
  constexpr uint16_t lives = 2, shield = 3, bombs = 1, hits = 2, chain = 19;
  constexpr uint16_t bonuses = (1000 - 100 * hits) + (lives * 128 + shield * 16 + bombs * 64) + chain;
  const platform::LocalTime savedStart = gameStartTime;
  struct Case {
    const char* name;
    bool cleared;   // the last stage's result, else GAME OVER
    bool replayed;
  };
  for (const Case& c : {Case{"last-result", true, false}, Case{"game-over", false, false},
                        Case{"replayed-last-result", true, true}, Case{"replayed-game-over", false, true}}) {
    SCOPED_TRACE(c.name);
    const bool cleared = c.cleared;
    testing_support::freshMachine(std::string("quit-each-frame-") + c.name);
    freshGlobals();
    GameApp app;
    GameFlight flight(app);
    ASSERT_TRUE(flight.startUp());
    if (c.replayed) {
      ASSERT_TRUE(replayAStage(flight));
    } else {
      ASSERT_TRUE(flight.newGame(1, 0));
    }
    ASSERT_EQ(recording, 0);
    flight.frames(120);
    PlayerShip* ship = GameScene::instance()->ship();
    ASSERT_NE(ship, nullptr);
    scoreCounter = score;
    Scene* screen = nullptr;
    if (cleared) {
      stageIndex = gameClearedStage - 1;
      ship->lives = lives;
      ship->hitPoints = shield;
      ship->bombs = bombs;
      hitsTaken = hits;
      chainGauge = 0;
      chainBonus = chain;
      pendingScene = TransitionScene::start(GameScene::instance(), StageResultScene::instance(), 38);
      screen = StageResultScene::instance();
    } else {
      ship->lives = 0;
      ship->onEvent(nullptr, SpriteEvent::OutOfHitPoints);
      screen = GameOverScene::instance();
    }
    struct Seen {
      std::string frame;
      uint16_t scoreShown;
      AfterQuit after;
    };
    std::vector<Seen> seen;
    // While the transition in runs the stage goes on beneath it (its shots may
    // still score) and the result's ENEMY row follows the score; then the
    // screen holds the TOTAL of the score the stage ended with.
    uint16_t enemy = scoreCounter;
    for (int n = 0; n < 400; ++n) {
      flight.frames(1);
      const bool in = currentScene == screen;
      if (!in && !(currentScene == TransitionScene::instance() && transitionTarget == screen)) continue;
      if (in && screen->time >= firstSecond) break;
      if (!in) enemy = scoreCounter;
      const uint16_t shown = cleared ? static_cast<uint16_t>(enemy + bonuses) : scoreCounter;
      Seen s{(in ? "frame " : "transition frame ") + std::to_string(in ? screen->time : transitionInstance->time),
             shown, {}};
      ASSERT_TRUE(quitInACopy(app, s.after)) << s.frame;
      seen.push_back(s);
    }
    ASSERT_EQ(currentScene, screen);
    if (cleared) {
      // What the TOTAL row shows once it is up, and what NEXT goes on with.
      flight.frames(140);
      const StageResultScene* result = StageResultScene::instance();
      EXPECT_GE(enemy, score);
      EXPECT_EQ(result->totalPoints, enemy + bonuses);
      EXPECT_EQ(scoreCounter, enemy + bonuses);
    }
    EXPECT_GE(seen.size(), static_cast<std::size_t>(firstSecond));
    for (const Seen& s : seen) {
      SCOPED_TRACE(s.frame);
      EXPECT_TRUE(s.after.ended);
      EXPECT_EQ(s.after.score, c.replayed ? 0 : s.scoreShown);
      EXPECT_EQ(s.after.stage, cleared && !c.replayed ? gameClearedStage : 0);
      EXPECT_EQ(s.after.secondScore, 0) << "entered once";
    }
    EXPECT_EQ(highScoreTables(difficulty).rows[0].score, 0) << "this copy of the game never quit";
    leaveScreens(flight);
  }
  freshGlobals();
  gameStartTime = savedStart;
}

}  // namespace
