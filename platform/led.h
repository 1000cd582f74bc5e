// Notification LEDs. LED 1 is the vibration motor: a game controller's rumble
// where one is connected, nothing otherwise.
#pragma once

namespace platform {

void setLed(int n, bool on);

}  // namespace platform
