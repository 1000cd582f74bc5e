// The game scene: a stage entered and played on the headless machine with
// keys, its input words replayed, the chain gauge, scene changes and the
// state carried from stage to stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/transition_scene.h"
#include "game/replay/replay_files.h"
#include "platform/headless/headless.h"
#include "tests/game_fixture.h"

using game_test::StageTest;

namespace {

// A snapshot of the ship after one frame. Recording and playback are held to be the same flight
// when the snapshots agree frame by frame.
struct Frame {
  int16_t x, y;
  uint16_t shield, direction;
  int16_t speed, charge;
  // The ship's position in the input words. Comparing it shows that playback consumed as many
  // words per frame as the recording wrote.
  int32_t pc;
  // Compares all the fields, so one added here is checked as well, provided frameOf fills it in.
  bool operator==(const Frame&) const = default;
};

Frame frameOf(const PlayerShip* s) {
  return {s->x, s->y, s->hitPoints, s->direction, s->speed, s->charge(), s->pc};
}

}  // namespace

// For tests that drive the whole application with keys and a window, not just the scene's own
// update.
class GameSceneRun : public StageTest {
 protected:
  // The window is closed and the render target pointed back at the fixture's surface before the
  // base class leaves the screens and empties the scene.
  void TearDown() override {
    using namespace platform::headless;
    // Keys are let go here as well as in the test, because a failed ASSERT returns early and would
    // leave them held for the next one.
    for (uint16_t k : {VK::Right, VK::Left, VK::Up, VK::Down}) setKeyHeld(k, false);
    for (uint8_t k : {keyA, keyB, keyC, keyD}) setKeyHeld(k, false);
    testing_support::closeGameWindow();
    renderTarget = &screen;
    StageTest::TearDown();
  }
};

