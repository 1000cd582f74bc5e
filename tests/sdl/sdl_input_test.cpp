// The SDL backend's input on SDL's dummy video driver: SDL events go in through
// SDL's own queue (where the renderer turns mouse positions into frame-buffer
// pixels) and come out of waitEvent and isKeyHeld as the device's keys and stylus.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/load_progress.h"
#include "engine/loading_scene.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "game/content/loader.h"
#include "app/game_app.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_keymap.h"
#include "engine/sprites/soft_keyboard.h"
#include "screens/high_score_scene.h"
#include "screens/mode_select_scene.h"
#include "screens/name_entry_scene.h"
#include "screens/options_scene.h"
#include "game/records.h"
#include "screens/title_scene.h"
#include "tests/sdl/run_game.h"

namespace {

// Before SDL starts and before the data folder is first asked for.
const bool environmentSet = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // One folder per process: ctest runs these side by side, and a second game
  // in one folder finds the first one's lock.
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("skylance-sdl-tests-" + std::to_string(getpid()));
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  std::filesystem::create_directories(home, ec);
  setenv("SKYLANCE_HOME", home.c_str(), 1);
  return true;
}();

// A fresh window for the device screen `display` ("" for 240x320).
void openWindow(const char* display) {
  ASSERT_TRUE(environmentSet);
  platform::closeDisplay();
  if (*display)
    setenv("SKYLANCE_DISPLAY", display, 1);
  else
    unsetenv("SKYLANCE_DISPLAY");
  platform::createWindow("test");
  ASSERT_NE(platform::sdl::window(), nullptr) << SDL_GetError();
  ASSERT_NE(platform::sdl::renderer(), nullptr) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

Uint32 windowId() { return SDL_GetWindowID(platform::sdl::window()); }

void pushKey(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = type;
  e.key.windowID = windowId();
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  e.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void pushButton(Uint32 type, int button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = static_cast<Uint8>(button);
  e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// A left click at a point of the window, in window coordinates.
void pushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = windowId();
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The pointer moving to a point of the window, with `buttons` held.
void pushMotion(int x, int y, Uint32 buttons) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = windowId();
  e.motion.state = buttons;
  e.motion.x = x;
  e.motion.y = y;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void pushWindowEvent(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.windowID = windowId();
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The window point over the middle of device pixel (x, y).
void windowPoint(int x, int y, int& wx, int& wy) {
  SDL_Rect view;
  float scaleX, scaleY;
  SDL_RenderGetViewport(platform::sdl::renderer(), &view);
  SDL_RenderGetScale(platform::sdl::renderer(), &scaleX, &scaleY);
  wx = static_cast<int>((view.x + x + 0.5f) * scaleX);
  wy = static_cast<int>((view.y + y + 0.5f) * scaleY);
}

// Every shell event the queued SDL events make, until the queue is empty.
std::vector<platform::Event> drain() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  std::vector<platform::Event> out;
  platform::Event e;
  while (platform::waitEvent(e) && e.type != platform::EventType::Close) out.push_back(e);
  return out;
}

// The backend's next frame tick (on a short real timer).
void nextFrame() {
  drain();
  platform::startTimer(1);
  platform::Event e;
  while (platform::waitEvent(e) && e.type != platform::EventType::Tick) {
  }
  platform::stopTimer();
}

std::vector<uint16_t> keyDowns(const std::vector<platform::Event>& events) {
  std::vector<uint16_t> keys;
  for (const platform::Event& e : events)
    if (e.type == platform::EventType::KeyDown) keys.push_back(e.key);
  return keys;
}

TEST(SdlKeys, TheDefaultButtonsAndEveryKeyKeySetCanAssign) {
  openWindow("");
  struct Case {
    SDL_Keycode key;
    uint16_t vk;
  } cases[] = {
      {SDLK_RETURN, 0x0D}, {SDLK_SPACE, 0x0D},   {SDLK_KP_ENTER, 0x0D},  // A: super fire
      {SDLK_ESCAPE, 0xC3},                                               // B: menu
      {SDLK_z, 0xC1},                                                    // C: bomb
      {SDLK_c, 0xC4},                                                    // D: scouts
      {SDLK_x, 0xC2},                                                    // spare
      {SDLK_LEFT, 37},     {SDLK_UP, 38},        {SDLK_RIGHT, 39},     {SDLK_DOWN, 40},
      {SDLK_BACKSPACE, 0x77}, {SDLK_DELETE, 0x78},  // the soft keyboard's delete codes
      {SDLK_a, 'A'},       {SDLK_k, 'K'},        {SDLK_y, 'Y'},        {SDLK_v, 'V'},
      {SDLK_0, '0'},       {SDLK_9, '9'},        {SDLK_2, '2'},        {SDLK_8, '8'},
      {SDLK_KP_0, '0'},    {SDLK_KP_5, '5'},     {SDLK_KP_9, '9'},
      {SDLK_KP_8, 38},     {SDLK_KP_2, 40},      {SDLK_KP_4, 37},      {SDLK_KP_6, 39},  // as the keypad's arrows
      {SDLK_LSHIFT, 0x10}, {SDLK_RCTRL, 0x11},   {SDLK_TAB, 0x09},     {SDLK_COMMA, 0xBC},
  };
  for (const Case& c : cases) {
    pushKey(SDL_KEYDOWN, c.key);
    EXPECT_EQ(keyDowns(drain()), std::vector<uint16_t>{c.vk}) << SDL_GetKeyName(c.key);
    nextFrame();
    EXPECT_TRUE(platform::isKeyHeld(c.vk)) << SDL_GetKeyName(c.key);
    pushKey(SDL_KEYUP, c.key);
    drain();
    EXPECT_FALSE(platform::isKeyHeld(c.vk)) << SDL_GetKeyName(c.key);
  }
  // The settings' defaults are what the table gives the first keys of each button.
  resetEngineSettings();
  EXPECT_EQ(platform::sdl::keyToVk(SDLK_RETURN), keyA);
  EXPECT_EQ(platform::sdl::keyToVk(SDLK_ESCAPE), keyB);
  EXPECT_EQ(platform::sdl::keyToVk(SDLK_z), keyC);
  EXPECT_EQ(platform::sdl::keyToVk(SDLK_c), keyD);
  // Full screen is the window's business, not a key of the device.
  pushKey(SDL_KEYDOWN, SDLK_F11);
  pushKey(SDL_KEYDOWN, SDLK_F11);  // and back
  EXPECT_TRUE(keyDowns(drain()).empty());
  // Every key in the table gives a code KEY SET accepts (it refuses 0 and 132;
  // the arrows only move its cursor).
  for (const platform::sdl::KeyBinding& b : platform::sdl::keyBindings) {
    EXPECT_NE(b.vk, 0) << SDL_GetKeyName(b.key);
    EXPECT_NE(b.vk, 132) << SDL_GetKeyName(b.key);
    // and that a settings file may hold without reading as damaged
    if (b.vk < platform::keys::Left || b.vk > platform::keys::Down) {
      EXPECT_TRUE(isButtonKey(static_cast<uint8_t>(b.vk))) << SDL_GetKeyName(b.key);
    }
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) EXPECT_TRUE(isButtonKey(letter));
}

// Every device key held now, as the game would read it.
std::vector<uint16_t> heldKeys() {
  std::vector<uint16_t> held;
  for (unsigned vk = 1; vk < 256; ++vk)
    if (platform::isKeyHeld(static_cast<uint16_t>(vk))) held.push_back(static_cast<uint16_t>(vk));
  return held;
}

TEST(SdlKeys, FullScreenShortcutsToggleTheWindowAndPressNoButton) {
  openWindow("");
  struct Case {
    SDL_Keycode key;
    Uint16 mod;
  } cases[] = {{SDLK_RETURN, KMOD_LALT}, {SDLK_RETURN, KMOD_RALT}, {SDLK_KP_ENTER, KMOD_LALT}, {SDLK_F11, KMOD_NONE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key) + std::string(c.mod ? " with Alt" : ""));
    for (bool full : {true, false}) {
      pushKey(SDL_KEYDOWN, c.key, c.mod);
      pushKey(SDL_KEYUP, c.key);  // Alt may go up first: the release has none
      std::vector<platform::Event> events = drain();
      EXPECT_TRUE(events.empty()) << events.size() << " events";
      nextFrame();
      EXPECT_EQ(heldKeys(), std::vector<uint16_t>{}) << "a tap reads as held through the next frame";
      EXPECT_EQ((SDL_GetWindowFlags(platform::sdl::window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0, full);
    }
  }
  // Held through the shortcut, A stays down until its own key goes up.
  pushKey(SDL_KEYDOWN, SDLK_SPACE);
  pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
  pushKey(SDL_KEYUP, SDLK_RETURN);
  drain();
  nextFrame();
  EXPECT_EQ(heldKeys(), std::vector<uint16_t>{VK::Return});
  pushKey(SDL_KEYUP, SDLK_SPACE);
  drain();
  EXPECT_EQ(heldKeys(), std::vector<uint16_t>{});
  pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);  // and back to a window
  pushKey(SDL_KEYUP, SDLK_RETURN);
  drain();
  EXPECT_FALSE(SDL_GetWindowFlags(platform::sdl::window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST(SdlKeys, TheKeypadSteersAsItsArrowsShowAndTheTopRowAsThePhoneDoes) {
  openWindow("");
  struct Case {
    std::vector<SDL_Keycode> keys;
    int angle;  // 270 up, 90 down, 180 left, 0 right
  } cases[] = {
      {{SDLK_KP_8}, 270}, {{SDLK_KP_2}, 90}, {{SDLK_KP_4}, 180}, {{SDLK_KP_6}, 0},
      {{SDLK_KP_8, SDLK_KP_6}, 315}, {{SDLK_KP_2, SDLK_KP_4}, 135},
      {{SDLK_2}, 270}, {{SDLK_8}, 90}, {{SDLK_4}, 180}, {{SDLK_6}, 0},
      {{SDLK_UP}, 270}, {{SDLK_DOWN}, 90},
  };
  for (const Case& c : cases) {
    std::string name;
    for (SDL_Keycode k : c.keys) {
      name += SDL_GetKeyName(k) + std::string(" ");
      pushKey(SDL_KEYDOWN, k);
    }
    nextFrame();
    EXPECT_EQ(padAngle(), c.angle) << name;
    for (SDL_Keycode k : c.keys) pushKey(SDL_KEYUP, k);
    drain();
    EXPECT_EQ(padAngle(), -1) << name;
  }
}

TEST(SdlKeys, LetterKeysAlsoSayWhichLetterTheyType) {
  openWindow("");
  struct Case {
    SDL_Keycode key;
    Uint16 mod;
    uint16_t vk;
    char letter;  // 0 for none
  } cases[] = {
      {SDLK_k, KMOD_NONE, 'K', 'k'},        {SDLK_a, KMOD_LSHIFT, 'A', 'a'},  {SDLK_a, KMOD_CAPS, 'A', 'a'},
      {SDLK_z, KMOD_NONE, 0xC1, 'z'},       {SDLK_c, KMOD_NONE, 0xC4, 'c'},   {SDLK_x, KMOD_NONE, 0xC2, 'x'},
      {SDLK_k, KMOD_LCTRL, 'K', 0},         {SDLK_k, KMOD_RALT, 'K', 0},      {SDLK_k, KMOD_LGUI, 'K', 0},
      {SDLK_2, KMOD_NONE, '2', 0},          {SDLK_SPACE, KMOD_NONE, 0x0D, 0}, {SDLK_BACKSPACE, KMOD_NONE, 0x77, 0},
  };
  for (const Case& c : cases) {
    pushKey(SDL_KEYDOWN, c.key, c.mod);
    std::vector<platform::Event> events = drain();
    ASSERT_FALSE(events.empty()) << SDL_GetKeyName(c.key);
    EXPECT_EQ(events[0].type, platform::EventType::KeyDown) << SDL_GetKeyName(c.key);
    EXPECT_EQ(events[0].key, c.vk) << SDL_GetKeyName(c.key);
    ASSERT_EQ(events.size(), c.letter ? 2u : 1u) << SDL_GetKeyName(c.key) << " mod " << c.mod;
    if (c.letter) {
      EXPECT_EQ(events[1].type, platform::EventType::Letter);
      EXPECT_EQ(events[1].key, static_cast<uint16_t>(c.letter));
    }
    pushKey(SDL_KEYUP, c.key);
    drain();
  }
}

TEST(SdlKeys, GamepadButtonsAreTheDeviceButtons) {
  openWindow("");
  struct Case {
    int button;
    uint16_t vk;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_A, 0x0D},     {SDL_CONTROLLER_BUTTON_START, 0xC3}, {SDL_CONTROLLER_BUTTON_BACK, 0xC3},
      {SDL_CONTROLLER_BUTTON_B, 0xC1},     {SDL_CONTROLLER_BUTTON_X, 0xC4},     {SDL_CONTROLLER_BUTTON_Y, 0xC2},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, 38}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 37},
  };
  for (const Case& c : cases) {
    pushButton(SDL_CONTROLLERBUTTONDOWN, c.button);
    EXPECT_EQ(keyDowns(drain()), std::vector<uint16_t>{c.vk}) << c.button;
    nextFrame();
    EXPECT_TRUE(platform::isKeyHeld(c.vk));
    pushButton(SDL_CONTROLLERBUTTONUP, c.button);
    drain();
    EXPECT_FALSE(platform::isKeyHeld(c.vk)) << c.button;
  }
}

TEST(SdlKeys, ATapBetweenTwoFramesIsHeldThroughTheNextFrameOnly) {
  openWindow("");
  nextFrame();
  pushKey(SDL_KEYDOWN, SDLK_DOWN);
  pushKey(SDL_KEYUP, SDLK_DOWN);
  drain();
  nextFrame();
  EXPECT_TRUE(platform::isKeyHeld(VK::Down)) << "the frame after the tap sees it";
  EXPECT_TRUE(platform::isKeyHeld(VK::Down)) << "as often as it asks";
  nextFrame();
  EXPECT_FALSE(platform::isKeyHeld(VK::Down));

  // Two desktop keys for one device key: it is up only when both are.
  pushKey(SDL_KEYDOWN, SDLK_RETURN);
  pushKey(SDL_KEYDOWN, SDLK_SPACE);
  pushKey(SDL_KEYUP, SDLK_RETURN);
  nextFrame();
  EXPECT_TRUE(platform::isKeyHeld(VK::Return));
  pushKey(SDL_KEYUP, SDLK_SPACE);
  drain();
  EXPECT_FALSE(platform::isKeyHeld(VK::Return)) << "a held key lets go at once, with no latch";

  // A quick click of the mouse is a quick touch of the stylus.
  pushMouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  pushMouse(SDL_MOUSEBUTTONUP, 10, 10);
  drain();
  nextFrame();
  EXPECT_TRUE(platform::isKeyHeld(VK::LButton));
  nextFrame();
  EXPECT_FALSE(platform::isKeyHeld(VK::LButton));

  // Losing the focus lets go of everything (its releases go to another window).
  pushKey(SDL_KEYDOWN, SDLK_z);
  drain();
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  lost.window.windowID = windowId();
  SDL_PushEvent(&lost);
  drain();
  EXPECT_FALSE(platform::isKeyHeld(platform::keys::App1));
}

TEST(SdlStylus, StaysWhereItWasLiftedWhileThePointerHovers) {
  openWindow("");
  auto at = [](int x, int y) {
    int16_t sx, sy;
    platform::stylusPosition(sx, sy);
    return sx == x && sy == y;
  };
  int wx, wy;
  windowPoint(20, 30, wx, wy);
  pushMotion(wx, wy, 0);
  drain();
  EXPECT_FALSE(at(20, 30)) << "hovering is not touching";
  pushMouse(SDL_MOUSEBUTTONDOWN, wx, wy);
  drain();
  EXPECT_TRUE(at(20, 30));
  windowPoint(60, 70, wx, wy);
  pushMotion(wx, wy, SDL_BUTTON_LMASK);  // dragged
  drain();
  EXPECT_TRUE(at(60, 70));
  pushMouse(SDL_MOUSEBUTTONUP, wx, wy);
  windowPoint(200, 300, wx, wy);
  pushMotion(wx, wy, 0);  // the hand moves on before the menu reads the tap
  drain();
  EXPECT_TRUE(at(60, 70));
  nextFrame();
  EXPECT_TRUE(platform::isKeyHeld(VK::LButton)) << "the tap reads as held this frame";
  pushMotion(wx + 4, wy + 4, 0);
  drain();
  EXPECT_TRUE(at(60, 70));
  nextFrame();
  EXPECT_TRUE(at(60, 70));
}

// Fills the frame buffer with one coordinate of each device pixel, shows it and
// reads back which device pixel the window shows at (wx, wy).
int shownCoordinate(int wx, int wy, bool column) {
  platform::RawFrameBuffer fb = platform::rawFrameBuffer();
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x) fb.pixels[y * fb.width + x] = static_cast<uint16_t>(column ? x : y);
  platform::presentFrame();
  uint16_t px = 0;
  SDL_Rect at{wx, wy, 1, 1};
  EXPECT_EQ(SDL_RenderReadPixels(platform::sdl::renderer(), &at, SDL_PIXELFORMAT_RGB565, &px, 2), 0)
      << SDL_GetError();
  return px;
}

TEST(SdlStylus, LandsOnThePixelUnderThePointerInEveryScreenAndWindowSize) {
  struct Screen {
    const char* display;
    int width, height;
  } screens[] = {{"", 240, 320}, {"480x640", 480, 640}, {"240x240", 240, 240}};
  for (const Screen& screen : screens) {
    openWindow(screen.display);
    for (int size : {0, 1, 2}) {
      SCOPED_TRACE(std::string(screen.display) + " window " + std::to_string(size));
      SDL_Window* w = platform::sdl::window();
      if (size == 1) SDL_SetWindowSize(w, screen.width * 2 + 37, screen.height * 3 + 11);  // letterboxed
      if (size == 2) SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
      drain();  // the renderer follows the window's new size
      int ww, wh;
      SDL_GetRendererOutputSize(platform::sdl::renderer(), &ww, &wh);
      if (size > 0) {
        EXPECT_GT(ww, screen.width) << "the window has grown";
      }
      // Points spread over the picture (where the renderer puts it only picks
      // them; what lies under each is read back from the window).
      SDL_Rect view;
      float scaleX, scaleY;
      SDL_RenderGetViewport(platform::sdl::renderer(), &view);
      SDL_RenderGetScale(platform::sdl::renderer(), &scaleX, &scaleY);
      for (auto [fx, fy] : {std::pair{0.5, 0.5}, std::pair{0.1, 0.9}, std::pair{0.93, 0.07}, std::pair{0.0, 0.0},
                            std::pair{0.999, 0.999}}) {
        const int wx = static_cast<int>((view.x + fx * view.w) * scaleX);
        const int wy = static_cast<int>((view.y + fy * view.h) * scaleY);
        const int dx = shownCoordinate(wx, wy, true), dy = shownCoordinate(wx, wy, false);
        pushMouse(SDL_MOUSEBUTTONDOWN, wx, wy);
        std::vector<platform::Event> events = drain();
        ASSERT_EQ(events.size(), 1u);
        ASSERT_EQ(events[0].type, platform::EventType::StylusDown);
        // The 480x640 screen reports the 240x320 coordinates the program draws in.
        const int scale = screen.width == 480 ? 2 : 1;
        EXPECT_EQ(events[0].x, dx / scale) << "at window " << wx << ", " << wy;
        EXPECT_EQ(events[0].y, dy / scale) << "at window " << wx << ", " << wy;
        int16_t sx, sy;
        platform::stylusPosition(sx, sy);
        EXPECT_EQ(sx, events[0].x);
        EXPECT_EQ(sy, events[0].y);
        pushMouse(SDL_MOUSEBUTTONUP, wx, wy);
        drain();
      }
      // Outside the picture the stylus is at its nearest edge.
      pushMouse(SDL_MOUSEBUTTONDOWN, ww - 1, wh - 1);
      std::vector<platform::Event> events = drain();
      ASSERT_EQ(events.size(), 1u);
      const int scale = screen.width == 480 ? 2 : 1;
      EXPECT_EQ(events[0].x, screen.width / scale - 1);
      EXPECT_EQ(events[0].y, screen.height / scale - 1);
      pushMouse(SDL_MOUSEBUTTONUP, ww - 1, wh - 1);
      drain();
      if (size == 2) SDL_SetWindowFullscreen(w, 0);
    }
  }
  // The square screen's picture is the field shrunk into columns 30-209; the
  // engine maps the stylus back into the field.
  openWindow("240x240");
  Surface* back = Surface::createDisplay();
  back->freePixels();
  delete back;
  ASSERT_EQ(displayMode, 2);
  uint16_t x, y;
  mapStylus(120, 120, x, y);
  EXPECT_EQ(x, 119);
  EXPECT_EQ(y, 159);
  displayMode = 0;
  openWindow("");
}

// What the window shows at device pixel (x, y).
uint16_t shownPixel(int x, int y) {
  int wx, wy;
  windowPoint(x, y, wx, wy);
  uint16_t px = 0;
  SDL_Rect at{wx, wy, 1, 1};
  EXPECT_EQ(SDL_RenderReadPixels(platform::sdl::renderer(), &at, SDL_PIXELFORMAT_RGB565, &px, 2), 0)
      << SDL_GetError();
  return px;
}

TEST(SdlWindow, ShowsTheLastFrameAgainWhenUncoveredWithNoFramesRunning) {
  openWindow("");
  platform::RawFrameBuffer fb = platform::rawFrameBuffer();
  for (int i = 0; i < fb.width * fb.height; ++i) fb.pixels[i] = static_cast<uint16_t>(0x1234 + i);
  platform::presentFrame();
  const uint16_t frame = shownPixel(100, 150);
  ASSERT_EQ(frame, static_cast<uint16_t>(0x1234 + 150 * fb.width + 100));
  for (Uint8 event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
    // Another window's picture over ours.
    SDL_SetRenderDrawColor(platform::sdl::renderer(), 255, 0, 0, 255);
    SDL_RenderClear(platform::sdl::renderer());
    SDL_RenderPresent(platform::sdl::renderer());
    ASSERT_EQ(shownPixel(100, 150), 0xF800);
    fb.pixels[150 * fb.width + 100] = 0;  // drawn into, not presented: not shown
    pushWindowEvent(event);
    drain();  // no timer runs: the game is suspended
    EXPECT_EQ(shownPixel(100, 150), frame) << int(event);
  }
  // Suspending leaves the last frame up as well.
  SDL_RenderClear(platform::sdl::renderer());
  SDL_RenderPresent(platform::sdl::renderer());
  platform::suspendDisplay();
  EXPECT_EQ(shownPixel(100, 150), frame);
  platform::resumeDisplay();
}

// From the desktop, or from a shell with no display (a console, an ssh
// session, one whose forwarded display has gone): the running game is found
// all the same, and the second copy needs no display of its own.
TEST(SdlWindow, ASecondCopyOfTheGameBringsThisWindowBackAndEndsWithStatusZero) {
  openWindow("");
  ASSERT_TRUE(platform::acquireInstance("7133")) << "this process is the first copy";
  SDL_Window* w = platform::sdl::window();
  const std::filesystem::path home = platform::dataDirectory();
  const sdl_test::Environment noDisplay = {{"SDL_VIDEODRIVER", std::nullopt},
                                           {"DISPLAY", std::nullopt},
                                           {"WAYLAND_DISPLAY", std::nullopt},
                                           // Were it to look, the console's screen stays the desktop's.
                                           {"SDL_KMSDRM_REQUIRE_DRM_MASTER", "1"}};
  sdl_test::Environment staleDisplay = noDisplay;
  staleDisplay["DISPLAY"] = sdl_test::deadDisplay();
  const struct {
    const char* from;
    sdl_test::Environment env;
  } cases[] = {
      {"the same desktop", {}},
      {"no display", noDisplay},
      {"a display nobody answers on", staleDisplay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    SDL_HideWindow(w);
    drain();
    ASSERT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);
    sdl_test::Environment env = c.env;
    env["SKYLANCE_HOME"] = home.string();
    const sdl_test::GameRun second = sdl_test::runGame(env, home, sdl_test::endLimitMs);
    ASSERT_TRUE(second.started);
    EXPECT_TRUE(second.endedByItself) << second.err;
    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(sdl_test::lines(second.err),
              std::vector<std::string>{"skylance: Skylance is already running; its window is brought to the front"});
    drain();
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) << "the request reached this copy";
    // One request, answered once.
    SDL_HideWindow(w);
    drain();
    EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);
  }
  SDL_ShowWindow(w);
  drain();
}

