// The real game from start-up: the first stage flown to its clear twice in a
// row from the title, each time on into the second stage and given up there
// from the pause screen. Whatever a stage makes it must hand back, so the heap
// after the second game is no larger than after the first.
#include <gtest/gtest.h>

#include <cstddef>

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

#include "app/game_app.h"
#include "engine/scene.h"
#include "tests/support/flight.h"
#include "tests/support/harness.h"

namespace {

// Bytes the program holds from the allocator right now.
std::size_t heapInUse() {
#ifdef SKYLANCE_TEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

TEST(StageHeap, FlyingTheFirstStageAgainLeavesTheHeapNoLarger) {
  testing_support::freshMachine("game-stage-heap");
  GameApp app;
  testing_support::GameFlight flight(app);
  ASSERT_TRUE(flight.startUp());
  // The same seeded flight each time: stage 1 on EASY to its clear, its
  // result screen, the start of stage 2, then MENU from the pause screen.
  auto oneGame = [&] {
    ASSERT_TRUE(flight.newGame(0, 0));
    testing_support::FlightOptions o;
    o.seed = 5;
    o.frameLimit = 14000;
    ASSERT_GE(flight.flyStage(o).framesToClear, 0) << "stage 1 never cleared";
    ASSERT_TRUE(flight.nextStage());
    flight.frames(300);
    ASSERT_TRUE(flight.giveUp());
    flight.frames(60);  // the title settles: its layers are made, the transition is gone
    ASSERT_EQ(transitionRunning, nullptr);
  };
  oneGame();
  if (HasFatalFailure()) return flight.shutDown();
  const std::size_t afterFirst = heapInUse();
  oneGame();
  const std::size_t afterSecond = heapInUse();
  flight.shutDown();
  if (HasFatalFailure()) return;
  // Both games are the same frames from the same seed, so the second leaves
  // the heap as the first did. The margin is for allocator bookkeeping that
  // could differ (a chunk split otherwise, another thread's arena); it is
  // below a lost ship with its Scouts, and a lost 240 x 320 surface is 150 KB.
  constexpr std::size_t margin = 4 * 1024;
  EXPECT_LE(afterSecond, afterFirst + margin) << "the heap grew by " << (afterSecond - afterFirst) << " bytes";
}

}  // namespace
