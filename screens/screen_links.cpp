#include "screens/screen_links.h"

#include "engine/sprite.h"
#include "engine/surface.h"
#include "screens/high_score_scene.h"
#include "screens/name_entry_scene.h"
#include "screens/replay_list_scene.h"
#include "screens/title_scene.h"

namespace screenLinks {

Scene* (*titleScreen)() = nullptr;
Scene* (*highScoreScreen)() = nullptr;
Scene* (*replayListScreen)() = nullptr;
Sprite* (*backgroundFill)() = nullptr;
Sprite* (*makePreviewShip)(int16_t, int16_t, uint8_t, uint8_t, uint8_t) = nullptr;
void (*setPreviewShipType)(Sprite*, uint8_t) = nullptr;
Sprite* (*makeScoreRow)(int16_t, int16_t, uint16_t, uint8_t) = nullptr;
void (*playScoreRow)(Sprite*, uint16_t) = nullptr;
void (*setScoreRowRecopy)(Sprite*) = nullptr;

}  // namespace screenLinks

namespace {

// The menus' near-black backdrop, drawn under the rest of the tree.
class PlainFill : public Sprite {
 public:
  PlainFill() : Sprite(0, 0, 0, 0, 0, 0) { state = 2; }
  void draw() override {
    if (renderTarget) renderTarget->fill(1);
    drawChildren();
  }
};

}  // namespace

Sprite* newScreenBackground() {
  if (screenLinks::backgroundFill)
    if (Sprite* s = screenLinks::backgroundFill()) return s;
  return new PlainFill;
}

void connectScreenLinks() {
  using namespace screenLinks;
  titleScreen = [] { return static_cast<Scene*>(TitleScene::instance()); };
  highScoreScreen = [] { return static_cast<Scene*>(HighScoreScene::instance()); };
  replayListScreen = [] { return static_cast<Scene*>(ReplayScene::instance()); };
  replayBackScreen = [] { return static_cast<Scene*>(TitleScene::instance()); };
  backgroundFill = [] { return static_cast<Sprite*>(new BackgroundFill); };
  makeScoreRow = [](int16_t x, int16_t y, uint16_t row, uint8_t style) {
    return static_cast<Sprite*>(new ScoreRow(x, y, row, style));
  };
  playScoreRow = [](Sprite* row, uint16_t id) { static_cast<ScoreRow*>(row)->play(id); };
  setScoreRowRecopy = [](Sprite* row) { static_cast<ScoreRow*>(row)->recopy = 1; };
}