// Others keep the pipe full as fast as it is read: each frame costs one read
// of a bounded size, a request among the bytes still brings the window back,
// and the frames go on.
TEST(SdlWindow, APipeKeptFullIsReadABoundedAmountEachFrame) {
  openWindow("");
  ASSERT_TRUE(platform::acquireInstance("7133"));
  const std::string pipe = (platform::dataDirectory() / "instance-7133.pipe").string();
  const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0) << "this copy listens";
  auto fill = [&] {
    const std::string chunk(4096, 'r');
    while (::write(writer, chunk.data(), chunk.size()) > 0) {
    }
    while (::write(writer, "r", 1) > 0) {
    }
  };
  auto queued = [&] {
    int n = -1;
    return ::ioctl(writer, FIONREAD, &n) == 0 ? n : -1;
  };
  SDL_Window* w = platform::sdl::window();
  SDL_HideWindow(w);
  platform::startTimer(1);
  for (int frame = 0; frame < 20; ++frame) {
    fill();
    const int before = queued();
    ASSERT_GT(before, static_cast<int>(platform::sdl::requestBytesPerCall)) << "full";
    platform::Event e;
    while (platform::waitEvent(e) && e.type != platform::EventType::Tick) {
    }
    const int taken = before - queued();
    EXPECT_GT(taken, 0) << "frame " << frame;
    EXPECT_LE(taken, static_cast<int>(platform::sdl::requestBytesPerCall)) << "frame " << frame;
  }
  platform::stopTimer();
  EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) << "the requests reached this copy";
  // Emptied for the tests after this one.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  char buffer[4096];
  while (reader >= 0 && ::read(reader, buffer, sizeof buffer) > 0) {
  }
  if (reader >= 0) ::close(reader);
  ::close(writer);
  drain();
}

