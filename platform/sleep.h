// A sleep that another thread can cut short, so that a worker thread sleeping
// through a long pulse still ends promptly at shutdown.
#pragma once

#include <atomic>

namespace platform {

// Sleeps like sleepMs, returning early once `stop` is true and
// wakeStoppedSleepers() has been called. True when the whole time was slept.
bool sleepUnlessStopped(unsigned ms, const std::atomic<bool>& stop);
// Makes every sleepUnlessStopped recheck its stop flag.
void wakeStoppedSleepers();

}  // namespace platform
