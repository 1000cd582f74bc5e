// mixBuffer with all 32 voices busy: the cost of one 736-sample buffer against
// the 33.4 ms of sound it holds.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/sound.h"

extern uint8_t musicVolume, effectsVolume;

namespace {

std::vector<uint8_t> wav(uint32_t rate, uint16_t bits, size_t bytes) {
  std::vector<uint8_t> b(44 + bytes);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(20, 1, 2);
  put(22, 1, 2);
  put(24, rate, 4);
  put(34, bits, 2);
  put(40, static_cast<uint32_t>(bytes), 4);
  for (size_t i = 0; i < bytes; ++i) b[44 + i] = static_cast<uint8_t>(i * 37 + (i >> 7));
  return b;
}

void BM_MixBuffer32Voices(benchmark::State& state) {
  resetSound();
  musicVolume = 4;
  effectsVolume = 4;
  // The four formats the mixer knows, a few seconds each.
  loadSoundData(wav(22050, 16, 200000), 0);
  loadSoundData(wav(22050, 8, 100000), 1);
  loadSoundData(wav(11025, 16, 100000), 2);
  loadSoundData(wav(11025, 8, 50000), 3);
  for (int v = 0; v < voiceCount; ++v) {
    if (v % 2)
      playMusic(v % 4);
    else
      playSound(v % 4, 254);
  }
  for (auto _ : state) {
    bool any = mixBuffer();
    benchmark::DoNotOptimize(any);
    benchmark::DoNotOptimize(mixedBuffer().data());
  }
  constexpr double bufferSeconds = 736.0 / 22050.0;
  // Time spent over the time the buffers last, in percent.
  state.counters["percent_of_buffer"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * bufferSeconds / 100.0,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  resetSound();
}
BENCHMARK(BM_MixBuffer32Voices);

}  // namespace
