// Desktop keys, game-controller buttons and the mouse as the device's keys and stylus.
#include "platform/key_latch.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_keymap.h"

namespace platform {

namespace sdl {
namespace {

struct Input {
  KeyLatch latch;
  int16_t stylusX = 0, stylusY = 0;
  // Left stick directions as pad keys: Left, Up, Right, Down while pushed.
  bool stick[4] = {};
  // The device key each desktop key down now pressed, so that its release lets
  // go of that one (a key the window kept for itself pressed none).
  uint16_t pressedBy[SDL_NUM_SCANCODES] = {};
};

Input& in() {
  static Input s;
  return s;
}

// The stick counts as a pad key past half way and lets go below a quarter, so a
// thumb resting near the threshold does not chatter.
constexpr int kStickPress = 16384, kStickRelease = 8192;

void stickAxis(int value, int negative, int positive) {
  const uint16_t vks[4] = {keys::Left, keys::Up, keys::Right, keys::Down};
  Input& s = in();
  auto set = [&](int i, bool on) {
    if (s.stick[i] == on) return;
    s.stick[i] = on;
    if (on)
      s.latch.press(vks[i]);
    else
      s.latch.release(vks[i]);
  };
  if (value <= -kStickPress) set(negative, true);
  if (value > -kStickRelease) set(negative, false);
  if (value >= kStickPress) set(positive, true);
  if (value < kStickRelease) set(positive, false);
}

}  // namespace

uint16_t keyToVk(SDL_Keycode key) {
  for (const KeyBinding& b : keyBindings)
    if (b.key == key) return b.vk;
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>('A' + (key - SDLK_a));
  return 0;
}

uint16_t buttonToVk(int button) {
  for (const ButtonBinding& b : buttonBindings)
    if (b.button == button) return b.vk;
  return 0;
}

void programPoint(int x, int y, int16_t& outX, int16_t& outY) {
  // Events arrive in frame-buffer pixels (the renderer's logical size); the
  // letterbox around the picture counts as its nearest edge.
  int w, h;
  frameBufferSize(w, h);
  x = x < 0 ? 0 : x >= w ? w - 1 : x;
  y = y < 0 ? 0 : y >= h ? h - 1 : y;
  if (w == 480 && h == 640) {
    x /= 2;
    y /= 2;
  }
  outX = static_cast<int16_t>(x);
  outY = static_cast<int16_t>(y);
}

bool fullScreenShortcut(const SDL_KeyboardEvent& k) {
  const SDL_Keycode key = k.keysym.sym;
  return key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT));
}

char typedLetter(const SDL_KeyboardEvent& k) {
  if (k.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return 0;
  const SDL_Keycode key = k.keysym.sym;
  return key >= SDLK_a && key <= SDLK_z ? static_cast<char>('a' + (key - SDLK_a)) : 0;
}

void noteInput(const SDL_Event& e) {
  Input& s = in();
  switch (e.type) {
    case SDL_KEYDOWN: {
      if (e.key.repeat || fullScreenShortcut(e.key)) break;
      const uint16_t vk = keyToVk(e.key.keysym.sym);
      const unsigned sc = static_cast<unsigned>(e.key.keysym.scancode);
      if (sc > 0 && sc < SDL_NUM_SCANCODES) {
        if (s.pressedBy[sc]) break;  // a second down without an up in between
        s.pressedBy[sc] = vk;
      }
      if (vk) s.latch.press(vk);
      break;
    }
    case SDL_KEYUP: {
      const unsigned sc = static_cast<unsigned>(e.key.keysym.scancode);
      if (sc > 0 && sc < SDL_NUM_SCANCODES) {
        if (s.pressedBy[sc]) s.latch.release(s.pressedBy[sc]);
        s.pressedBy[sc] = 0;
      } else if (!fullScreenShortcut(e.key)) {
        s.latch.release(keyToVk(e.key.keysym.sym));
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      s.latch.press(buttonToVk(e.cbutton.button));
      break;
    case SDL_CONTROLLERBUTTONUP:
      s.latch.release(buttonToVk(e.cbutton.button));
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickAxis(e.caxis.value, 0, 2);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickAxis(e.caxis.value, 1, 3);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Its buttons send no more releases.
      resetInput();
      break;
    case SDL_MOUSEMOTION:
      // A pointer that hovers is no stylus: the stylus stays where it last
      // touched, which is where menus look for a tap after its release.
      if (s.latch.down(keys::Stylus)) programPoint(e.motion.x, e.motion.y, s.stylusX, s.stylusY);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      programPoint(e.button.x, e.button.y, s.stylusX, s.stylusY);
      s.latch.press(keys::Stylus);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      programPoint(e.button.x, e.button.y, s.stylusX, s.stylusY);
      s.latch.release(keys::Stylus);
      break;
    case SDL_WINDOWEVENT:
      // Keys let go while another window has the focus send their releases there.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) resetInput();
      break;
    default:
      break;
  }
}

void inputFrame() { in().latch.frame(); }

void resetInput() {
  Input& s = in();
  s.latch.clear();
  for (bool& d : s.stick) d = false;
  for (uint16_t& vk : s.pressedBy) vk = 0;
}

}  // namespace sdl

bool isKeyHeld(uint16_t vk) { return sdl::in().latch.held(vk); }

void stylusPosition(int16_t& x, int16_t& y) {
  x = sdl::in().stylusX;
  y = sdl::in().stylusY;
}

}  // namespace platform
