// The six stage builders: each makes display lists 0-11 of its stage.
#pragma once

#include "engine/sprite.h"

class GameScene;

using StageBuilder = void (*)(GameScene* scene);

extern const StageBuilder stageBuilders[6];

// The group that carries ground objects along with the ground map (lists 2-4).
// A child added with flag 0 is shifted by the map's current parallax offset,
// so it lands at the map position meant whatever the ship's sideways place.
class ParallaxGroup : public Sprite {
 public:
  ParallaxGroup();
  ~ParallaxGroup() override;
  void addChild(Sprite* child, int flag) override;
};
