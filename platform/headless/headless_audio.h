// Test controls of the headless backend's devices: the wave output (a capture
// of every buffer written), the notification LEDs (a log on the virtual clock)
// and the power time-out store.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/power_store.h"

namespace platform::headless {

// Back to a fresh machine: output closed and empty, no LED events, power store
// with both groups present and every value readable.
void resetDevices();

// ---- wave output
void setAudioAvailable(bool available);  // openAudio fails when false
bool audioIsOpen();
std::vector<int16_t> audioCapture();     // every sample written, in order
int audioBuffersWritten();
// The device finishes playing n queued buffers.
void audioPlayed(unsigned n);

// ---- LEDs
struct LedEvent {
  uint32_t time;  // virtual clock
  int led;
  bool on;
};
std::vector<LedEvent> ledLog();
void clearLedLog();

// ---- power store
void setPowerGroupPresent(PowerGroup g, bool present);
void setPowerValue(PowerValue v, uint32_t value);
uint32_t powerValue(PowerValue v);
// An unreadable value fails readPowerValue but can still be written.
void setPowerValueReadable(PowerValue v, bool readable);
int powerWrites(PowerValue v);
int powerSignals(PowerEvent e);

}  // namespace platform::headless
