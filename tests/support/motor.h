// The vibration motor as the headless backend sees it: LED 1's edges in the
// LED log, played by the real vibration thread on the virtual clock.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

// Waits in real time until the vibration thread sleeps until a time ahead of
// the virtual clock, or has ended; false only when it never gets there (a hang:
// the limit is far beyond what a busy machine takes).
bool settleVibration();

struct MotorPulse {
  uint32_t onMs;
  uint32_t offMs;  // until the next pulse; 0 after the last
};

// Runs the virtual clock until the vibration thread has played every request
// made so far, and returns the pulses LED 1 showed since the last call (or
// since quietMotor), clearing the LED log.
std::vector<MotorPulse> playedMotorPulses();

// playedMotorPulses as a count, with a test failure for any pulse that is not
// onMs long or gap (between pulses) that is not offMs.
int playedMotorPulses(uint32_t onMs, uint32_t offMs);

// Ends the vibration thread, switches vibration on and clears the LED log; the
// destructor ends the thread again and puts the setting back.
class QuietMotor {
 public:
  QuietMotor();
  ~QuietMotor();
  QuietMotor(const QuietMotor&) = delete;
  QuietMotor& operator=(const QuietMotor&) = delete;

 private:
  uint8_t savedSetting;
};

}  // namespace testing_support
