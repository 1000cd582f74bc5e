// Vibration as pulses of the notification LED, played by a thread of its own so
// that the UI thread never sleeps.
#pragma once

#include <atomic>
#include <cstdint>

// The request, written by the UI thread (the flag last) and taken by the thread.
extern std::atomic<uint16_t> vibrationPulses;  // kept after a request: 0 ends the thread
extern std::atomic<uint16_t> vibrationOnMs;
extern std::atomic<uint16_t> vibrationOffMs;
extern std::atomic<uint8_t> vibrationRequested;

// Notification LED n (1 is the vibration motor).
void ledOn(int n);
void ledOff(int n);

// Plays `pulses` pulses of onMs on, offMs off. Ignored while the vibration
// setting is off; a request of 0 pulses ends the thread.
void vibrate(uint16_t pulses, uint16_t onMs, uint16_t offMs);

// True while the vibration thread runs.
bool vibrationThreadRunning();
// Ends the thread (also when the setting is off and vibrate would be ignored),
// waits for it and switches the motor off.
void shutdownVibration();
