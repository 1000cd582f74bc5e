#include "platform/led.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {

// The motor runs until told to stop; the long duration only guards against a
// lost "off".
void setLed(int n, bool on) {
  if (n != 1) return;
  if (SDL_GameController* gc = sdl::gameController())
    SDL_GameControllerRumble(gc, on ? 0xFFFF : 0, on ? 0xFFFF : 0, on ? 60000 : 0);
}

}  // namespace platform
