/*
 * Turns the LED log into pulse lengths by stepping the virtual clock while the real vibration
 * thread runs. settleVibration comes before each step, so time moves only once the thread sleeps
 * or has ended. Each reading clears the log, so the next one starts from new edges.
 */
#include "tests/support/motor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/settings.h"
#include "engine/vibration.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"

namespace testing_support {

namespace hl = platform::headless;

bool settleVibration() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (hl::pendingSleepers() != 1 && vibrationThreadRunning()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

std::vector<MotorPulse> playedMotorPulses() {
  // A request is taken at the thread's next poll (50 ms); pulses and gaps are
  // far shorter than this quiet spell, so one without an edge ends the run.
  constexpr uint32_t quietMs = 600;
  uint32_t lastEdge = hl::now();
  std::size_t seen = hl::ledLog().size();
  while (vibrationThreadRunning() && settleVibration()) {
    uint32_t now = hl::now();
    std::size_t logged = hl::ledLog().size();
    if (logged != seen) {
      seen = logged;
      lastEdge = now;
    }
    // With the last edge seen at 1000, the loop ends at the first reading of 1600 or later that
    // finds no request pending.
    if (vibrationRequested.load() == 0 && now - lastEdge >= quietMs) break;
    uint32_t next = hl::nextWakeTime();
    // Jumps straight to the next wake time, or by 1 ms when that is not ahead, so the clock moves
    // on every pass.
    hl::advanceClock(next > now ? next - now : 1);
  }
  std::vector<MotorPulse> pulses;
  uint32_t onAt = 0;
  bool on = false;
  for (const hl::LedEvent& e : hl::ledLog()) {
    if (e.led != 1 || e.on == on) continue;
    if (e.on) {
      // On at 100, off at 130, on again at 180: the pulse has onMs 30, and its offMs becomes 180 -
      // (100 + 30) = 50.
      if (!pulses.empty()) pulses.back().offMs = e.time - (onAt + pulses.back().onMs);
      onAt = e.time;
    } else {
      pulses.push_back({e.time - onAt, 0});
    }
    on = e.on;
  }
  hl::clearLedLog();
  return pulses;
}

int playedMotorPulses(uint32_t onMs, uint32_t offMs) {
  std::vector<MotorPulse> pulses = playedMotorPulses();
  for (std::size_t i = 0; i < pulses.size(); ++i) {
    EXPECT_EQ(pulses[i].onMs, onMs) << "motor pulse " << i << " of " << pulses.size();
    if (i + 1 < pulses.size()) {
      EXPECT_EQ(pulses[i].offMs, offMs) << "gap after motor pulse " << i;
    }
  }
  return static_cast<int>(pulses.size());
}

QuietMotor::QuietMotor() : savedSetting(vibrationOn) {
  // The thread is ended before the log is cleared, so no late edge of an earlier test lands in it.
  shutdownVibration();
  vibrationOn = 1;
  hl::clearLedLog();
}

QuietMotor::~QuietMotor() {
  shutdownVibration();
  vibrationOn = savedSetting;
  hl::clearLedLog();
}

}  // namespace testing_support
