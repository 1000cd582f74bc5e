// The SDL2 backend's window, frame timer, messages and display.
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/frame_timer.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_keymap.h"

namespace platform {

namespace {

struct Video {
  bool initialised = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<uint16_t> fb;
  int fbWidth = 240, fbHeight = 320;
  FrameTimer timer;
  bool quitPosted = false;
  int quitCode = 0;
  SDL_GameController* pad = nullptr;
  int lockFd = -1;
};

Video& v() {
  static Video s;
  return s;
}

void ensureInit() {
  Video& s = v();
  if (s.initialised) return;
  // SDL blocks the screensaver by default; we only do that while a replay plays.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_TIMER) != 0)
    SDL_Log("SDL_Init: %s", SDL_GetError());
  s.initialised = true;
  for (int i = 0; i < SDL_NumJoysticks() && !s.pad; ++i)
    if (SDL_IsGameController(i)) s.pad = SDL_GameControllerOpen(i);
}

// The device's screen size, read when the display is opened; other sizes
// exercise the doubled and shrunk modes.
void ensureFrameBuffer() {
  Video& s = v();
  if (!s.fb.empty()) return;
  s.fbWidth = 240;
  s.fbHeight = 320;
  if (const char* d = std::getenv("SKYLANCE_DISPLAY")) {
    if (!std::strcmp(d, "480x640")) {
      s.fbWidth = 480;
      s.fbHeight = 640;
    } else if (!std::strcmp(d, "240x240")) {
      s.fbWidth = 240;
      s.fbHeight = 240;
    }
  }
  s.fb.assign(static_cast<size_t>(s.fbWidth) * s.fbHeight, 0);
}

void toggleFullscreen() {
  Video& s = v();
  if (!s.window) return;
  bool full = SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Turns one SDL event into a shell event; false when it means nothing to the shell.
bool translate(const SDL_Event& e, Event& out) {
  sdl::noteInput(e);
  switch (e.type) {
    case SDL_QUIT:
      out = Event{EventType::Close};
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        out = Event{EventType::Activate};
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        out = Event{EventType::Deactivate};
        return true;
      }
      return false;
    case SDL_KEYDOWN: {
      SDL_Keycode k = e.key.keysym.sym;
      if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))) {
        if (!e.key.repeat) toggleFullscreen();
        return false;
      }
      uint16_t vk = sdl::keyToVk(k);
      if (!vk) return false;
      out = Event{EventType::KeyDown};
      out.key = vk;
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
      uint16_t vk = sdl::buttonToVk(e.cbutton.button);
      if (!vk) return false;
      out = Event{EventType::KeyDown};
      out.key = vk;
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (!v().pad) v().pad = SDL_GameControllerOpen(e.cdevice.which);
      return false;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (v().pad && SDL_GameControllerGetJoystick(v().pad) &&
          SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(v().pad)) == e.cdevice.which) {
        SDL_GameControllerClose(v().pad);
        v().pad = nullptr;
      }
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      out = Event{e.button.clicks >= 2 ? EventType::DoubleTap : EventType::StylusDown};
      sdl::programPoint(e.button.x, e.button.y, out.x, out.y);
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace sdl {
SDL_GameController* gameController() { return v().pad; }
SDL_Window* window() { return v().window; }
SDL_Renderer* renderer() { return v().renderer; }
void frameBufferSize(int& width, int& height) {
  width = v().fbWidth;
  height = v().fbHeight;
}
}  // namespace sdl

bool acquireInstance(std::string_view name) {
  ensureInit();
  if (v().lockFd >= 0) return true;  // this process holds it from an earlier start-up
  std::filesystem::path dir = dataDirectory();
  std::string file = "instance-" + std::string(name) + ".lock";
  int fd = ::open((dir / file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return true;  // no lock possible: better to run than to refuse
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  v().lockFd = fd;
  return true;
}

void createWindow(std::string_view title) {
  ensureInit();
  ensureFrameBuffer();
  Video& s = v();
  // The largest whole-number scale that fits the desktop.
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    while (s.fbWidth * (scale + 1) <= usable.w && s.fbHeight * (scale + 1) <= usable.h - 40) ++scale;
  }
  std::string t = title == "7133" ? std::string("Skylance") : std::string(title);
  s.window = SDL_CreateWindow(t.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.fbWidth * scale,
                              s.fbHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!s.window) {
    SDL_Log("SDL_CreateWindow: %s", SDL_GetError());
    return;
  }
  s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (!s.renderer) return;
  SDL_RenderSetLogicalSize(s.renderer, s.fbWidth, s.fbHeight);
  SDL_RenderSetIntegerScale(s.renderer, SDL_TRUE);
  s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, s.fbWidth,
                                s.fbHeight);
  setWindowIcon(s.window);
}

void startTimer(unsigned periodMs) { v().timer.start(SDL_GetTicks(), periodMs); }
void stopTimer() { v().timer.stop(); }
void postQuit(int code) {
  v().quitPosted = true;
  v().quitCode = code;
}

bool waitEvent(Event& out) {
  Video& s = v();
  for (;;) {
    if (s.quitPosted) {
      s.quitPosted = false;
      out = Event{EventType::Quit};
      out.code = s.quitCode;
      return true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (translate(e, out)) return true;
    uint32_t now = SDL_GetTicks();
    if (s.timer.take(now)) {
      sdl::inputFrame();
      out = Event{EventType::Tick};
      return true;
    }
    int wait = s.timer.running() ? static_cast<int>(s.timer.remaining(now)) : 100;
    if (wait < 1) wait = 1;
    if (SDL_WaitEventTimeout(&e, wait) && translate(e, out)) return true;
  }
}

void setShellVisible(bool) {}

RawFrameBuffer rawFrameBuffer() {
  ensureInit();
  ensureFrameBuffer();
  return {v().fb.data(), v().fbWidth, v().fbHeight};
}
void openDisplay() {}
// The window goes with the display; a later start-up opens both afresh.
void closeDisplay() {
  Video& s = v();
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  s.texture = nullptr;
  s.renderer = nullptr;
  s.window = nullptr;
  s.fb.clear();
  s.timer.stop();
  s.quitPosted = false;
  sdl::resetInput();
}
void suspendDisplay() {}
void resumeDisplay() {}
uint16_t* beginDraw() { return v().fb.data(); }
void endDraw() {}

void presentFrame() {
  Video& s = v();
  if (!s.renderer || !s.texture) return;
  SDL_UpdateTexture(s.texture, nullptr, s.fb.data(), s.fbWidth * 2);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
}

}  // namespace platform
