// Which desktop keys and game-controller buttons stand for which of the device's
// keys. The README's Keys section quotes this table; keep the two in step.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/platform.h"

namespace platform::sdl {

struct KeyBinding {
  SDL_Keycode key;
  uint16_t vk;
};

// The game's default buttons first (A super fire 0x0D, B menu 0xC3, C bomb 0xC1,
// D scouts 0xC4), then every other key the options screen can assign, each with
// the code the device's keyboard sends for it. Letters not listed above are their
// own capital (65-90); the SDL backend adds them without a table row.
constexpr KeyBinding keyBindings[] = {
    {SDLK_LEFT, keys::Left},
    {SDLK_UP, keys::Up},
    {SDLK_RIGHT, keys::Right},
    {SDLK_DOWN, keys::Down},
    // The keypad steers as its arrows show; the top-row digits below keep the
    // device's phone layout (2 up, 8 down).
    {SDLK_KP_8, keys::Up},
    {SDLK_KP_2, keys::Down},
    {SDLK_KP_4, keys::Left},
    {SDLK_KP_6, keys::Right},
    {SDLK_RETURN, keys::Return},  // A: super fire
    {SDLK_KP_ENTER, keys::Return},
    {SDLK_SPACE, keys::Return},
    {SDLK_ESCAPE, keys::App3},  // B: menu, pause
    {SDLK_z, keys::App1},       // C: bomb
    {SDLK_c, keys::App4},       // D: scout control
    {SDLK_x, keys::App2},       // the spare button
    // The on-screen keyboard deletes its last letter on these.
    {SDLK_BACKSPACE, keys::Star},
    {SDLK_DELETE, keys::Pound},
    // The number keys: multi-tap letters in name entry; the top row's 2/4/6/8
    // steer the ship in flight as well (no menu moves on them). The keypad's
    // other digits type too.
    {SDLK_0, '0'},
    {SDLK_1, '1'},
    {SDLK_2, '2'},
    {SDLK_3, '3'},
    {SDLK_4, '4'},
    {SDLK_5, '5'},
    {SDLK_6, '6'},
    {SDLK_7, '7'},
    {SDLK_8, '8'},
    {SDLK_9, '9'},
    {SDLK_KP_0, '0'},
    {SDLK_KP_1, '1'},
    {SDLK_KP_3, '3'},
    {SDLK_KP_5, '5'},
    {SDLK_KP_7, '7'},
    {SDLK_KP_9, '9'},
    // Other keys under a player's hands, as the device's keyboard codes them.
    {SDLK_TAB, 0x09},
    {SDLK_LSHIFT, 0x10},
    {SDLK_RSHIFT, 0x10},
    {SDLK_LCTRL, 0x11},
    {SDLK_RCTRL, 0x11},
    {SDLK_PAGEUP, 0x21},
    {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23},
    {SDLK_HOME, 0x24},
    {SDLK_INSERT, 0x2D},
    {SDLK_KP_MULTIPLY, 0x6A},
    {SDLK_KP_PLUS, 0x6B},
    {SDLK_KP_MINUS, 0x6D},
    {SDLK_KP_PERIOD, 0x6E},
    {SDLK_KP_DIVIDE, 0x6F},
    {SDLK_SEMICOLON, 0xBA},
    {SDLK_EQUALS, 0xBB},
    {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},
    {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},
    {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, 0xDD},
    {SDLK_QUOTE, 0xDE},
};

struct ButtonBinding {
  SDL_GameControllerButton button;
  uint16_t vk;
};

constexpr ButtonBinding buttonBindings[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, keys::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, keys::Right},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, keys::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, keys::Down},
    {SDL_CONTROLLER_BUTTON_A, keys::Return},  // A: super fire
    {SDL_CONTROLLER_BUTTON_START, keys::App3},  // B: menu, pause
    {SDL_CONTROLLER_BUTTON_BACK, keys::App3},
    {SDL_CONTROLLER_BUTTON_B, keys::App1},  // C: bomb
    {SDL_CONTROLLER_BUTTON_X, keys::App4},  // D: scout control
    {SDL_CONTROLLER_BUTTON_Y, keys::App2},  // the spare button
};

// The device key of a desktop key or a controller button; 0 for none.
uint16_t keyToVk(SDL_Keycode key);
uint16_t buttonToVk(int button);

}  // namespace platform::sdl
