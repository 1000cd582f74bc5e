#include "game/game_app.h"

int main() {
  GameApp app;
  return app.run();
}
