// The wave output: one 22050 Hz mono stream of signed 16-bit samples, fed in
// buffers of 736 samples (1,472 bytes) by the mixer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr unsigned audioRate = 22050;
constexpr std::size_t audioBufferSamples = 736;

// Opens the output; false when there is none (the game then runs silent).
bool openAudio();
void closeAudio();
// True when the mixer should run on a thread of its own. The headless backend
// says no: its tests drive the mixer themselves.
bool audioWantsMixerThread();
// Whole or partly played buffers still waiting on the device.
unsigned audioQueued();
// Queues one buffer of audioBufferSamples samples.
bool writeAudio(const int16_t* samples);

}  // namespace platform
