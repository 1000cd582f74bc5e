// Where the machine keeps its backlight and power time-outs, and the two events
// through which it rereads them.
#pragma once

#include <cstdint>

namespace platform {

enum class PowerValue : uint8_t {
  BacklightTimeout,   // in the backlight group
  SuspendTimeout,     // this and the rest in the power group
  UserIdle,
  SystemIdle,
  Suspend,
};
constexpr int powerValueCount = 5;

enum class PowerGroup : uint8_t { Backlight, Power };
enum class PowerEvent : uint8_t { BacklightChanged, ReloadActivityTimeouts };

// False when the machine has no such group; nothing in it can then be read or
// written, and its event is not signalled.
bool powerGroupPresent(PowerGroup g);
bool readPowerValue(PowerValue v, uint32_t& out);
bool writePowerValue(PowerValue v, uint32_t value);
void signalPowerEvent(PowerEvent e);

}  // namespace platform
