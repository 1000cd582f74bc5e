// Shared state of the SDL backend's files.
#pragma once

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace platform::sdl {

// Starts SDL's video on a display a person can see; with none, stderr says so
// and the program ends with status 1. After the look for a running copy (which
// needs no display) and before the lock is made or taken, so that a game that
// cannot show itself never keeps another copy from starting.
void openVideo();

// The data folder a copy of the game started in this environment would keep
// its lock in, when it is there; empty when not (then no such copy runs).
// Makes nothing, says nothing: asked before the display is.
std::filesystem::path existingDataDirectory();

// SDL is initialised (video, audio, events, game controller) before any other
// backend call; the first connected game controller, or null.
SDL_GameController* gameController();

// The window and its renderer once createWindow has made them, else null.
SDL_Window* window();
SDL_Renderer* renderer();

// The device's frame buffer: 240x320, or 480x640 and 240x240 as SKYLANCE_DISPLAY asks.
void frameBufferSize(int& width, int& height);

// Input: every SDL event passes here before it becomes a shell event; a frame
// tick moves the key latch on.
void noteInput(const SDL_Event& e);
// F11 or Alt+Enter: the window's own, never a key of the device.
bool fullScreenShortcut(const SDL_KeyboardEvent& k);
// The letter a key-down types ('a'-'z'), or 0: none with Ctrl, Alt or Super.
char typedLetter(const SDL_KeyboardEvent& k);
void inputFrame();
void resetInput();
// True when a second copy of the game asked for this one's window since the
// last call (it then comes to the front). Reads at most requestBytesPerCall
// from the pipe, however much others keep writing into it: called once a frame,
// or once a wait while no frames run.
constexpr std::size_t requestBytesPerCall = 64;
bool windowRequested();

// The libraries under SDL (ALSA, Wayland's client) write their complaints
// about a missing device or display straight to stderr, many lines of them;
// the game says it in one. While one lives, stderr goes to /dev/null: only
// around calls made before other threads write (opening video or sound).
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// The display going away under the game: its window destroyed by another
// program, or the connection to the X server lost. Watched from the window's
// making on (on X; elsewhere never seen); the game then ends as on a close.
enum class DisplayLoss { none, windowGone, serverGone };
void watchDisplay(SDL_Window* window);
// Every SDL_SYSWMEVENT passes here.
void noteSystemEvent(const SDL_SysWMmsg& msg);
DisplayLoss displayLoss();
// What stderr is told, in one line (no newline); empty while none.
std::string displayLossLine();
// Says the first request the display refused, if it was not the window's end;
// called once every event the display sent has been read.
void sayDisplayTrouble();

// A point in frame-buffer pixels as the program's screen coordinates.
void programPoint(int x, int y, int16_t& outX, int16_t& outY);

}  // namespace platform::sdl

namespace platform {
// Sets the window icon from resource ("ICON", 101).
void setWindowIcon(SDL_Window* window);

}  // namespace platform
