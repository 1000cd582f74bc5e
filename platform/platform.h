// The one seam between the game and the machine it runs on. Everything the engine
// needs from a window system, clock, input devices, audio and files goes through
// these functions; platform/sdl implements them for the real game and
// platform/headless for tests. Nothing outside platform/ includes SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace platform {

// ---- window, frame timer and messages -------------------------------------

enum class EventType : uint8_t {
  Activate,    // the window gained focus
  Deactivate,  // the window lost focus
  KeyDown,     // key = virtual key code (see keys below); auto-repeats included
  Letter,      // key = 'a'-'z': a desktop key that types that letter went down (after
               // its KeyDown, auto-repeats included); not sent with Ctrl, Alt or Super
  StylusDown,  // x, y = where the stylus (mouse, touch) went down, as stylusPosition
  DoubleTap,   // a second tap close in time and place to the first
  Close,       // the user asked to close the window, or its display went away
               // (stderr is told, and the Quit that follows has code 1)
  Tick,        // the frame timer fired (coalesced: never more than one pending)
  Quit,        // postQuit was called; code = its exit code
};

struct Event {
  EventType type;
  uint16_t key = 0;
  int16_t x = 0, y = 0;
  int code = 0;
};

// False when another instance of the program named `name` is running; that one
// has then been asked to bring its window to the front, and stderr says so,
// display or none (looked for without making anything). Else with no display
// to show a window on, with something other than a plain file at the lock's
// name, or with a lock file it cannot open, the program ends here with a line
// on stderr and status 1, holding no lock and having made no folder. A data
// folder that cannot hold a lock is locked in the user's runtime folder; with
// none, stderr says so and the program runs unlocked.
bool acquireInstance(std::string_view name);
// Opens the one window; its icon is resource ("ICON", 101). With no display to
// open it on, the program ends here with an error on stderr.
void createWindow(std::string_view title);

void startTimer(unsigned periodMs);
void stopTimer();
void postQuit(int code);
// Blocks until the next event. Returns false when the event source has ended for
// good (only the headless backend does that, when it has nothing left to run).
bool waitEvent(Event& out);

// Task bar and similar shell furniture: shown while suspended, hidden otherwise.
void setShellVisible(bool visible);

// ---- display ---------------------------------------------------------------

// A device frame buffer with packed rows of RGB565 pixels. width 0 means there is
// none, and drawing goes through beginDraw/endDraw instead.
struct RawFrameBuffer {
  uint16_t* pixels = nullptr;
  int width = 0, height = 0;
};
RawFrameBuffer rawFrameBuffer();
void openDisplay();
void closeDisplay();
void suspendDisplay();
void resumeDisplay();
uint16_t* beginDraw();  // a 240x320 buffer that endDraw shows
void endDraw();
// The frame buffer has been written: make it visible.
void presentFrame();

// ---- input -----------------------------------------------------------------

// Virtual key codes of the device. Letters are 'A'-'Z' (65-90) and digits '0'-'9'
// (0x30-0x39), as its keyboard sends them.
namespace keys {
constexpr uint16_t Stylus = 0x01;
constexpr uint16_t Return = 0x0D;
constexpr uint16_t Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
constexpr uint16_t Num0 = 0x30;  // '0'..'9' are 0x30..0x39
// The four application buttons. The game's default buttons are A = Return,
// B = App3, C = App1, D = App4; App2 is spare.
constexpr uint16_t App1 = 0xC1, App2 = 0xC2, App3 = 0xC3, App4 = 0xC4;
// The phone keypad's star and pound keys; either deletes a letter on the
// on-screen keyboard.
constexpr uint16_t Star = 0x77, Pound = 0x78;
// The codes the keys produce that a game button can take: every key of the
// backends' key maps but the cursor keys, which steer. A code added to a key map
// belongs here too, or a settings file that uses it reads as damaged.
constexpr bool assignable(uint16_t vk) {
  return vk == Return || vk == 0x09 || vk == 0x10 || vk == 0x11 || (vk >= 0x21 && vk <= 0x24) ||
         vk == 0x2D || (vk >= Num0 && vk <= Num0 + 9) || (vk >= 'A' && vk <= 'Z') ||
         (vk >= 0x6A && vk <= 0x6F) || vk == Star || vk == Pound || (vk >= 0xBA && vk <= App4) ||
         (vk >= 0xDB && vk <= 0xDE);
}
}  // namespace keys

// Down now, or pressed and released again since the frame before this one (a tap
// shorter than a frame reads as held for one frame).
bool isKeyHeld(uint16_t vk);
// Where the stylus is now, in the program's screen coordinates: pixels of the
// frame buffer, except that the 480x640 screen reports them at 240x320, as the
// device's system does for a program written for 240x320.
void stylusPosition(int16_t& x, int16_t& y);

// ---- time, files, threads ---------------------------------------------------

uint32_t tickCount();  // milliseconds, wrapping
void sleepMs(unsigned ms);

struct LocalTime {
  int year, month, day, hour, minute, second;
};
LocalTime localTime();

// Where config.dat and replay/ live. When no folder can be had, stderr says why
// once and this is a path under which nothing can be opened or created, so that
// the game runs and keeps nothing (and never writes to the working folder).
std::filesystem::path dataDirectory();
// False in that case.
bool dataDirectoryFound();

enum class ThreadPriority { BelowNormal, Normal, TimeCritical };
void setCurrentThreadPriority(ThreadPriority p);

// Names a thread to setThreadPriority; taken on that thread. Never 0.
using ThreadId = uint64_t;
ThreadId currentThreadId();
// Sets the priority of any thread of this process. Best effort: a desktop may
// refuse to raise a thread that lowered itself.
void setThreadPriority(ThreadId thread, ThreadPriority p);

}  // namespace platform
