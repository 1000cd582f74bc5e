// The words a frame of keys and stylus writes at the ship's script position,
// the pause keys, the write limit, and the replay controls during playback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/settings.h"
#include "engine/transition_scene.h"
#include "game/input_recording.h"
#include "game/scene_exits.h"
#include "platform/headless/headless.h"
#include "tests/game_fixture.h"

using game_test::StageTest;
using game_test::soundStarted;
using game_test::silenceVoices;
namespace hl = platform::headless;

namespace {

class InputWords : public StageTest {
 protected:
  PlayerShip* ship = nullptr;
  void SetUp() override {
    StageTest::SetUp();
    ship = enterStage();
    ASSERT_NE(ship, nullptr);
    finishFlyIn();
    ASSERT_EQ(ship->state, 0);
  }
  void TearDown() override {
    releaseAll();
    StageTest::TearDown();
  }
  void releaseAll() {
    for (uint16_t k : {VK::Right, VK::Left, VK::Up, VK::Down}) hl::setKeyHeld(k, false);
    for (uint8_t k : {keyA, keyB, keyC, keyD}) hl::setKeyHeld(k, false);
    hl::stylusUp();
    resetKeyRepeat();
    doubleTapFlag = 0;
    stylusDownX = stylusDownY = 0;
  }
  // The key gives one "pressed" on its release: track it, then let it go.
  static void pressAndRelease(uint16_t vk) {
    hl::setKeyHeld(vk, true);
    keyPressed(vk);
    hl::setKeyHeld(vk, false);
  }
  std::vector<int16_t> wordsAt(int32_t at, std::size_t n) const {
    return {scene->inputScript + at, scene->inputScript + at + n};
  }
  void clearWords(int32_t at) {
    for (int i = 0; i < 12; ++i) scene->inputScript[at + i] = 2;
  }
};

}  // namespace

