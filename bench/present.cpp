// Presenting the 240x320 back buffer into each kind of device frame buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/surface.h"
#include "platform/headless/headless.h"

namespace {

// Runs one timing loop for a frame buffer of w by h. The texture takes its length from the frame
// buffer once, before the loop, so that size must hold for the whole run.
void presentMode(benchmark::State& state, int w, int h, bool upload = true) {
  platform::headless::reset();
  platform::headless::setFrameBufferSize(w, h);
  Surface* back = Surface::createDisplay();
  // The unsigned product wraps at 32 bits and the shift keeps its upper half, so neighbouring
  // pixels differ: pixel 0 is 0, pixel 1 is 0x9E37.
  for (int i = 0; i < 240 * 320; ++i) back->pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  // Stands in for the texture upload a real backend does after presenting.
  std::vector<uint16_t> texture(platform::headless::frameBuffer().size());
  for (auto _ : state) {
    presentDisplay(back);
    // Two bytes per pixel; this copy is inside the timed loop, so its cost counts unless upload is
    // false.
    if (upload) std::memcpy(texture.data(), platform::headless::frameBuffer().data(), texture.size() * 2);
    benchmark::DoNotOptimize(texture.data());
    benchmark::DoNotOptimize(platform::headless::frameBuffer().data());
  }
  // Counts back-buffer pixels, 76800 per iteration, whatever w and h are, so the rates of the
  // different sizes compare directly.
  state.SetItemsProcessed(state.iterations() * 240 * 320);
}

void BM_Present240x320(benchmark::State& s) { presentMode(s, 240, 320); }
void BM_Present480x640(benchmark::State& s) { presentMode(s, 480, 640); }
void BM_Present240x240(benchmark::State& s) { presentMode(s, 240, 240); }
// The presentation alone, without the upload that follows it.
void BM_Present480x640NoUpload(benchmark::State& s) { presentMode(s, 480, 640, false); }
void BM_Present240x240NoUpload(benchmark::State& s) { presentMode(s, 240, 240, false); }
// A yardstick for the others: a plain copy of 153600 bytes, the back buffer's size, with the same
// item count.
void BM_MemcpyBackBuffer(benchmark::State& state) {
  std::vector<uint16_t> a(240 * 320, 1), b(240 * 320);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 2);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetItemsProcessed(state.iterations() * 240 * 320);
}

}  // namespace

BENCHMARK(BM_Present240x320);
BENCHMARK(BM_Present480x640);
BENCHMARK(BM_Present240x240);
BENCHMARK(BM_Present480x640NoUpload);
BENCHMARK(BM_Present240x240NoUpload);
BENCHMARK(BM_MemcpyBackBuffer);
