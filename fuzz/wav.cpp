// Any bytes as a sound file: loading and then playing it must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  resetSound();
  if (loadSoundData(std::span<const uint8_t>(data, size), 0)) {
    playSound(0, 2);
    copySound(0, 1);
    playMusic(1);
    for (int i = 0; i < 8; ++i) mixBuffer();
    stopMusic(1);
    for (int i = 0; i < 40; ++i) mixBuffer();
  }
  resetSound();
  return 0;
}
