// Shared state of the SDL backend's files.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// SDL is initialised (video, audio, events, game controller) before any other
// backend call; the first connected game controller, or null.
SDL_GameController* gameController();

}  // namespace platform::sdl

namespace platform {
// Sets the window icon from resource ("ICON", 101).
void setWindowIcon(SDL_Window* window);

}  // namespace platform::sdl
