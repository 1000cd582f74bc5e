/*
 * Keeps the power time-outs in memory, with counters for writes and signals. The program's reads
 * and writes fail when the value's group is absent, whereas the test calls reach the tables
 * directly. Enum values serve as array indexes, so they must match the array sizes.
 */
#include "platform/headless/headless_audio.h"

namespace platform {
namespace {

// The UI thread alone touches power values.
struct Power {
  bool groupPresent[2] = {true, true};
  uint32_t values[powerValueCount] = {60, 300, 180, 300, 300};
  bool readable[powerValueCount] = {true, true, true, true, true};
  int writes[powerValueCount] = {};
  int signals[2] = {};
};
Power power;

// Decides which group's absence hides a value: removing Backlight affects BacklightTimeout, and
// removing Power affects all the others.
PowerGroup groupOf(PowerValue v) {
  return v == PowerValue::BacklightTimeout ? PowerGroup::Backlight : PowerGroup::Power;
}
bool present(PowerValue v) { return power.groupPresent[static_cast<int>(groupOf(v))]; }

}  // namespace

bool powerGroupPresent(PowerGroup g) { return power.groupPresent[static_cast<int>(g)]; }
bool readPowerValue(PowerValue v, uint32_t& out) {
  if (!present(v) || !power.readable[static_cast<int>(v)]) return false;
  out = power.values[static_cast<int>(v)];
  return true;
}
bool writePowerValue(PowerValue v, uint32_t value) {
  // Readability is not asked here, and a refused write is not counted.
  if (!present(v)) return false;
  power.values[static_cast<int>(v)] = value;
  ++power.writes[static_cast<int>(v)];
  return true;
}
void signalPowerEvent(PowerEvent e) { ++power.signals[static_cast<int>(e)]; }

namespace headless {

// Defined beside the wave output and absent from the shared header, so this declaration must match
// that definition.
void resetAudioDevice();

void resetDevices() {
  resetAudioDevice();
  clearLedLog();
  power = Power{};
}
void setPowerGroupPresent(PowerGroup g, bool p) { power.groupPresent[static_cast<int>(g)] = p; }
// Works even with the group absent and leaves the write count alone, so powerWrites shows the
// program's writes.
void setPowerValue(PowerValue v, uint32_t value) { power.values[static_cast<int>(v)] = value; }
uint32_t powerValue(PowerValue v) { return power.values[static_cast<int>(v)]; }
void setPowerValueReadable(PowerValue v, bool r) { power.readable[static_cast<int>(v)] = r; }
int powerWrites(PowerValue v) { return power.writes[static_cast<int>(v)]; }
int powerSignals(PowerEvent e) { return power.signals[static_cast<int>(e)]; }

}  // namespace headless
}  // namespace platform
