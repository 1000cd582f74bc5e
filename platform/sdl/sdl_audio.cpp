#include "platform/audio.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {
namespace {

SDL_AudioDeviceID device = 0;

SDL_AudioDeviceID tryOpen(const char* name) {
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(audioRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = nullptr;  // queued, not pulled
  // No allowed changes: SDL converts to whatever the hardware wants.
  return SDL_OpenAudioDevice(name, 0, &want, nullptr, 0);
}

}  // namespace

bool openAudio() {
  if (device) return true;
  device = tryOpen(nullptr);
  // Then every device in turn, rereading the count after each failure.
  for (int i = 0; !device && i < SDL_GetNumAudioDevices(0); ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) device = tryOpen(name);
  if (!device) return false;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void closeAudio() {
  if (!device) return;
  SDL_CloseAudioDevice(device);
  device = 0;
}

bool audioWantsMixerThread() { return true; }

unsigned audioQueued() {
  if (!device) return 0;
  constexpr Uint32 bufferBytes = audioBufferSamples * sizeof(int16_t);
  return (SDL_GetQueuedAudioSize(device) + bufferBytes - 1) / bufferBytes;
}

bool writeAudio(const int16_t* samples) {
  return device &&
         SDL_QueueAudio(device, samples, audioBufferSamples * sizeof(int16_t)) == 0;
}

}  // namespace platform
