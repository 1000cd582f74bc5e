/*
 * Stands in for the wave output by recording what is written to it. Buffers raise the queue count
 * until the test reports them played, while the capture and the written total keep growing until
 * resetAudioDevice. One mutex guards it all, so a mixer thread and the test may call in together.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>
#include <mutex>

#include "platform/audio.h"

namespace platform {
namespace {

struct Audio {
  bool available = true;
  bool open = false;
  unsigned queued = 0;
  int written = 0;
  std::vector<int16_t> capture;
};

std::mutex audioMutex;
Audio audio;

}  // namespace

bool openAudio() {
  std::lock_guard<std::mutex> g(audioMutex);
  audio.open = audio.available;
  return audio.open;
}
// Drops the queue but keeps the capture, so a test can still read it afterwards.
void closeAudio() {
  std::lock_guard<std::mutex> g(audioMutex);
  audio.open = false;
  audio.queued = 0;
}
bool audioWantsMixerThread() { return false; }
unsigned audioQueued() {
  std::lock_guard<std::mutex> g(audioMutex);
  return audio.queued;
}
bool writeAudio(const int16_t* samples) {
  std::lock_guard<std::mutex> g(audioMutex);
  if (!audio.open) return false;
  audio.capture.insert(audio.capture.end(), samples, samples + audioBufferSamples);
  ++audio.queued;
  ++audio.written;
  return true;
}

namespace headless {

void resetAudioDevice() {
  std::lock_guard<std::mutex> g(audioMutex);
  audio = Audio{};
}
void setAudioAvailable(bool available) {
  std::lock_guard<std::mutex> g(audioMutex);
  // Takes effect at the next openAudio; an open output stays open.
  audio.available = available;
}
bool audioIsOpen() {
  std::lock_guard<std::mutex> g(audioMutex);
  return audio.open;
}
std::vector<int16_t> audioCapture() {
  std::lock_guard<std::mutex> g(audioMutex);
  return audio.capture;
}
int audioBuffersWritten() {
  std::lock_guard<std::mutex> g(audioMutex);
  return audio.written;
}
void audioPlayed(unsigned n) {
  std::lock_guard<std::mutex> g(audioMutex);
  // The limit stops the unsigned count from wrapping: 5 played with 2 queued leaves 0.
  audio.queued -= std::min(n, audio.queued);
}

}  // namespace headless
}  // namespace platform