// ---------------------------------------------------------------- the game itself

class SdlGame : public ::testing::Test {
 protected:
  // Runs the game's frames as its message loop would, n frame ticks.
  // The dummy video driver's focus changes mean nothing here, and one that
  // suspended the game would stop its frame timer for good.
  void frames(int n) {
    platform::Event e;
    const uint32_t giveUp = SDL_GetTicks() + 60000;
    while (n > 0 && platform::waitEvent(e)) {
      if (e.type == platform::EventType::Tick) --n;
      if (e.type == platform::EventType::Activate || e.type == platform::EventType::Deactivate) continue;
      app.dispatch(e);
      if (SDL_TICKS_PASSED(SDL_GetTicks(), giveUp)) FAIL() << "no frame for a minute";
    }
  }
  // Down and up again before the next frame: shorter than any frame.
  void tap(SDL_Keycode key) {
    pushKey(SDL_KEYDOWN, key);
    pushKey(SDL_KEYUP, key);
    frames(2);
  }
  bool waitFor(Scene* s, int limit) {
    for (int n = 0; n < limit && currentScene != s; ++n) frames(1);
    return currentScene == s;
  }

  // The game's start-up as the program runs it, up to the title menu.
  void startToTheTitle() {
    ASSERT_TRUE(environmentSet);
    platform::closeDisplay();
    unsetenv("SKYLANCE_DISPLAY");
    currentScene = nullptr;
    transitionRunning = nullptr;
    configFile = nullptr;
    resetEngineSettings();
    resetKeyRepeat();
    loadProgress = 0;
    loadingFirstCall = 0;
    titleIntroCounter = 0;
    titleSelectedItem = 0;
    optionState = OptionState{};
    topTenEasy = topTenNormal = topTenHard = HighScoreTable{};
    std::error_code ec;
    std::filesystem::remove(platform::dataDirectory() / "config.dat", ec);  // an earlier test's settings
    ASSERT_TRUE(app.startup());
    backBuffer = renderTarget;
    ASSERT_TRUE(waitFor(TitleScene::instance(), 2000));
    joinLoader();
  }
  void TearDown() override {
    app.shutdown();
    for (Scene* s : std::initializer_list<Scene*>{GameScene::instance(), TitleScene::instance(),
                                                  OptionScene::instance(), ModeSelectScene::instance(),
                                                  NameEntryScene::instance(), HighScoreScene::instance()})
      s->reset();
    GameScene::instance()->subject = nullptr;
    currentScene = nullptr;
    transitionRunning = nullptr;
    // The settings file and the back buffer go with the application object.
    for (uint16_t id = 0; id < imageSetCapacity; ++id) {
      delete getImageSet(id);
      registerImageSet(id, nullptr);
    }
  }

