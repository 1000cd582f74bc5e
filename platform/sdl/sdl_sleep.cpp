/*
 * Timed waits that can end early: all sleepers share one mutex and condition variable, while each
 * watches its own stop flag.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/sleep.h"

namespace platform {
namespace {

std::mutex sleepMutex;
std::condition_variable sleepWake;

}  // namespace

bool sleepUnlessStopped(unsigned ms, const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> g(sleepMutex);
  return !sleepWake.wait_for(g, std::chrono::milliseconds(ms), [&] { return stop.load(); });
}

// Taking the lock first ensures that a sleeper which has just read its flag as false is already
// waiting when the notify comes.
void wakeStoppedSleepers() {
  { std::lock_guard<std::mutex> g(sleepMutex); }
  sleepWake.notify_all();
}

}  // namespace platform
