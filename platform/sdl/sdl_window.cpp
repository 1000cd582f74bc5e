// The SDL2 backend's window, frame timer, messages and display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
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
  // Shell events made from SDL events and not yet handed out (a letter key
  // makes two).
  std::deque<Event> ready;
  bool lossSaid = false;  // the display went, and stderr was told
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
  // Video waits for the window and sound for openAudio: each fails in its own way.
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) SDL_Log("SDL_Init: %s", SDL_GetError());
  s.initialised = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;  // keys and mouse only
  for (int i = 0; i < SDL_NumJoysticks() && !s.pad; ++i)
    if (SDL_IsGameController(i)) s.pad = SDL_GameControllerOpen(i);
}

// A game that cannot show itself says so and ends, at once, rather than run on
// with no window.
[[noreturn]] void noWindow(const char* what, const char* why) {
  std::fprintf(stderr, "skylance: cannot open the game's window: %s (%s)\n", what, why);
  SDL_Quit();
  std::exit(1);
}

constexpr const char* windowClass = "skylance";

// Names the displays the environment points at, which SDL tried: a stale one
// (an ssh session that has ended) shows as what it is.
std::string noDisplay() {
  std::string tried;
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(var);
    if (!value || !*value) continue;
    tried += std::string(tried.empty() ? "" : " or ") + var + "=" + value;
  }
  return tried.empty() ? "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)"
                       : "no display found at " + tried;
}

