// The real game from start-up: the first stage flown twice in a row from the
// title, given up from the pause screen each time. Whatever a stage makes it
// must hand back, so the heap after the second flight is no larger than after
// the first.
#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>

#if defined(__SANITIZE_ADDRESS__)
#define SKYLANCE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKYLANCE_TEST_ASAN 1
#endif
#endif
#ifdef SKYLANCE_TEST_ASAN
// The sanitizer's own count (its allocator is not glibc's); GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "engine/input.h"
#include "engine/load_progress.h"
#include "engine/loading_scene.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "game/content/loader.h"
#include "app/game_app.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "screens/mode_select_scene.h"
#include "screens/options_scene.h"
#include "screens/pause_scene.h"
#include "screens/title_scene.h"
#include "tests/support/game_start.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;

namespace {

// Bytes the program holds from the allocator right now.
std::size_t heapInUse() {
#ifdef SKYLANCE_TEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

class StageHeap : public ::testing::Test {
 protected:
  void TearDown() override {
    app.shutdown();
    GameScene* game = GameScene::instance();
    game->dropSubject();
    for (Scene* s : std::initializer_list<Scene*>{game, TitleScene::instance(), ModeSelectScene::instance(),
                                                  PauseScene::instance()})
      s->reset();
    game->tint = nullptr;  // it went with the tree
    currentScene = nullptr;
    transitionRunning = nullptr;
  }

  void frames(int n) { testing_support::runFrames(app, n); }
  void press(uint16_t vk) {
    hl::keyDown(vk);
    frames(1);
    hl::keyUp(vk);
    frames(1);
  }
  // Frames until the screen is current, at most limit; false if it never came.
  bool waitFor(Scene* s, int limit = 200) {
    for (int n = 0; n < limit && currentScene != s; ++n) frames(1);
    return currentScene == s;
  }

  // From the title with NEW GAME selected: a new game's first stage for
  // `flight` frames, then MENU on the pause screen back to the title.
  void flyTheFirstStage(int flight) {
    ASSERT_EQ(currentScene, TitleScene::instance());
    ASSERT_EQ(titleSelectedItem, 0);
    press(keyA);
    ASSERT_TRUE(waitFor(ModeSelectScene::instance()));
    press(keyA);
    ASSERT_TRUE(waitFor(GameScene::instance()));
    EXPECT_EQ(stageIndex, 0);
    frames(flight);
    ASSERT_EQ(currentScene, GameScene::instance()) << "the ship is still in the stage";
    ASSERT_EQ(stageIndex, 0);
    press(keyB);
    ASSERT_TRUE(waitFor(PauseScene::instance()));
    for (int i = 0; i < pauseItemCount && pauseSelectedItem != PauseItem::Menu; ++i) press(VK::Up);
    ASSERT_EQ(pauseSelectedItem, PauseItem::Menu);
    press(keyA);
    ASSERT_TRUE(waitFor(TitleScene::instance()));
    frames(60);  // the title settles: its layers are made, the transition is gone
    ASSERT_EQ(transitionRunning, nullptr);
  }

  GameApp app;
};

TEST_F(StageHeap, FlyingTheFirstStageAgainLeavesTheHeapNoLarger) {
  testing_support::freshMachine("game-stage-heap");
  testing_support::screensAsAtProgramStart();
  ASSERT_TRUE(app.startup());
  for (int frame = 0; frame < 400 && currentScene != TitleScene::instance(); ++frame) {
    frames(1);
    if (frame == 150) joinLoader();
  }
  joinLoader();
  ASSERT_EQ(currentScene, TitleScene::instance());
  while (titleIntroCounter < titleIntroFrames) frames(1);
  frames(1);

  // Long enough for the stage's backgrounds, its first waves, shots and
  // explosions; short enough that the ship, flown without input, survives.
  constexpr int flight = 900;
  flyTheFirstStage(flight);
  if (HasFatalFailure()) return;
  const std::size_t afterFirst = heapInUse();
  flyTheFirstStage(flight);
  if (HasFatalFailure()) return;
  const std::size_t afterSecond = heapInUse();
  // Both flights are the same frames from the same seed, so the second leaves
  // the heap as the first did, to the byte in both builds. The margin is for
  // allocator bookkeeping that could differ (a chunk split otherwise, another
  // thread's arena); it is below a lost ship with its Scouts, and a lost
  // 240 x 320 surface is 150 KB.
  constexpr std::size_t margin = 4 * 1024;
  EXPECT_LE(afterSecond, afterFirst + margin) << "the heap grew by " << (afterSecond - afterFirst) << " bytes";
}

}  // namespace
