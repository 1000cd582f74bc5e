/*
 * Hands pulse requests from vibrate to a worker thread through atomics, starting the worker when
 * none is running. The worker looks for a new request, plays it on LED 1 and then waits 50 ms
 * before looking again, until the stored pulse count is 0 or a shutdown is signalled.
 * lifetimeMutex covers every change of workerRunning.
 */
#include "engine/vibration.h"

#include <mutex>
#include <thread>

#include "platform/led.h"
#include "platform/sleep.h"

// Settings byte: 0 switches vibration off.
#include "engine/settings.h"

std::atomic<uint16_t> vibrationPulses{0};
std::atomic<uint16_t> vibrationOnMs{0};
std::atomic<uint16_t> vibrationOffMs{0};
std::atomic<uint8_t> vibrationRequested{0};

namespace {

constexpr int motorLed = 1;
constexpr unsigned pollMs = 50;

// Guards the thread's lifetime, so that a request never meets a thread that has
// decided to end but not yet ended.
std::mutex lifetimeMutex;
std::thread worker;
bool workerRunning = false;
std::atomic<bool> stopping{false};

void vibrationMain() {
  for (;;) {
    {
      std::lock_guard<std::mutex> g(lifetimeMutex);
      // Deciding to end and clearing workerRunning happen under one lock. A vibrate call therefore
      // either stores its count before this test, which keeps the thread alive, or finds the flag
      // cleared and starts a new thread.
      if (vibrationPulses.load(std::memory_order_relaxed) == 0 ||
          stopping.load(std::memory_order_relaxed)) {
        workerRunning = false;
        return;
      }
    }
    // Taking the flag also clears it, so a request plays once. Several requests made during
    // playback merge into one, with the latest values.
    if (vibrationRequested.exchange(0, std::memory_order_acquire)) {
      uint16_t n = vibrationPulses.load(std::memory_order_relaxed);
      uint16_t on = vibrationOnMs.load(std::memory_order_relaxed);
      uint16_t off = vibrationOffMs.load(std::memory_order_relaxed);
      for (uint16_t i = 0; i < n && !stopping.load(); ++i) {
        ledOn(motorLed);
        bool slept = platform::sleepUnlessStopped(on, stopping);
        ledOff(motorLed);
        // Tested only after ledOff, so an interrupted pulse does not leave the motor on.
        if (!slept) break;
        platform::sleepUnlessStopped(off, stopping);
      }
    }
    platform::sleepUnlessStopped(pollMs, stopping);
  }
}

}  // namespace

void ledOn(int n) { platform::setLed(n, true); }
void ledOff(int n) { platform::setLed(n, false); }

void vibrate(uint16_t pulses, uint16_t onMs, uint16_t offMs) {
  if (std::atomic_ref<uint8_t>(vibrationOn).load(std::memory_order_relaxed) == 0) return;
  std::lock_guard<std::mutex> g(lifetimeMutex);
  vibrationPulses.store(pulses, std::memory_order_relaxed);
  vibrationOnMs.store(onMs, std::memory_order_relaxed);
  vibrationOffMs.store(offMs, std::memory_order_relaxed);
  // The release store pairs with the worker's acquire exchange: a worker that sees the flag also
  // sees the three values above.
  vibrationRequested.store(1, std::memory_order_release);
  if (workerRunning || pulses == 0) return;
  // A thread that has ended is still joinable; reap it before starting anew.
  if (worker.joinable()) worker.join();
  workerRunning = true;
  worker = std::thread(vibrationMain);
}

bool vibrationThreadRunning() {
  std::lock_guard<std::mutex> g(lifetimeMutex);
  return workerRunning;
}

void shutdownVibration() {
  // Set before the wake-up, so that a woken sleeper finds the stop already signalled.
  stopping.store(true);
  platform::wakeStoppedSleepers();
  std::thread t;
  {
    std::lock_guard<std::mutex> g(lifetimeMutex);
    // The thread is moved out and joined without the lock, because the worker needs lifetimeMutex
    // to end; joining while holding it would deadlock.
    t = std::move(worker);
  }
  if (t.joinable()) t.join();
  {
    std::lock_guard<std::mutex> g(lifetimeMutex);
    workerRunning = false;
    vibrationPulses.store(0, std::memory_order_relaxed);
    vibrationRequested.store(0, std::memory_order_relaxed);
  }
  ledOff(motorLed);
  // Cleared only after the join, since a worker still running could otherwise miss the stop; later
  // vibrate calls need it false.
  stopping.store(false);
}
