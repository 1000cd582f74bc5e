#include "engine/sprites/parallax_layer.h"

#include "engine/scene.h"

ParallaxLayer::ParallaxLayer(uint16_t factor_, int16_t x_, int16_t y_, uint16_t scriptId, uint16_t imageSetId)
    : Sprite(x_, y_, 0, 0, scriptId, imageSetId), factor(factor_) {}

bool ParallaxLayer::update() {
  if (currentScene && currentScene->subject) {
    int16_t target = static_cast<int16_t>(((120 - currentScene->subject->x) * static_cast<int>(factor)) >> 5);
    // Handed on as the pending move, so the children follow in the same step.
    moveX = static_cast<int16_t>(target - offset);
    offset = target;
  }
  return Sprite::update();
}

void ParallaxLayer::addChild(Sprite* child, int flag) {
  if (flag == 0) child->moveBy(offset, 0);
  addChildFront(child);
}
