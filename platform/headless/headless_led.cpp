/*
 * Logs each LED switch with its virtual time, in call order, for tests to read back as a copy.
 */
#include <mutex>

#include "platform/headless/headless_audio.h"
#include "platform/led.h"
#include "platform/platform.h"

namespace platform {
namespace {

std::mutex ledMutex;
std::vector<headless::LedEvent> leds;

}  // namespace

void setLed(int n, bool on) {
  // Read before locking, so that ledMutex and the clock's mutex are not held together.
  uint32_t t = tickCount();
  std::lock_guard<std::mutex> g(ledMutex);
  leds.push_back({t, n, on});
}

namespace headless {

std::vector<LedEvent> ledLog() {
  std::lock_guard<std::mutex> g(ledMutex);
  return leds;
}
void clearLedLog() {
  std::lock_guard<std::mutex> g(ledMutex);
  leds.clear();
}

}  // namespace headless
}  // namespace platform
