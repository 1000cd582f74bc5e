// Desktop keys and game-controller buttons as the device's virtual keys.
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {

namespace {

struct KeyMap {
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  uint16_t vk;
};

// The device buttons A-D default to 0x0D, 0xC3, 0xC1, 0xC4 (super fire, menu,
// bomb, scouts); 0xC2 is the spare one.
constexpr KeyMap keyMap[] = {
    {SDL_SCANCODE_LEFT, SDLK_LEFT, keys::Left},       {SDL_SCANCODE_RIGHT, SDLK_RIGHT, keys::Right},
    {SDL_SCANCODE_UP, SDLK_UP, keys::Up},             {SDL_SCANCODE_DOWN, SDLK_DOWN, keys::Down},
    {SDL_SCANCODE_RETURN, SDLK_RETURN, keys::Return}, {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, keys::Return},
    {SDL_SCANCODE_SPACE, SDLK_SPACE, keys::Return},   {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, keys::AppB},
    {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, keys::AppB}, {SDL_SCANCODE_X, SDLK_x, keys::AppA},
    {SDL_SCANCODE_Z, SDLK_z, keys::AppC},             {SDL_SCANCODE_C, SDLK_c, keys::AppD},
    {SDL_SCANCODE_V, SDLK_v, keys::AppB},
    {SDL_SCANCODE_0, SDLK_0, '0'}, {SDL_SCANCODE_1, SDLK_1, '1'}, {SDL_SCANCODE_2, SDLK_2, '2'},
    {SDL_SCANCODE_3, SDLK_3, '3'}, {SDL_SCANCODE_4, SDLK_4, '4'}, {SDL_SCANCODE_5, SDLK_5, '5'},
    {SDL_SCANCODE_6, SDLK_6, '6'}, {SDL_SCANCODE_7, SDLK_7, '7'}, {SDL_SCANCODE_8, SDLK_8, '8'},
    {SDL_SCANCODE_9, SDLK_9, '9'},
    {SDL_SCANCODE_KP_0, SDLK_KP_0, '0'}, {SDL_SCANCODE_KP_1, SDLK_KP_1, '1'}, {SDL_SCANCODE_KP_2, SDLK_KP_2, '2'},
    {SDL_SCANCODE_KP_3, SDLK_KP_3, '3'}, {SDL_SCANCODE_KP_4, SDLK_KP_4, '4'}, {SDL_SCANCODE_KP_5, SDLK_KP_5, '5'},
    {SDL_SCANCODE_KP_6, SDLK_KP_6, '6'}, {SDL_SCANCODE_KP_7, SDLK_KP_7, '7'}, {SDL_SCANCODE_KP_8, SDLK_KP_8, '8'},
    {SDL_SCANCODE_KP_9, SDLK_KP_9, '9'},
};

struct ButtonMap {
  SDL_GameControllerButton button;
  uint16_t vk;
};

constexpr ButtonMap buttonMap[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, keys::Left}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, keys::Right},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, keys::Up},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, keys::Down},
    {SDL_CONTROLLER_BUTTON_A, keys::Return},       {SDL_CONTROLLER_BUTTON_B, keys::AppC},
    {SDL_CONTROLLER_BUTTON_X, keys::AppD},         {SDL_CONTROLLER_BUTTON_Y, keys::AppA},
    {SDL_CONTROLLER_BUTTON_START, keys::AppB},     {SDL_CONTROLLER_BUTTON_BACK, keys::AppB},
};

}  // namespace

uint16_t sdlKeyToVk(SDL_Keycode key) {
  for (const KeyMap& m : keyMap)
    if (m.keycode == key) return m.vk;
  return 0;
}

uint16_t sdlButtonToVk(int button) {
  for (const ButtonMap& m : buttonMap)
    if (m.button == button) return m.vk;
  return 0;
}

bool isKeyHeld(uint16_t vk) {
  if (vk == keys::Stylus) return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  for (const KeyMap& m : keyMap)
    if (m.vk == vk && state[m.scancode]) return true;
  if (SDL_GameController* pad = sdl::gameController())
    for (const ButtonMap& m : buttonMap)
      if (m.vk == vk && SDL_GameControllerGetButton(pad, m.button)) return true;
  return false;
}

void stylusPosition(int16_t& x, int16_t& y) {
  // Mouse events arrive in the frame buffer's logical coordinates; the last one
  // seen is where the stylus is.
  static int lastX = 0, lastY = 0;
  int wx, wy;
  SDL_GetMouseState(&wx, &wy);
  SDL_Window* w = SDL_GetMouseFocus();
  SDL_Renderer* r = w ? SDL_GetRenderer(w) : nullptr;
  if (r) {
    float lx, ly;
    SDL_RenderWindowToLogical(r, wx, wy, &lx, &ly);
    lastX = static_cast<int>(lx);
    lastY = static_cast<int>(ly);
  }
  x = static_cast<int16_t>(lastX);
  y = static_cast<int16_t>(lastY);
}

}  // namespace platform
