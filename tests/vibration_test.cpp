/*
 * Drives the vibration thread on a virtual clock and compares the motor's on and off edges, with
 * their times, against exact lists. A test calls vibrate, then runUntil advances the clock from
 * one wake-up to the next and lets the thread settle at each stop, so the results don't depend on
 * real time. The edges come from the headless LED log, which the fixture resets along with the
 * clock before each test. The fixture also shuts the thread down afterwards, so none carries over
 * into the next test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/vibration.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "tests/support/motor.h"

extern uint8_t vibrationOn;

namespace {

namespace hl = platform::headless;

void settle() { ASSERT_TRUE(testing_support::settleVibration()) << "vibration thread stuck"; }

// Moves the virtual clock to `until`, stopping at every wake-up on the way.
void runUntil(uint32_t until) {
  for (;;) {
    settle();
    uint32_t now = hl::now();
    // Checked only after settling, so edges due exactly at `until` are already logged on return.
    if (now >= until) return;
    uint32_t next = vibrationThreadRunning() ? hl::nextWakeTime() : until;
    // A wake-up that is not strictly between now and `until` is skipped over: from 1000 with the
    // next at 1100 and `until` 1600, the step is 100.
    hl::advanceClock((next > now && next < until ? next : until) - now);
  }
}

struct Edge {
  uint32_t time;
  bool on;
  bool operator==(const Edge&) const = default;
};

std::vector<Edge> motorLog() {
  std::vector<Edge> out;
  for (const hl::LedEvent& e : hl::ledLog())
    if (e.led == 1) out.push_back({e.time, e.on});
  return out;
}

std::ostream& operator<<(std::ostream& os, const Edge& e) {
  return os << (e.on ? "on@" : "off@") << e.time;
}

class Vibration : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::reset();
    hl::resetDevices();
    vibrationOn = 1;
  }
  void TearDown() override {
    shutdownVibration();
    EXPECT_FALSE(vibrationThreadRunning());
    vibrationOn = 1;
  }
};

TEST_F(Vibration, PulsesOnTheVirtualClock) {
  hl::advanceClock(1000);
  vibrate(3, 100, 50);
  ASSERT_TRUE(vibrationThreadRunning());
  runUntil(1600);
  // The first pulse at once: the request started the thread.
  EXPECT_EQ(motorLog(), (std::vector<Edge>{{1000, true}, {1100, false}, {1150, true},
                                           {1250, false}, {1300, true}, {1400, false}}));
  // Still polling every 50 ms, from 1450 on; a request waits for the next poll.
  EXPECT_TRUE(vibrationThreadRunning());
  hl::clearLedLog();
  // Polls fall on 1600 and 1650, so a request made at 1620 starts its pulse at 1650 and ends it at
  // 1680.
  runUntil(1620);
  vibrate(1, 30, 10);
  runUntil(1700);
  EXPECT_EQ(motorLog(), (std::vector<Edge>{{1650, true}, {1680, false}}));
}

TEST_F(Vibration, RequestDuringPulsesIsTakenAfterThemWithItsOwnTimes) {
  vibrate(2, 100, 100);
  runUntil(50);
  vibrate(1, 20, 0);  // the playing loop keeps the times it read
  runUntil(500);
  // The second pulse ends at 300, its pause of 100 lasts until 400, and the new request is taken
  // one 50 ms poll later, at 450.
  EXPECT_EQ(motorLog(), (std::vector<Edge>{{0, true}, {100, false}, {200, true}, {300, false},
                                           {450, true}, {470, false}}));
}

TEST_F(Vibration, ZeroPulsesEndTheThreadAndTheNextRequestRestartsIt) {
  vibrate(1, 10, 10);
  runUntil(200);
  ASSERT_TRUE(vibrationThreadRunning());
  vibrate(0, 250, 20);
  uint32_t asked = hl::now();
  while (vibrationThreadRunning()) {
    // The thread must notice the zero request within one poll interval; this also keeps the loop
    // from running forever.
    ASSERT_LE(hl::now() - asked, 50u);
    runUntil(hl::now() + 1);
  }
  hl::clearLedLog();
  vibrate(2, 40, 20);
  EXPECT_TRUE(vibrationThreadRunning());
  uint32_t t = hl::now();
  runUntil(t + 200);
  EXPECT_EQ(motorLog(), (std::vector<Edge>{{t, true}, {t + 40, false}, {t + 60, true},
                                           {t + 100, false}}));
}

TEST_F(Vibration, SwitchedOffIgnoresRequestsButShutdownStillEndsTheThread) {
  vibrationOn = 0;
  vibrate(2, 50, 50);
  EXPECT_FALSE(vibrationThreadRunning());

  vibrationOn = 1;
  vibrate(1, 50, 50);
  runUntil(300);
  vibrationOn = 0;
  vibrate(3, 50, 50);
  vibrate(0, 250, 20);  // what shutdown asks: ignored while off
  runUntil(1000);
  EXPECT_TRUE(vibrationThreadRunning());
  // Requests made while switched off are dropped, not queued: the thread polls on until 1000
  // without a new edge.
  EXPECT_EQ(motorLog(), (std::vector<Edge>{{0, true}, {50, false}}));

  shutdownVibration();
  EXPECT_FALSE(vibrationThreadRunning());
}

TEST_F(Vibration, ShutdownCutsALongPulseShortAndSwitchesTheMotorOff) {
  vibrate(5, 60000, 60000);
  runUntil(10);
  shutdownVibration();  // the virtual clock does not move: no sleep runs out
  EXPECT_FALSE(vibrationThreadRunning());
  std::vector<Edge> log = motorLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), (Edge{0, true}));
  EXPECT_FALSE(log.back().on);
  // And the thread can be started again afterwards.
  vibrate(1, 5, 5);
  EXPECT_TRUE(vibrationThreadRunning());
}

}  // namespace