// SDL_VIDEODRIVER (a list, as SDL reads it) names the driver.
bool driverAskedFor(const char* driver) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!asked) return false;
  const std::size_t n = std::strlen(driver);
  for (const char* p = asked; *p;) {
    const char* end = std::strchr(p, ',');
    const std::size_t len = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if (len == n && SDL_strncasecmp(p, driver, n) == 0) return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

void ensureVideo() {
  ensureInit();
  if (SDL_WasInit(SDL_INIT_VIDEO)) return;
  // The desktop entry's StartupWMClass, whatever name the program was started
  // by: a dock ties the window to the entry's icon through it.
  setenv("SDL_VIDEO_X11_WMCLASS", windowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", windowClass, 0);
  int failed;
  {
    sdl::QuietStderr quiet;
    failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (failed != 0) noWindow(noDisplay().c_str(), SDL_GetError());
  // Where no display answers SDL falls back on drivers whose windows nobody
  // sees; those serve only when asked for by name (tests, recordings).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) && !driverAskedFor(driver)) {
    const std::string why = std::string("only SDL's ") + driver + " video driver, which shows nothing, was found";
    noWindow(noDisplay().c_str(), why.c_str());
  }
  // The game reads keys, not text: no input method gets between it and them.
  SDL_StopTextInput();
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

// The window, while its display stands: one that has gone is asked nothing
// more (its library would complain of every call, or wait on an answer for good).
bool windowStands() { return v().window && sdl::displayLoss() == sdl::DisplayLoss::none; }

void toggleFullscreen() {
  Video& s = v();
  if (!windowStands()) return;
  bool full = SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Shows the last frame again: what the window needs after another window or
// the desktop painted over it, whether or not the game is running frames.
void repaint() {
  Video& s = v();
  if (!s.renderer || !s.texture || !windowStands()) return;
  if (SDL_GetWindowFlags(s.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) return;
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
}

// A second copy of the game asked for this one.
void bringToFront() {
  Video& s = v();
  if (!windowStands()) return;
  SDL_ShowWindow(s.window);
  if (SDL_GetWindowFlags(s.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(s.window);
  SDL_RaiseWindow(s.window);
}

void emit(const Event& e) { v().ready.push_back(e); }

void emitKey(uint16_t vk) {
  Event e{EventType::KeyDown};
  e.key = vk;
  emit(e);
}

// Turns one SDL event into the shell events it means, if any.
void translate(const SDL_Event& e) {
  sdl::noteInput(e);
  switch (e.type) {
    case SDL_QUIT:
      emit(Event{EventType::Close});
      break;
    case SDL_SYSWMEVENT:
      if (e.syswm.msg) sdl::noteSystemEvent(*e.syswm.msg);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          emit(Event{EventType::Activate});
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          emit(Event{EventType::Deactivate});
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          repaint();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      if (sdl::fullScreenShortcut(e.key)) {
        if (!e.key.repeat) toggleFullscreen();
        break;
      }
      if (uint16_t vk = sdl::keyToVk(e.key.keysym.sym)) emitKey(vk);
      if (char letter = sdl::typedLetter(e.key)) {
        Event typed{EventType::Letter};
        typed.key = static_cast<uint16_t>(letter);
        emit(typed);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      if (uint16_t vk = sdl::buttonToVk(e.cbutton.button)) emitKey(vk);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (!v().pad) v().pad = SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (v().pad && SDL_GameControllerGetJoystick(v().pad) &&
          SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(v().pad)) == e.cdevice.which) {
        SDL_GameControllerClose(v().pad);
        v().pad = nullptr;
      }
      break;
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.button != SDL_BUTTON_LEFT) break;
      Event tap{e.button.clicks >= 2 ? EventType::DoubleTap : EventType::StylusDown};
      sdl::programPoint(e.button.x, e.button.y, tap.x, tap.y);
      emit(tap);
      break;
    }
    default:
      break;
  }
}

}  // namespace

namespace sdl {
void openVideo() { ensureVideo(); }
SDL_GameController* gameController() { return v().pad; }
SDL_Window* window() { return v().window; }
SDL_Renderer* renderer() { return v().renderer; }
void frameBufferSize(int& width, int& height) {
  width = v().fbWidth;
  height = v().fbHeight;
}
}  // namespace sdl

void createWindow(std::string_view title) {
  ensureVideo();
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
  if (!s.window) noWindow("the display refused it", SDL_GetError());
  s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (!s.renderer) noWindow("nothing can draw in it", SDL_GetError());
  SDL_RenderSetLogicalSize(s.renderer, s.fbWidth, s.fbHeight);
  SDL_RenderSetIntegerScale(s.renderer, SDL_TRUE);
  s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, s.fbWidth,
                                s.fbHeight);
  if (!s.texture) noWindow("nothing can draw in it", SDL_GetError());
  SDL_UpdateTexture(s.texture, nullptr, s.fb.data(), s.fbWidth * 2);  // black until the first frame
  setWindowIcon(s.window);
  sdl::watchDisplay(s.window);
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
    // Gone under the game: said once, and closed as the player would close
    // it, so that it keeps what a close keeps; the status says it ended so.
    if (!s.lossSaid && sdl::displayLoss() != sdl::DisplayLoss::none) {
      s.lossSaid = true;
      std::fprintf(stderr, "%s\n", sdl::displayLossLine().c_str());
      emit(Event{EventType::Close});
    }
    if (s.quitPosted) {
      s.quitPosted = false;
      out = Event{EventType::Quit};
      out.code = s.quitCode == 0 && s.lossSaid ? 1 : s.quitCode;
      return true;
    }
    if (!s.ready.empty()) {
      out = s.ready.front();
      s.ready.pop_front();
      return true;
    }
    SDL_Event e;
    bool any = false;
    while (!any && SDL_PollEvent(&e)) {
      translate(e);
      any = !s.ready.empty();
    }
    if (any) continue;
    sdl::sayDisplayTrouble();
    uint32_t now = SDL_GetTicks();
    if (s.timer.take(now)) {
      sdl::inputFrame();
      if (sdl::windowRequested()) bringToFront();
      out = Event{EventType::Tick};
      return true;
    }
    // No frames run (the game is suspended): a request is still answered.
    if (!s.timer.running() && sdl::windowRequested()) bringToFront();
    int wait = s.timer.running() ? static_cast<int>(s.timer.remaining(now)) : 100;
    if (wait < 1) wait = 1;
    if (SDL_WaitEventTimeout(&e, wait)) translate(e);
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
  // The process ends next, and takes a window whose display went with it.
  if (windowStands()) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
  }
  s.texture = nullptr;
  s.renderer = nullptr;
  s.window = nullptr;
  s.fb.clear();
  s.timer.stop();
  s.quitPosted = false;
  s.ready.clear();
  sdl::resetInput();
}
// The frames stop: the window keeps showing the last one (see translate).
void suspendDisplay() { repaint(); }
void resumeDisplay() {}
uint16_t* beginDraw() { return v().fb.data(); }
void endDraw() {}

void presentFrame() {
  Video& s = v();
  if (!s.renderer || !s.texture || !windowStands()) return;
  SDL_UpdateTexture(s.texture, nullptr, s.fb.data(), s.fbWidth * 2);
  repaint();
}

}  // namespace platform
