// A periodic timer that behaves like a window timer: when the program falls
// behind, one tick is due at once and the next one a full period later; missed
// ticks are never delivered as a burst.
#pragma once

#include <cstdint>

namespace platform {

class FrameTimer {
 public:
  void start(uint32_t now, uint32_t periodMs) {
    period_ = periodMs ? periodMs : 1;
    deadline_ = now + period_;
    running_ = true;
  }
  void stop() { running_ = false; }
  bool running() const { return running_; }
  // Milliseconds until the next tick (0 when due); meaningless when stopped.
  uint32_t remaining(uint32_t now) const {
    int32_t d = static_cast<int32_t>(deadline_ - now);
    return d > 0 ? static_cast<uint32_t>(d) : 0;
  }
  // True when a tick is due at `now`; consumes it.
  bool take(uint32_t now) {
    if (!running_ || static_cast<int32_t>(deadline_ - now) > 0) return false;
    deadline_ += period_;
    if (static_cast<int32_t>(deadline_ - now) <= 0) deadline_ = now + period_;
    return true;
  }

 private:
  uint32_t period_ = 1, deadline_ = 0;
  bool running_ = false;
};

}  // namespace platform
