#include "platform/power_store.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {
namespace {

// A desktop has no such store: the values live here, and what they mean is
// carried out by holding the screensaver off while the long time-outs apply.
uint32_t values[powerValueCount] = {60, 300, 180, 300, 300};
bool inhibited = false;

bool replayValuesInForce() {
  if (values[static_cast<int>(PowerValue::BacklightTimeout)] >= 0xEFFF) return true;
  for (int i = 1; i < powerValueCount; ++i)
    if (values[i] == 0) return true;
  return false;
}

}  // namespace

bool powerGroupPresent(PowerGroup) { return true; }
bool readPowerValue(PowerValue v, uint32_t& out) {
  out = values[static_cast<int>(v)];
  return true;
}
bool writePowerValue(PowerValue v, uint32_t value) {
  values[static_cast<int>(v)] = value;
  return true;
}

void signalPowerEvent(PowerEvent) {
  // A display that has gone has no screensaver to hold off, nor to let go.
  if (sdl::displayLoss() != sdl::DisplayLoss::none) return;
  bool hold = replayValuesInForce();
  if (hold && !inhibited) {
    SDL_DisableScreenSaver();
    inhibited = true;
  } else if (!hold && inhibited) {
    // Only what we held off is let go again.
    SDL_EnableScreenSaver();
    inhibited = false;
  }
}

}  // namespace platform
