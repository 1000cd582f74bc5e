// Runs arbitrary words as a sprite's motion program for 64 frames: recorded
// input comes back from replay files that anyone can edit. Few frames and the
// fuzzing build's short bound on a step (engine/sprite.h) keep an input that
// loops to a fraction of a millisecond.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/math_tables.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    initMathTables();
    renderTarget = newSurface(240, 320);
    return true;
  }();
  (void)ready;
  std::vector<int16_t> words(size / 2);
  if (!words.empty()) std::memcpy(words.data(), data, words.size() * 2);
  MotionScript program{words.data(), words.size()};
  Scene scene;
  currentScene = &scene;
  Sprite* s = new Sprite(120, 160, 0, 0, 0, 0);
  s->setScript(&program);
  scene.root->addChildBack(s);
  // A child running the same words exercises the child operations and removal.
  Sprite* child = new Sprite(0, 0, 1, 45, 0, 0);
  child->collisionLayer = 4;
  child->setScript(&program);
  s->addChildBack(child);
  constexpr int frames = 64;
  for (int frame = 0; frame < frames; ++frame) {
    scene.time = static_cast<uint16_t>(scene.time + 1);
    scene.update();
    scene.draw();
    if (!scene.root->firstChild) break;
  }
  scene.reset();
  currentScene = nullptr;
  return 0;
}
