// Test controls of the headless backend: a virtual clock, injected input, a
// selectable device frame buffer and access to what was presented.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

// Back to a fresh machine: 240x320 frame buffer, clock at 0, no events, keys up,
// no other instance, data folder unchanged, devices as resetDevices leaves them.
void reset();

// The device frame buffer: 240x320, 480x640, 240x240, or 0x0 for none (the
// program then draws through beginDraw/endDraw).
void setFrameBufferSize(int width, int height);
std::vector<uint16_t>& frameBuffer();    // the raw device frame buffer
std::vector<uint16_t>& drawBuffer();     // what beginDraw hands out
int presentCount();                      // presentFrame calls so far
int beginDrawCount();
int endDrawCount();

// The virtual clock. Ticks fall due as it passes the timer's deadlines.
uint32_t now();
void advanceClock(uint32_t ms);
bool timerRunning();
// While on, sleepMs returns at once (lets threads finish without clock steps).
void wakeSleepers(bool on);
// Threads sleeping until a time still ahead of the clock.
int pendingSleepers();
// Waits (in real time, at most realTimeoutMs) until exactly n threads sleep
// until a time ahead of the clock; false on time-out.
bool waitForSleepers(int n, unsigned realTimeoutMs = 5000);
// The earliest such wake time; now() when no thread sleeps.
uint32_t nextWakeTime();

// Lets waitEvent deliver n more frame ticks, advancing the clock to each one.
// When no frames are left and no event is queued, waitEvent returns false; frames
// asked for while the timer is stopped are dropped.
void addFrames(int n);

void pushEvent(const Event& e);
// A key pressed and released between two frames reads as held through the next
// frame, as on the SDL backend.
void keyDown(uint16_t vk);               // queues KeyDown and holds the key
void keyUp(uint16_t vk);
// Queues the Letter event of a desktop key that types c ('a'-'z'); the key's own
// KeyDown, if any, is keyDown's.
void typeLetter(char c);
void setKeyHeld(uint16_t vk, bool held);  // state only, no event
void stylusDown(int16_t x, int16_t y);   // queues StylusDown, holds the stylus
void stylusMove(int16_t x, int16_t y);
void stylusUp();
void doubleTap(int16_t x, int16_t y);
void activate(bool active);
void close();

void setOtherInstanceRunning(bool running);
void setDataDirectory(const std::filesystem::path& dir);
bool shellVisible();
std::string windowTitle();

// Every thread-priority change asked for, in order: setCurrentThreadPriority
// is recorded with the calling thread's id.
struct PriorityChange {
  ThreadId thread;
  ThreadPriority priority;
};
std::vector<PriorityChange> priorityChanges();

// Writes RGB565 pixels as an 8-bit RGB PNG; false on failure.
bool savePng(const std::filesystem::path& path, const uint16_t* pixels, int width, int height);

}  // namespace platform::headless
