#include "game/game_app.h"
#include "platform/image_decode.h"

int main() {
  platform::installImageDecoder();
  GameApp app;
  return app.run();
}