TEST_F(GameSceneRun, KeysBecomeInputWordsAndTheWordsReplayTheSameFlight) {
  using namespace platform::headless;
  // The started game's frame loop, with a new ship straight into the first stage.
  GameApp& app = testing_support::startedGame();
  testing_support::openGameWindow(app);
  scene->newPlayer();
  setScene(scene);
  PlayerShip* ship = scene->ship();
  ASSERT_NE(ship, nullptr);
  // Taken before the first frame is run, as playback has to set out from the same ship.
  PlayerState start;
  ship->saveState(&start);

  std::vector<Frame> recorded;
  // Goes through the application's own frame loop, so keys are read and turned into words. Every
  // frame of the test is run through here; one run past it would leave a gap in the recording.
  auto frame = [&] {
    testing_support::runFrames(app, 1);
    recorded.push_back(frameOf(scene->ship()));
  };
  while (scene->ship()->state != 0) frame();
  EXPECT_EQ(recorded.size(), 61u);

  // The fly-in leaves the ship gliding; no keys stop it at once.
  int32_t p0 = ship->pc;
  frame();
  // Word 3 sets the speed to the value after it, here 0, and the closing 2 ends the frame's words.
  EXPECT_EQ(std::vector<int16_t>(scene->inputScript + p0, scene->inputScript + p0 + 3),
            (std::vector<int16_t>{3, 0, 2}));
  EXPECT_EQ(ship->speed, 0);
  const Frame still = frameOf(ship);
  frame();
  EXPECT_EQ(ship->x, still.x);
  EXPECT_EQ(ship->y, still.y);

  // Right on the pad: turn to 0 and accelerate.
  p0 = ship->pc;
  setKeyHeld(VK::Right, true);
  frame();
  // 101 turns to the heading after it and 4 adds the value after it to the speed. With the closing
  // 2 that makes five words, which is how far the position must have moved.
  EXPECT_EQ(std::vector<int16_t>(scene->inputScript + p0, scene->inputScript + p0 + 5),
            (std::vector<int16_t>{101, 0, 4, 2, 2}));
  EXPECT_EQ(ship->pc, p0 + 5);
  EXPECT_EQ(ship->direction, 0);
  const int16_t x0 = ship->x;
  for (int i = 0; i < 15; ++i) frame();
  // Sixteen frames of +2 would make 32, so this also shows the cap.
  EXPECT_EQ(ship->speed, 10) << "+2 a frame up to 10";
  EXPECT_GT(ship->x, x0 + 40);
  setKeyHeld(VK::Right, false);

  // Up and left together: a diagonal.
  setKeyHeld(VK::Up, true);
  setKeyHeld(VK::Left, true);
  p0 = ship->pc;
  frame();
  EXPECT_EQ(scene->inputScript[p0], 101);
  // Headings grow from 0 at the right through 90 downward and 180 at the left, so up and left lies
  // halfway between 180 and 270.
  EXPECT_EQ(scene->inputScript[p0 + 1], 225);
  for (int i = 0; i < 10; ++i) frame();
  setKeyHeld(VK::Up, false);
  setKeyHeld(VK::Left, false);

  frame();
  EXPECT_EQ(ship->speed, 0);

  // Super fire held to full charge while moving down, then let go.
  setKeyHeld(keyA, true);
  p0 = ship->pc;
  frame();
  EXPECT_EQ(scene->inputScript[p0], 201);
  setKeyHeld(VK::Down, true);
  // With the frame above, the key has been held for 45 frames.
  for (int i = 0; i < 44; ++i) frame();
  EXPECT_EQ(ship->charged, 1);
  setKeyHeld(VK::Down, false);
  setKeyHeld(keyA, false);
  frame();
  EXPECT_EQ(ship->charged, 0);

  // Scout control: key D and the stylus above the ship aims the pods.
  setKeyHeld(keyD, true);
  stylusDown(ship->x, static_cast<int16_t>(ship->y - 20));
  p0 = ship->pc;
  // Kept as the base for the turn: 203 with -3 must lower the pod's heading by 3, while the 3, 0
  // after it holds the ship still.
  const uint16_t leftBefore = ship->leftScout->direction;
  frame();
  EXPECT_EQ(std::vector<int16_t>(scene->inputScript + p0, scene->inputScript + p0 + 5),
            (std::vector<int16_t>{203, -3, 3, 0, 2}));
  EXPECT_EQ(ship->leftScout->direction, leftBefore - 3);
  for (int i = 0; i < 4; ++i) frame();
  setKeyHeld(keyD, false);

  // The stylus alone steers toward where it is held.
  stylusMove(200, 60);
  for (int i = 0; i < 20; ++i) frame();
  stylusUp();
  // A bomb: key C pressed and let go.
  keyDown(keyC);
  frame();
  keyUp(keyC);
  frame();
  EXPECT_EQ(ship->bombs, 1);
  // Lets the bomb's aftermath fall into the recorded stretch, too.
  for (int i = 0; i < 30; ++i) frame();

  // Playback: the same stage from the same state runs the recorded words.
  const std::size_t frames = recorded.size();
  // Comparing the generator at the end catches a difference in the random draws that has not yet
  // shown in the ship.
  const uint32_t randomAfter = gameRandom.state();
  // The stage is left before playback is switched on, because leaving behaves differently during
  // playback. The flag must then be set before the stage is entered, or entering would fill the
  // recorded words with 2 again.
  scene->leave();
  replaying = 1;
  scene->newPlayer();
  scene->ship()->loadState(&start);
  currentScene = nullptr;
  setScene(scene);
  for (std::size_t i = 0; i < frames; ++i) {
    testing_support::runFrames(app, 1);
    // Stops at the first difference, since the frames after it would differ as a consequence.
    ASSERT_EQ(frameOf(scene->ship()), recorded[i]) << "frame " << i;
  }
  EXPECT_EQ(gameRandom.state(), randomAfter);
  EXPECT_EQ(scene->ship()->bombs, 1);
}