  GameApp app;
  Surface* backBuffer = nullptr;
};

TEST_F(SdlGame, KeysTappedBetweenFramesWorkTheMenusAndALetterSetInKeySetBombs) {
  startToTheTitle();
  while (titleIntroCounter < titleIntroFrames) frames(1);
  frames(1);

  // Full screen and back is no press of A: the title stays, on NEW GAME.
  for (int i = 0; i < 2; ++i) {
    pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    pushKey(SDL_KEYUP, SDLK_RETURN);
    frames(30);
    ASSERT_EQ(currentScene, TitleScene::instance());
    ASSERT_EQ(titleSelectedItem, 0);
  }

  // OPTION, then KEY SET: key C becomes the letter K.
  tap(SDLK_DOWN);
  tap(SDLK_DOWN);
  ASSERT_EQ(titleSelectedItem, 2) << "three quick taps of Down move the cursor";
  tap(SDLK_RETURN);
  ASSERT_TRUE(waitFor(OptionScene::instance(), 200));
  frames(30);
  tap(SDLK_RETURN);  // edit KEY SET, on key A
  ASSERT_TRUE(optionState.optionEditing);
  tap(SDLK_DOWN);
  tap(SDLK_DOWN);
  ASSERT_EQ(optionState.optionSubItem, 2);
  tap(SDLK_k);
  EXPECT_EQ(keyC, 'K');
  tap(SDLK_DOWN);
  tap(SDLK_DOWN);  // past key D: editing ends
  EXPECT_FALSE(optionState.optionEditing);
  tap(SDLK_UP);  // ACCEPT
  tap(SDLK_RETURN);
  ASSERT_TRUE(waitFor(TitleScene::instance(), 200));

  // NEW GAME, START.
  tap(SDLK_UP);
  tap(SDLK_UP);
  ASSERT_EQ(titleSelectedItem, 0);
  tap(SDLK_RETURN);
  ASSERT_TRUE(waitFor(ModeSelectScene::instance(), 200));
  frames(20);
  tap(SDLK_RETURN);
  ASSERT_TRUE(waitFor(GameScene::instance(), 200));
  frames(90);
  PlayerShip* ship = GameScene::instance()->ship();
  ASSERT_NE(ship, nullptr);
  ASSERT_EQ(ship->state, 0) << "the ship flew in";
  const uint16_t bombs = ship->bombs;
  ASSERT_GT(bombs, 0);
  tap(SDLK_z);  // the old bomb key is not key C any more
  frames(2);
  EXPECT_EQ(ship->bombs, bombs);
  tap(SDLK_k);
  frames(2);
  EXPECT_EQ(ship->bombs, bombs - 1) << "K drops a bomb";

}

