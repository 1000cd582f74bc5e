#include "game/game_app.h"

#include "engine/scene.h"
#include "engine/surface.h"

namespace {

// Until the screens exist the game shows an empty field.
class BlankScene : public Scene {
 public:
  void draw() override {
    if (renderTarget) renderTarget->fill(0);
    Scene::draw();
  }
};

}  // namespace

GameApp::GameApp() {
  name = "7133";
  frameRate = 36;
}

void GameApp::start() {
  static BlankScene blank;
  setScene(&blank);
}