TEST(ChainGauge, DecaysAndPaysByItsLevel) {
  struct Case {
    uint16_t gauge, time, after, bonus;
  };
  // Gauge, time, gauge after, bonus paid. From 64 up the gauge drops to 62 and pays 4; from 49 to
  // 63 it loses one and pays 2; from 33 to 48 it loses one and pays 1. At 32 it loses one for
  // nothing, and at 31 or below it falls on odd times alone, stopping at 0.
  const Case cases[] = {
      {64, 0, 62, 4}, {70, 1, 62, 4}, {63, 0, 62, 2}, {49, 1, 48, 2}, {48, 0, 47, 1}, {33, 0, 32, 1},
      {32, 0, 31, 0}, {31, 0, 31, 0}, {31, 1, 30, 0}, {1, 1, 0, 0},   {1, 2, 1, 0},   {0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    chainGauge = c.gauge;
    // Starting from 100 rather than 0 shows that the bonus is added, not assigned.
    chainBonus = 100;
    decayChain(c.time);
    EXPECT_EQ(chainGauge, c.after) << "gauge " << c.gauge << " time " << c.time;
    EXPECT_EQ(chainBonus, 100 + c.bonus) << "gauge " << c.gauge;
  }
  chainGauge = chainBonus = 0;
}

TEST_F(StageTest, EnteringBuildsTheListsAndStartsTheStageFromTheSameState) {
  gameStartTime = {};
  // An arbitrary seed, like the nines and the 123 below: entering has to overwrite them, so
  // leftovers cannot influence a stage.
  seedGameRand(77);
  chainBonus = stageBonus = hitsTaken = 9;
  scene->inputScript[5000] = 123;
  PlayerShip* ship = enterStage();
  EXPECT_EQ(scene->layers.count(), 14u);
  for (std::size_t i = 0; i < 14; ++i) EXPECT_NE(scene->layers.get(i), nullptr) << "list " << i;
  // Lists 2 to 4 hang below list 1 instead of directly below the root.
  for (std::size_t i = 2; i <= 4; ++i) {
    EXPECT_EQ(scene->layers.get(i)->parent, scene->layers.get(1)) << "ground group " << i;
    EXPECT_NE(scene->layers.get(i)->parent, scene->root);
  }
  EXPECT_EQ(scene->layers.get(12), ship);
  EXPECT_EQ(ship->parent, scene->root);
  // Unused words are filled with 2, the word that ends a frame, right up to the last one.
  EXPECT_EQ(scene->inputScript[5000], 2);
  EXPECT_EQ(scene->inputScript[inputScriptWords - 1], 2);
  // The same state whatever the seed was before, which playback depends on.
  EXPECT_EQ(gameRandom.state(), 2210u);
  EXPECT_NE(gameStartTime.year, 0);
  EXPECT_EQ(chainBonus + stageBonus + hitsTaken, 0);
  EXPECT_TRUE(game_test::soundStarted(18)) << "stage music";
}

TEST_F(StageTest, LaterStagesKeepTheStartTimeAndPlaybackKeepsTheWords) {
  gameStartTime = {};
  stageIndex = 3;
  replaying = 1;
  scene->inputScript[5000] = 123;
  enterStage();
  EXPECT_EQ(gameStartTime.year, 0);
  EXPECT_EQ(scene->inputScript[5000], 123);
  EXPECT_EQ(scene->inputScript[0], 3) << "the fly-in is written again, as it was recorded";
  // The words outlive the test in the shared scene, so the marker is replaced by the usual filler.
  scene->inputScript[5000] = 2;
}

TEST_F(StageTest, APendingSceneWaitsForTheTransitionAndPaysTheStageBonus) {
  PlayerShip* ship = enterStage();
  ship->lives = 1;
  ship->hitPoints = 30;
  ship->bombs = 3;
  // Stands for a transition under way. It is local, so the global pointer is cleared before the
  // test ends.
  Scene other;
  transitionRunning = &other;
  pendingScene = TitleScene::instance();
  step();
  EXPECT_EQ(pendingScene, TitleScene::instance());
  EXPECT_EQ(currentScene, scene);
  transitionRunning = nullptr;
  step();
  EXPECT_EQ(pendingScene, nullptr);
  EXPECT_EQ(currentScene, TitleScene::instance());
  // 128 for a life, 16 for a hit point and 64 for a bomb: 128 + 480 + 192 = 800.
  EXPECT_EQ(stageBonus, 1 * 128 + 30 * 16 + 3 * 64);
}

TEST_F(StageTest, GivingUpEndsAtTheTitleOrDuringPlaybackAtTheReplayList) {
  for (uint8_t playback : {0, 1}) {
    // The fixture's setup runs once for the test, so the second round has to undo what the first
    // left behind.
    game_test::leaveScreens(scene);
    game_test::clearGameScene();
    transitionRunning = nullptr;
    replaying = playback;
    PlayerShip* ship = enterStage();
    finishFlyIn();
    put({204});
    step();
    EXPECT_EQ(currentScene, TransitionScene::instance());
    EXPECT_EQ(TransitionScene::target(), playback ? static_cast<Scene*>(ReplayScene::instance()) : TitleScene::instance());
    if (!playback) {
      EXPECT_EQ(transitionType, 14);
      EXPECT_EQ(transitionSource, scene) << "the stage is the screen left";
    }
    // The fly-in therefore ended at 243, with 204 written there and its yield at 244.
    EXPECT_EQ(ship->pc, 245) << "204 and the yield after it were consumed";
  }
}

TEST_F(StageTest, LeavingCarriesTheShipToTheNextStage) {
  namespace fs = std::filesystem;
  fs::create_directories(appFilePath("replay"));
  recording = 1;
  PlayerShip* ship = enterStage();
  finishFlyIn();
  // Values picked to be told apart, so that each can be recognised on the ship that arrives in the
  // next stage.
  ship->hitPoints = 23;
  ship->lives = 1;
  ship->power = 3;
  ship->setWeaponKind(1);
  ship->leftScout->upgraded = ship->rightScout->upgraded = 1;
  ship->bombs = 4;
  ship->bombGauge = 50;
  // Builds up some super fire charge, which, unlike the weapons and bombs, must not be carried
  // over.
  for (int i = 0; i < 5; ++i) {
    put({201, 3, 0});
    step();
  }
  chainGauge = 30;
  scene->leave();
  PlayerShip* next = scene->ship();
  ASSERT_NE(next, nullptr);
  // The carried ship hangs in no list between stages, while the lists themselves are gone and the
  // time is back at 0.
  EXPECT_EQ(next->parent, nullptr);
  EXPECT_EQ(scene->layers.count(), 0u);
  EXPECT_EQ(scene->time, 0);

  stageIndex = 1;
  currentScene = scene;
  scene->enter();
  // The recorder stored stage 1 and has stage 2 under way: the file is named
  // for the one stage it holds until stage 2 is stored, too.
  const std::string name = replayRecorder.game.file.filename().string();
  ASSERT_TRUE(isReplayFileName(name)) << name;
  EXPECT_EQ(name[12], '1');
  ReplayStage stored;
  ASSERT_TRUE(readReplayStage(replayRecorder.game.file, 0, stored));
  // Entering takes over the waiting ship instead of making another.
  EXPECT_EQ(scene->ship(), next);
  EXPECT_EQ(next->hitPoints, 23);
  EXPECT_EQ(next->lives, 1);
  EXPECT_EQ(next->power, 3);
  EXPECT_EQ(next->weaponKind, 1);
  EXPECT_EQ(next->bombs, 4);
  EXPECT_EQ(next->bombGauge, 50);
  EXPECT_EQ(next->rightScout->upgraded, 1);
  EXPECT_EQ(next->charge(), 0);
  EXPECT_EQ(chainGauge, 0);
  EXPECT_EQ(chainBonus + stageBonus + hitsTaken, 0);

  // A replay's ship is not carried: playback makes each stage's ship itself.
  replaying = 1;
  scene->leave();
  EXPECT_EQ(scene->subject, nullptr);
}

TEST_F(StageTest, ARecordedStageStoredInAReplayFilePlaysBackTheSame) {
  namespace fs = std::filesystem;
  fs::create_directories(appFilePath("replay"));
  recording = 1;
  scene->newPlayer();
  PlayerShip* ship = scene->ship();
  // Set before entering, so the stage is stored with them and the loaded ship must show them
  // again.
  ship->hitPoints = 31;
  ship->power = 2;
  currentScene = scene;
  scene->enter();
  std::vector<Frame> recorded;
  const std::vector<std::vector<int>> moves = {{101, 0, 4, 2}, {4, 2}, {201, 3, 0}, {203, -3, 3, 0}, {101, 135, 4, 2}};
  // Each set of words lasts 7 frames, and the five sets repeat after 35: frame 80 uses set 80 / 7
  // = 11, 11 % 5 = 1.
  for (int i = 0; i < 400; ++i) {
    // The fly-in runs on words of its own, which must not be overwritten.
    if (ship->state == 0) {
      int32_t at = ship->pc;
      for (int w : moves[(i / 7) % moves.size()]) scene->inputScript[at++] = static_cast<int16_t>(w);
    }
    step();
    recorded.push_back(frameOf(ship));
  }
  scene->leave();
  recording = 0;
  const std::string name = replayRecorder.game.file.filename().string();
  ASSERT_TRUE(isReplayFileName(name)) << name;

  // Wipes the words still in memory, so that playback can succeed only with those read from the
  // file.
  std::fill(std::begin(scene->inputScript), std::end(scene->inputScript), int16_t{0});
  ASSERT_TRUE(loadReplayStage(name.c_str(), 0));
  EXPECT_EQ(scene->ship()->hitPoints, 31);
  replaying = 1;
  currentScene = scene;
  scene->enter();
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    step();
    ASSERT_EQ(frameOf(scene->ship()), recorded[i]) << "frame " << i;
  }
}

