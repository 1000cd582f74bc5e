#include "game/content/loader.h"
#include "app/game_app.h"

int main() {
  GameApp app;
  int code = app.run();
  joinLoader();  // a quick quit must not leave the loader running into exit
  // -1: another copy is running and was asked to the front. Nothing failed.
  return code == -1 ? 0 : code;
}