TEST_F(InputWords, OneFrameOfInputBecomesTheseWords) {
  struct Case {
    std::string name;
    int16_t x, y;
    uint16_t direction;
    int16_t speed;
    std::vector<uint16_t> held;
    int stylusX, stylusY;  // -1: stylus up
    std::vector<uint16_t> pressed;
    std::vector<int16_t> words;  // ending with the yield already there
  };
  const std::vector<Case> cases = {
      {"nothing", 120, 160, 0, 4, {}, -1, -1, {}, {3, 0, 2}},
      {"A alone", 120, 160, 0, 0, {keyA}, -1, -1, {}, {201, 3, 0, 2}},
      {"D, stylus 20 above", 120, 160, 0, 0, {keyD}, 120, 140, {}, {203, -3, 3, 0, 2}},
      {"D, stylus 8 above", 120, 160, 0, 0, {keyD}, 120, 152, {}, {203, -1, 3, 0, 2}},
      {"D, stylus 7 below", 120, 160, 0, 0, {keyD}, 120, 167, {}, {203, 0, 3, 0, 2}},
      {"D, stylus 40 below", 120, 160, 0, 0, {keyD}, 120, 200, {}, {203, 3, 3, 0, 2}},
      {"D and Up", 120, 160, 0, 0, {keyD, VK::Up}, -1, -1, {}, {203, -3, 3, 0, 2}},
      {"D and Down", 120, 160, 0, 0, {keyD, VK::Down}, -1, -1, {}, {203, 3, 3, 0, 2}},
      {"pad down at 310", 120, 310, 0, 0, {VK::Down}, -1, -1, {}, {101, 90, 4, 2, 2}},
      {"pad down at 311", 120, 311, 0, 0, {VK::Down}, -1, -1, {}, {3, 0, 2}},
      {"pad up at 9", 120, 9, 0, 0, {VK::Up}, -1, -1, {}, {3, 0, 2}},
      {"pad left at x 9", 9, 160, 0, 0, {VK::Left}, -1, -1, {}, {3, 0, 2}},
      {"pad right at x 231", 231, 160, 0, 0, {VK::Right}, -1, -1, {}, {3, 0, 2}},
      {"diagonal into the right edge", 231, 160, 0, 0, {VK::Right, VK::Down}, -1, -1, {}, {3, 0, 2}},
      {"pad right, already heading so", 120, 160, 0, 4, {VK::Right}, -1, -1, {}, {4, 2, 2}},
      {"pad right at full speed", 120, 160, 0, 10, {VK::Right}, -1, -1, {}, {2}},
      {"stylus below the ship at 315", 120, 315, 0, 0, {}, 120, 319, {}, {101, 90, 4, 2, 2}},
      {"stylus ahead at full speed", 120, 160, 90, 10, {}, 120, 300, {}, {2}},
      {"stylus on the ship", 120, 160, 0, 6, {}, 121, 161, {}, {3, 0, 2}},
      {"bomb", 120, 160, 0, 0, {}, -1, -1, {keyC}, {202, 3, 0, 2}},
      {"everything at once", 120, 160, 0, 0, {keyA, VK::Up}, 120, 250, {keyC},
       {201, 202, 203, -3, 101, 90, 4, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    releaseAll();
    ship->x = c.x;
    ship->y = c.y;
    ship->direction = c.direction;
    ship->speed = c.speed;
    for (uint16_t k : c.pressed) pressAndRelease(k);
    for (uint16_t k : c.held) hl::setKeyHeld(k, true);
    if (c.stylusX >= 0) hl::stylusDown(static_cast<int16_t>(c.stylusX), static_cast<int16_t>(c.stylusY));
    const int32_t at = ship->pc;
    scene->handleInput();
    EXPECT_EQ(wordsAt(at, c.words.size()), c.words);
    EXPECT_EQ(ship->pc, at) << "input is written ahead of the ship, not consumed";
    clearWords(at);
  }
}

// The stylus held at an offset from the ship, frames of the real game run: the
// ship's move each frame and its speed. The speed rises by 2 a frame to its
// top of 10 whatever the distance; a move is the polar step of that speed in
// half pixels (at 0 degrees the ray's pixel r/2 rounded: 1, 3, 6, 10, 15, 20,
// ... 32 at the ray's end, where the phase starts again and one move comes
// out a pixel longer); the ship stops at once, speed 0, as soon as it is
// within 2 px of the stylus on both axes, overshooting when a step is long.
TEST_F(InputWords, StylusSteeringRisesToItsTopSpeedAndStopsWithinTwoPixels) {
  struct Case {
    int16_t x, y;  // where the ship starts, at rest
    int dx, dy;    // the stylus, from the ship
    std::vector<std::pair<int, int>> moves;
  };
  const Case cases[] = {
      {120, 160, 0, 0, {}},
      {120, 160, 2, 2, {}},
      {120, 160, -2, -2, {}},
      {120, 160, 2, -2, {}},
      {120, 160, 3, 0, {{1, 0}}},
      {120, 160, -3, 0, {{-1, 0}}},
      {120, 160, 0, 3, {{0, 1}}},
      {120, 160, 0, -3, {{0, -1}}},
      {120, 160, 3, 2, {{1, 1}}},
      {120, 160, 4, 0, {{1, 0}, {2, 0}}},
      {120, 160, 5, 0, {{1, 0}, {2, 0}}},
      {120, 160, 6, 0, {{1, 0}, {2, 0}, {3, 0}}},
      {120, 160, 10, 0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {120, 160, 14, 0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},  // one past
      {120, 160, 16, 0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},  // one short
      {120, 160, 20, 0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 0}}},
      {120, 160, 40, 0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 0}, {6, 0}, {5, 0}}},
      {120, 160, -40, 0, {{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {-5, 0}, {-5, 0}, {-5, 0}, {-5, 0}, {-6, 0}, {-5, 0}}},
      {120, 160, 0, -40, {{0, -1}, {0, -2}, {0, -3}, {0, -4}, {0, -5}, {0, -5}, {0, -5}, {0, -5}, {0, -6}, {0, -5}}},
      {120, 160, 20, 20, {{1, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {3, 3}, {4, 4}}},
      // The heading is taken again each frame as the ship closes in.
      {120, 160, 30, 10, {{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {5, 1}, {4, 2}, {5, 1}}},
      // No edge holds the stylus back: down to row 318.
      {120, 312, 0, 7, {{0, 1}, {0, 2}, {0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stylus at (" << c.dx << ", " << c.dy << ") from (" << c.x << ", " << c.y
                                    << ")");
    releaseAll();
    ship->x = c.x;
    ship->y = c.y;
    ship->speed = 0;
    ship->direction = 0;
    ship->stepPhase = 0;
    ship->hitPoints = 40;  // nothing of the stage may end the ship meanwhile
    hl::stylusDown(static_cast<int16_t>(c.x + c.dx), static_cast<int16_t>(c.y + c.dy));
    std::vector<std::pair<int, int>> moves;
    std::vector<int> speeds;
    for (std::size_t f = 0; f < c.moves.size() + 3; ++f) {
      const int16_t x = ship->x, y = ship->y;
      scene->tick();
      moves.push_back({ship->x - x, ship->y - y});
      speeds.push_back(ship->speed);
    }
    std::vector<std::pair<int, int>> want = c.moves;
    std::vector<int> wantSpeeds;
    for (std::size_t f = 0; f < c.moves.size(); ++f) wantSpeeds.push_back(f < 4 ? 2 * static_cast<int>(f + 1) : 10);
    for (int f = 0; f < 3; ++f) {
      want.push_back({0, 0});
      wantSpeeds.push_back(0);
    }
    EXPECT_EQ(moves, want);
    EXPECT_EQ(speeds, wantSpeeds);
    EXPECT_EQ(stylusTarget.x, 0) << "arrived: the target is dropped";
  }
}

TEST_F(InputWords, ADoubleTapKeptDownIsSuperFire) {
  hl::stylusDown(ship->x, ship->y);
  doubleTapFlag = 1;
  const int32_t at = ship->pc;
  scene->handleInput();
  EXPECT_EQ(wordsAt(at, 4), (std::vector<int16_t>{201, 3, 0, 2}));
}

TEST_F(InputWords, NothingIsWrittenDuringTheFlyInNorPastTheLimitNorOverAGiveUp) {
  hl::setKeyHeld(keyA, true);
  // Flying in: not even the pause key counts.
  ship->state = 1;
  pressAndRelease(keyB);
  hl::setKeyHeld(keyA, true);
  int32_t at = ship->pc;
  scene->handleInput();
  EXPECT_EQ(scene->inputScript[at], 2);
  EXPECT_EQ(currentScene, scene);
  ship->state = 0;

  for (int32_t pc : {inputWriteLimit, inputWriteLimit + 1, static_cast<int32_t>(inputScriptWords) - 1}) {
    ship->pc = pc;
    scene->handleInput();
    EXPECT_EQ(scene->inputScript[pc], pc <= inputWriteLimit ? 201 : 2) << "pc " << pc;
    for (int32_t i = pc; i < pc + 3 && i < static_cast<int32_t>(inputScriptWords); ++i) scene->inputScript[i] = 2;
  }

  // MENU on the pause screen left 204 at the ship's position: a held A must not cover it.
  ship->pc = at;
  scene->inputScript[at] = 204;
  hl::stylusDown(200, 40);
  scene->handleInput();
  EXPECT_EQ(wordsAt(at, 2), (std::vector<int16_t>{204, 2}));
  scene->update();
  EXPECT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(TransitionScene::target(), TitleScene::instance());
}

TEST_F(InputWords, PauseKeysOpenThePauseScreenAndTheFrameIsStillRecorded) {
  silenceVoices();
  pressAndRelease(keyB);
  hl::setKeyHeld(keyA, true);
  int32_t at = ship->pc;
  scene->handleInput();
  EXPECT_EQ(currentScene, PauseScene::instance());
  EXPECT_TRUE(soundStarted(3));
  EXPECT_EQ(scene->inputScript[at], 201);
  clearWords(at);

  // The MENU corner, by where the stylus went down.
  releaseAll();
  game_test::leaveScreens(scene);
  currentScene = scene;
  silenceVoices();
  hl::stylusDown(210, 5);
  stylusDownX = 210;
  stylusDownY = 5;
  scene->handleInput();
  EXPECT_EQ(currentScene, PauseScene::instance());
  EXPECT_TRUE(soundStarted(3));
  clearWords(at);

  releaseAll();
  game_test::leaveScreens(scene);
  currentScene = scene;
  hl::stylusDown(150, 5);
  stylusDownX = 150;
  stylusDownY = 5;
  scene->handleInput();
  EXPECT_EQ(currentScene, scene) << "outside the corner the stylus steers";
  EXPECT_EQ(scene->inputScript[at], 101);
  clearWords(at);
}

TEST_F(InputWords, PlaybackReadsOnlyTheReplayControls) {
  replaying = 1;
  const int32_t at = ship->pc;
  struct Case {
    std::string name;
    int kind;  // 0 stylus held in the corner, 1 key B, 2 tap elsewhere, 3 key A
    Scene* current;
    Scene* pending;
    bool sound;
  };
  const Case cases[] = {
      {"stylus in the corner", 0, scene, ReplayScene::instance(), true},
      {"key B", 1, scene, ReplayScene::instance(), false},
      {"a tap elsewhere", 2, ReplayPauseScene::instance(), nullptr, false},
      {"key A", 3, ReplayPauseScene::instance(), nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    releaseAll();
    game_test::leaveScreens(scene);
  currentScene = scene;
    pendingScene = nullptr;
    silenceVoices();
    switch (c.kind) {
      case 0:
        hl::stylusDown(220, 8);
        break;
      case 1:
        pressAndRelease(keyB);
        break;
      case 2:
        hl::stylusDown(100, 100);
        keyPressed(VK::LButton);
        hl::stylusUp();
        break;
      case 3:
        pressAndRelease(keyA);
        break;
    }
    scene->handleInput();
    EXPECT_EQ(currentScene, c.current);
    EXPECT_EQ(sceneChangeTarget(pendingScene), c.pending);
    EXPECT_EQ(soundStarted(3), c.sound);
    EXPECT_EQ(wordsAt(at, 3), (std::vector<int16_t>{2, 2, 2})) << "playback writes nothing";
  }
  pendingScene = nullptr;
}
