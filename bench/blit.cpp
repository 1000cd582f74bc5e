// Blit throughput per mode at orientation 0: a full-screen 240x320 layer and
// 64 sprites of 32x32, plain and scaled. Reported in pixels per second and as a
// ratio to memcpy of the same bytes, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "engine/blitter.h"

namespace {

struct Lcg {
  uint32_t s = 1;
  uint32_t next() { return (s = s * 1664525u + 1013904223u) >> 8; }
};

// Pictures with a quarter of their pixels transparent, like sprite frames.
Surface* picture(int w, int h, Lcg& rng) {
  Surface* s = newSurface(w, h);
  for (int i = 0; i < w * h; ++i) s->pixels[i] = rng.next() % 4 ? static_cast<uint16_t>(rng.next() | 1) : 0;
  return s;
}

struct Scene {
  Surface* screen;
  Surface* layer;        // 240 x 320
  Surface* layerSmall;   // 200 x 266, scaled up to the screen
  Surface* sprite;       // 32 x 32
  Surface* spriteSmall;  // 24 x 24, scaled up to 32 x 32
  std::vector<std::pair<int16_t, int16_t>> at;  // 64 sprite positions, all inside the screen
  Scene() {
    Lcg rng;
    screen = picture(240, 320, rng);
    layer = picture(240, 320, rng);
    layerSmall = picture(200, 266, rng);
    sprite = picture(32, 32, rng);
    spriteSmall = picture(24, 24, rng);
    for (int i = 0; i < 64; ++i)
      at.emplace_back(static_cast<int16_t>(rng.next() % 209), static_cast<int16_t>(rng.next() % 289));
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

// memcpy's pixel rate for a block of `bytes`, best of a few timed rounds.
double memcpyPixelRate(std::size_t bytes, int blocks) {
  std::vector<uint16_t> a(bytes / 2 * blocks, 1), b(bytes / 2 * blocks);
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    long n = 0;
    std::chrono::duration<double> dt{};
    do {
      for (int k = 0; k < 64; ++k, ++n)
        for (int j = 0; j < blocks; ++j) std::memcpy(b.data() + j * bytes / 2, a.data() + j * bytes / 2, bytes);
      benchmark::ClobberMemory();
      dt = std::chrono::steady_clock::now() - t0;
    } while (dt.count() < 0.02);
    best = std::max(best, static_cast<double>(n) * blocks * (bytes / 2) / dt.count());
  }
  benchmark::DoNotOptimize(b.data());
  return best;
}

// Measured right after each benchmark, so a busy machine slows both alike.
double layerMemcpyRate() { return memcpyPixelRate(240 * 320 * 2, 1); }
double spriteMemcpyRate() { return memcpyPixelRate(32 * 32 * 2, 64); }

void report(benchmark::State& state, double pixelsPerIteration, double memcpyRate) {
  const double px = pixelsPerIteration * static_cast<double>(state.iterations());
  state.counters["px/s"] = benchmark::Counter(px, benchmark::Counter::kIsRate);
  state.counters["x_memcpy"] = benchmark::Counter(px / memcpyRate, benchmark::Counter::kIsRate);
}

void prepareScreen(uint16_t mode) {
  Surface& s = *scene().screen;
  // The overlap test stops at the first hit; an empty screen makes it scan everything.
  if (mode == BlitMode::OverlapTest) std::memset(s.pixels, 0, 240 * 320 * 2);
}

void layer(benchmark::State& state, uint16_t mode) {
  Scene& sc = scene();
  prepareScreen(mode);
  for (auto _ : state) benchmark::DoNotOptimize(blit(*sc.screen, *sc.layer, 0, 0, nullptr, mode, 0x4208, 0));
  report(state, mode == BlitMode::Shadow ? 120 * 160 : 240 * 320, layerMemcpyRate());
}

void sprites(benchmark::State& state, uint16_t mode) {
  Scene& sc = scene();
  prepareScreen(mode);
  for (auto _ : state)
    for (auto [x, y] : sc.at) benchmark::DoNotOptimize(blit(*sc.screen, *sc.sprite, x, y, nullptr, mode, 0x4208, 0));
  report(state, 64.0 * (mode == BlitMode::Shadow ? 16 * 16 : 32 * 32), spriteMemcpyRate());
}

void layerScaled(benchmark::State& state, uint16_t mode) {
  Scene& sc = scene();
  prepareScreen(mode);
  const Rect dr = Rect::make(0, 0, 240, 320);
  for (auto _ : state)
    benchmark::DoNotOptimize(blitScaled(*sc.screen, *sc.layerSmall, dr, sc.layerSmall->clip, mode, 0x4208, 0));
  report(state, 240 * 320, layerMemcpyRate());
}

void spritesScaled(benchmark::State& state, uint16_t mode) {
  Scene& sc = scene();
  prepareScreen(mode);
  for (auto _ : state)
    for (auto [x, y] : sc.at)
      benchmark::DoNotOptimize(blitScaled(*sc.screen, *sc.spriteSmall, Rect::make(x, y, x + 32, y + 32),
                                          sc.spriteSmall->clip, mode, 0x4208, 0));
  report(state, 64.0 * 32 * 32, spriteMemcpyRate());
}

void memcpyLayer(benchmark::State& state) {
  Scene& sc = scene();
  for (auto _ : state) {
    std::memcpy(sc.screen->pixels, sc.layer->pixels, 240 * 320 * 2);
    benchmark::ClobberMemory();
  }
  report(state, 240 * 320, layerMemcpyRate());
}

const bool registered = [] {
  benchmark::RegisterBenchmark("memcpy/layer", memcpyLayer);
  for (uint16_t mode = 0; mode < 16; ++mode) {
    const std::string m = "/mode:" + std::to_string(mode);
    benchmark::RegisterBenchmark(("blit/layer" + m).c_str(), layer, mode);
    benchmark::RegisterBenchmark(("blit/sprites" + m).c_str(), sprites, mode);
    // The scaled blit draws nothing in modes 12 and 15.
    if (mode == BlitMode::OrColour || mode == BlitMode::GreyBlend) continue;
    benchmark::RegisterBenchmark(("scaled/layer" + m).c_str(), layerScaled, mode);
    benchmark::RegisterBenchmark(("scaled/sprites" + m).c_str(), spritesScaled, mode);
  }
  return true;
}();

}  // namespace
