#include <cstdio>
#include <string>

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
  std::string why;
  {
    // Nothing else runs yet while the output opens (the mixer starts after it).
    sdl::QuietStderr quiet;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
    } else {
      device = tryOpen(nullptr);
      // Then every device in turn, rereading the count after each failure.
      for (int i = 0; !device && i < SDL_GetNumAudioDevices(0); ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0)) device = tryOpen(name);
      if (!device) why = SDL_GetError();
    }
    // With no device the subsystem is of no use, and left running its ALSA
    // back end goes on looking for cards from a thread of its own, writing
    // its complaints to stderr long after this quiet is over.
    if (!device && SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (!device) {
    std::fprintf(stderr, "skylance: no sound device (%s): playing without sound\n", why.empty() ? "none found" : why.c_str());
    return false;
  }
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