TEST_F(SdlGame, BackspaceDeletesTheLastLetterOfANameAndEscapeFinishesIt) {
  startToTheTitle();
  difficulty = 1;
  stageIndex = 2;
  scoreCounter = 900;
  newRank = insertHighScore();
  NameEntryScene* entry = NameEntryScene::instance();
  enterScene(entry);
  frames(40);  // the keyboard slides up
  ASSERT_NE(entry->keyboard, nullptr);
  const char* text = entry->keyboard->text;
  tap(SDLK_2);
  tap(SDLK_3);
  EXPECT_STREQ(text, "23");
  tap(SDLK_BACKSPACE);
  EXPECT_STREQ(text, "2");
  tap(SDLK_DELETE);
  EXPECT_STREQ(text, "");
  tap(SDLK_7);
  EXPECT_STREQ(text, "7");
  EXPECT_EQ(currentScene, entry) << "deleting does not finish the entry";
  tap(SDLK_ESCAPE);  // key B
  EXPECT_EQ(TransitionScene::target(), HighScoreScene::instance());
  frames(60);
}

TEST_F(SdlGame, LetterKeysTypeANameAsTheKeyboardsKeysWouldAndDigitsStillMultiTap) {
  startToTheTitle();
  difficulty = 1;
  stageIndex = 2;
  scoreCounter = 900;
  newRank = insertHighScore();
  NameEntryScene* entry = NameEntryScene::instance();
  enterScene(entry);
  tap(SDLK_k);
  EXPECT_STREQ(entry->keyboard->text, "") << "no key is taken while the keyboard slides up";
  frames(40);
  const char* text = entry->keyboard->text;
  tap(SDLK_k);
  EXPECT_STREQ(text, "K") << "the keyboard's Shift is on";
  tap(SDLK_z);  // key C's key: C means nothing here
  EXPECT_STREQ(text, "KZ");
  tap(SDLK_2);
  tap(SDLK_2);
  EXPECT_STREQ(text, "KZA") << "2 2 within half a second";
  EXPECT_EQ(std::string(highScoreTables(1).rows[newRank].name, 3), "KZA");
  tap(SDLK_BACKSPACE);
  EXPECT_STREQ(text, "KZ");
  // A letter that is button A finishes the entry and types nothing.
  keyA = 'J';
  tap(SDLK_j);
  EXPECT_STREQ(text, "KZ");
  EXPECT_EQ(TransitionScene::target(), HighScoreScene::instance());
  frames(60);
  keyA = platform::keys::Return;
}

}  // namespace
