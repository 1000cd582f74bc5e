// One frame of update for many scripted sprites, and a collision pass.
#include <benchmark/benchmark.h>

#include "engine/image_set.h"
#include "engine/math_tables.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/surface.h"

namespace {

// Weaving forever: turn, wait, turn back, wait, loop.
constexpr int16_t weave[] = {3, 4, 101, 10, 5, 3, 101, 170, 5, 3, 11, 2};
const MotionScript weaveScript{weave, sizeof weave / sizeof weave[0]};

void BM_UpdateScriptedSprites(benchmark::State& state) {
  initMathTables();
  Scene scene;
  currentScene = &scene;
  for (int i = 0; i < 2000; ++i) {
    Sprite* s = new Sprite(static_cast<int16_t>(i % 240), static_cast<int16_t>(i % 320), 0, 0, 0, 0);
    s->setScript(&weaveScript);
    s->pc = i % 12 == 4 || i % 12 == 8 ? i % 12 : 0;
    scene.root->addChildBack(s);
  }
  for (auto _ : state) {
    scene.time = static_cast<uint16_t>(scene.time + 1);
    scene.update();
  }
  state.SetItemsProcessed(state.iterations() * 2000);
  currentScene = nullptr;
}

void BM_CollisionPass(benchmark::State& state) {
  initMathTables();
  Scene scene;
  currentScene = &scene;
  auto* set = new ImageSet(uint16_t{1});
  set->frames[0] = newSurface(16, 16);
  for (int i = 0; i < 256; ++i) set->frames[0]->pixels[i] = (i / 16 + i % 16) % 3 ? 0xFFFF : 0;
  for (int i = 0; i < 500; ++i) {
    Sprite* s = new Sprite(static_cast<int16_t>((i * 37) % 240), static_cast<int16_t>((i * 53) % 320), 0, 0, 0, 0);
    s->setImageSet(set);
    s->collisionLayer = i % 2 ? 4 : 6;  // half of them pair with a player shot
    scene.root->addChildBack(s);
  }
  Sprite shot(7, 3, 0, 0, 0, 0);  // overlaps nothing: every candidate is tested
  shot.setImageSet(set);
  shot.collisionLayer = 3;
  for (auto _ : state) benchmark::DoNotOptimize(scene.root->collide(&shot));
  state.SetItemsProcessed(state.iterations() * 500);
  currentScene = nullptr;
}

}  // namespace

BENCHMARK(BM_UpdateScriptedSprites);
BENCHMARK(BM_CollisionPass);
