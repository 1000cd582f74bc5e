// Software sound mixer: 32 sound slots, 32 voices, one 22050 Hz mono stream.
//
// Threads: the UI thread starts and stops voices and copies slots, the loader
// thread fills slots before they are played, and the mixer thread reads both. A
// voice is started by writing its fields and then setting `active` (release);
// the mixer skips a voice it finds inactive. Slots are written only while no
// voice plays them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The wave format record of a sound, as in its file's "fmt " chunk.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;  // 16 for decoded ADPCM
  uint16_t extraSize = 0;
};

constexpr uint16_t waveFormatPcm = 1;
constexpr uint16_t waveFormatImaAdpcm = 17;

struct SoundSlot {
  WaveFormat format;
  const uint8_t* start = nullptr;  // first sample
  const uint8_t* end = nullptr;    // one past the last sample
};

constexpr int soundSlotCount = 32;
constexpr int voiceCount = 32;
constexpr uint8_t musicRepeats = 255;  // a voice with these repeats is music
constexpr uint8_t fullLevel = 32;
constexpr std::size_t mixBufferSamples = 736;  // about 33.4 ms
constexpr unsigned maxQueuedBuffers = 4;

extern SoundSlot soundSlots[soundSlotCount];

struct Voice {
  std::atomic<uint16_t> slot{0};
  std::atomic<uint8_t> repeats{0};  // further plays after this one; 255 = music
  std::atomic<const uint8_t*> cursor{nullptr};
  std::atomic<uint8_t> active{0};   // set last when starting, release/acquire
  std::atomic<uint8_t> level{0};    // music level 0-32
  std::atomic<uint8_t> fadeIn{0};   // music: 1 fading in or holding, 0 fading out
};

extern Voice voices[voiceCount];

// Opens the wave output and starts the mixer thread where the platform has one.
void soundInit();
// Ends the mixer thread (waiting for its current pass) and closes the output.
// Safe to call more than once.
void stopMixer();

// Loads WAV resource (type, id) into a slot: IMA ADPCM (decoded here, once) or
// mono 8/16-bit PCM at 11025 or 22050 Hz. Anything else, or a file too short
// for its header, leaves the slot empty and returns false.
bool loadSound(uint16_t id, int slot, std::string_view type = "WAV");
bool loadSoundData(std::span<const uint8_t> wav, int slot);
// Copies the slot record: both slots then share the same sample memory.
void copySound(int from, int to);

// Starts the slot on the lowest inactive voice, playing repeats + 1 times
// (repeats 0-254). Ignored when all voices are busy or the slot is empty.
void playSound(int slot, int repeats);
// Starts the slot as a looping music voice fading in from level 0.
void playMusic(int slot);
// The lowest active music voice playing this slot starts fading out.
void stopMusic(int slot);

// Mixes the next 736 output samples; true when at least one voice was active.
bool mixBuffer();
// The buffer the last mixBuffer filled.
std::span<const int16_t, mixBufferSamples> mixedBuffer();
// One pass of the mixer thread: when fewer than four buffers are queued and a
// voice plays, mixes a buffer and writes it. True when one was written.
bool mixerPass();

// Stops every voice and empties every slot (tests).
void resetSound();
