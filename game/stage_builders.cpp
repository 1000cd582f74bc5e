#include "game/stage_builders.h"

#include <new>

#include "engine/sprite.h"
#include "engine/surface.h"
#include "game/game_scene.h"

// Until the stages have their timelines, maps and parallax lists, every stage
// is built as bare lists in the right places, so a stage runs and the ship
// flies over an empty field.
namespace {

// Stands in for the ground map: clears the field under everything else.
class BlankGround : public Sprite {
 public:
  BlankGround() : Sprite(0, 0, 0, 0, 0, 0) {}
  void draw() override {
    if (renderTarget) renderTarget->fill(0);
    drawChildren();
  }
};

Sprite* plain() { return new (std::nothrow) Sprite(0, 0, 0, 0, 0, 0); }

void addList(GameScene* scene, Sprite* s) {
  if (s)
    scene->addLayer(s);
  else
    scene->appendToList(nullptr);
}

void buildBareStage(GameScene* scene) {
  addList(scene, plain());  // 0 timeline
  Sprite* ground = new (std::nothrow) BlankGround;
  addList(scene, ground);  // 1 ground map
  for (int i = 2; i <= 4; ++i) {  // ground groups ride on the map, not the root
    Sprite* group = ground ? plain() : nullptr;
    if (group) ground->addChildBack(group);
    scene->appendToList(group);
  }
  for (int i = 5; i <= 11; ++i) addList(scene, plain());  // parallax lists, then shots and effects
}

}  // namespace

const StageBuilder stageBuilders[6] = {buildBareStage, buildBareStage, buildBareStage,
                                       buildBareStage, buildBareStage, buildBareStage};