namespace {

// The ring colours of every warp aura the ship carries, first child first.
std::vector<uint16_t> auraColours(const PlayerShip* ship) {
  // Children form a ring, so the walk starts at the first child and stops on reaching it again;
  // the check for a first child must come before it.
  std::vector<uint16_t> out;
  if (!ship || !ship->firstChild) return out;
  const Sprite* c = ship->firstChild;
  do {
    if (const auto* a = dynamic_cast<const WarpAura*>(c)) out.insert(out.end(), std::begin(a->colours), std::end(a->colours));
    c = c->next;
  } while (c != ship->firstChild);
  return out;
}

}  // namespace

TEST_F(StageTest, PlaybackFliesInWithTheAuraTheRecordedGameShowed) {
  namespace fs = std::filesystem;
  fs::create_directories(appFilePath("replay"));
  recording = 1;
  shipTypeSetting = 2;
  PlayerShip* ship = enterStage();
  ASSERT_EQ(ship->shipType, 2);
  // Taken right after entering, before a frame is run, and compared with playback at the same
  // moment.
  std::vector<std::vector<uint16_t>> shown = {auraColours(ship)};
  for (int i = 0; i < 20; ++i) step();
  scene->leave();
  stageIndex = 1;
  currentScene = scene;
  scene->enter();  // the carried clone
  shown.push_back(auraColours(scene->ship()));
  for (int i = 0; i < 20; ++i) step();
  scene->leave();
  recording = 0;
  const std::string name = replayRecorder.game.file.filename().string();
  ASSERT_TRUE(isReplayFileName(name)) << name;
  // The ship made for the game carries its type's aura; the clone carried
  // into the next stage is made as type 0 and keeps that aura's colours.
  const WarpAura typeTwo(0, 0, 2), typeZero(0, 0, 0);
  // The comparisons below step back 32 entries from the end, which needs at least that many.
  ASSERT_GE(shown[0].size(), 32u);
  ASSERT_GE(shown[1].size(), 32u);
  // (The fly-in's own aura comes first; the ship's constructor made the last.)
  EXPECT_TRUE(std::equal(std::begin(typeTwo.colours), std::end(typeTwo.colours), shown[0].end() - 32));
  EXPECT_TRUE(std::equal(std::begin(typeZero.colours), std::end(typeZero.colours), shown[1].end() - 32));

  // Watched by a player who has since picked another ship type.
  shipTypeSetting = 1;
  replaying = 1;
  for (uint8_t stage : {0, 1}) {
    SCOPED_TRACE(int(stage));
    game_test::clearGameScene();
    stageIndex = stage;
    ASSERT_TRUE(loadReplayStage(name.c_str(), stage)) << name;
    // The type comes from the replay file, not from the setting changed above.
    EXPECT_EQ(scene->ship()->shipType, 2);
    currentScene = scene;
    scene->enter();
    // The whole list is compared, so the number and order of the auras must agree as well as their
    // colours.
    EXPECT_EQ(auraColours(scene->ship()), shown[stage]);
    scene->leave();
  }
}
