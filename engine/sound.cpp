/*
 * Loads WAV data into sound slots and mixes the playing voices into a ring of 16-bit output
 * buffers. Loading checks the header, decodes ADPCM to 16-bit samples where needed and points the
 * slot at pooled memory. Starting a sound claims a free voice that refers to a loaded slot; each
 * mixer pass then moves the active voices on by one buffer and hands the sum to the platform. A
 * voice's active flag is stored last when it starts and read first by the mixer, so the mixer sees
 * its other fields complete.
 */
#include "engine/sound.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"
#include "platform/resources.h"

// Settings bytes (0-7); the mixer thread reads them while the UI thread may
// change them.
#include "engine/settings.h"

SoundSlot soundSlots[soundSlotCount];
Voice voices[voiceCount];

namespace {

static_assert(mixBufferSamples == platform::audioBufferSamples);
constexpr int pairsPerBuffer = mixBufferSamples / 2;

int16_t outputBuffers[maxQueuedBuffers][mixBufferSamples];
unsigned nextBuffer = 0;     // mixer thread only
// Index of the buffer mixed last. It is kept apart from nextBuffer, which has already moved on
// once a pass has written its buffer.
unsigned lastFilled = 0;

std::atomic<bool> running{false};
std::thread mixerThread;
bool audioOpen = false;

// Sample memory lives for the whole run: copied slots share it.
std::mutex poolMutex;
std::vector<std::unique_ptr<uint8_t[]>> samplePool;

uint8_t* allocateSamples(std::size_t bytes) {
  std::lock_guard<std::mutex> g(poolMutex);
  samplePool.push_back(std::make_unique<uint8_t[]>(bytes));
  return samplePool.back().get();
}

// Built byte by byte, so the data may be unaligned and the host's byte order does not matter.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return le16(p) | (static_cast<uint32_t>(le16(p + 2)) << 16); }

bool validSlot(int slot) { return slot >= 0 && slot < soundSlotCount; }

// Bytes of source taken per output pair: two samples at 22050 Hz, one at 11025.
unsigned bytesPerPair(const WaveFormat& f) {
  unsigned perSample = f.bitsPerSample == 8 ? 1 : 2;
  return f.samplesPerSec == 22050 ? 2 * perSample : perSample;
}

// A slot needs at least one whole output pair; an empty or failed slot has null pointers and is
// refused here.
bool playable(const SoundSlot& s) {
  return s.start && s.end && s.end - s.start >= static_cast<std::ptrdiff_t>(bytesPerPair(s.format));
}

constexpr int8_t imaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int16_t imaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr std::size_t adpcmBlockBytes = 256;
// A block has a 4-byte header holding the first sample, then 252 bytes of two nibbles each: 1 +
// 504 = 505 samples.
constexpr std::size_t adpcmBlockSamples = 505;
constexpr std::size_t adpcmDataOffset = 60;
constexpr std::size_t pcmDataOffset = 44;
constexpr std::size_t formatOffset = 20;

void decodeImaBlock(const uint8_t* in, int16_t* out) {
  int predictor = static_cast<int16_t>(le16(in));
  // A header index above 88 would read past the step table.
  int index = std::min<int>(in[2], 88);
  *out++ = static_cast<int16_t>(predictor);
  for (std::size_t i = 4; i < adpcmBlockBytes; ++i) {
    // The low nibble comes first in time. Bits 0-2 add a quarter, a half and the whole of the step
    // to a base of an eighth, and bit 3 is the sign. With step 7 and nibble 7 the difference is 0
    // + 1 + 3 + 7 = 11, and the index rises by 8.
    for (int nibble : {in[i] & 0x0F, in[i] >> 4}) {
      int step = imaStepTable[index];
      int diff = step >> 3;
      if (nibble & 1) diff += step >> 2;
      if (nibble & 2) diff += step >> 1;
      if (nibble & 4) diff += step;
      predictor += (nibble & 8) ? -diff : diff;
      predictor = std::clamp(predictor, -32768, 32767);
      index = std::clamp(index + imaIndexTable[nibble], 0, 88);
      *out++ = static_cast<int16_t>(predictor);
    }
  }
}

void storeSamples(int slot, const WaveFormat& format, std::size_t bytes, const uint8_t* src,
                  bool adpcm) {
  // Whole output pairs only, so the mixer never reads past the end.
  std::size_t pair = bytesPerPair(format);
  // One ADPCM block gives 1010 bytes; at 22050 Hz a pair takes 4, so the slot ends at 1008 and the
  // last sample is left out.
  std::size_t len = bytes / pair * pair;
  uint8_t* buf = allocateSamples(std::max<std::size_t>(bytes, 1));
  if (adpcm) {
    // For ADPCM, bytes is the decoded size, so dividing by 1010 gives back the number of source
    // blocks.
    std::size_t blocks = bytes / (adpcmBlockSamples * 2);
    for (std::size_t b = 0; b < blocks; ++b) {
      int16_t decoded[adpcmBlockSamples];
      decodeImaBlock(src + b * adpcmBlockBytes, decoded);
      // Samples are kept little-endian, as PCM sounds are.
      for (std::size_t i = 0; i < adpcmBlockSamples; ++i) {
        uint16_t u = static_cast<uint16_t>(decoded[i]);
        buf[(b * adpcmBlockSamples + i) * 2] = static_cast<uint8_t>(u);
        buf[(b * adpcmBlockSamples + i) * 2 + 1] = static_cast<uint8_t>(u >> 8);
      }
    }
  } else {
    std::memcpy(buf, src, bytes);
  }
  SoundSlot& s = soundSlots[slot];
  s.format = format;
  s.start = buf;
  s.end = buf + len;
}

// Two source samples for one output pair; advances the cursor.
inline void takePair(const uint8_t*& cur, bool fullRate, bool eightBit, int32_t& a, int32_t& b) {
  if (eightBit) {
    // Eight-bit samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes 32512.
    // At 11025 Hz one source sample fills both outputs of the pair, which keeps the pitch right.
    a = (cur[0] - 128) * 256;
    b = fullRate ? (cur[1] - 128) * 256 : a;
    cur += fullRate ? 2 : 1;
  } else {
    a = static_cast<int16_t>(le16(cur));
    b = fullRate ? static_cast<int16_t>(le16(cur + 2)) : a;
    cur += fullRate ? 4 : 2;
  }
}

void mixerMain() {
  platform::setCurrentThreadPriority(platform::ThreadPriority::TimeCritical);
  while (running.load(std::memory_order_acquire)) {
    mixerPass();
    platform::sleepMs(5);
  }
}

}  // namespace

void soundInit() {
  if (audioOpen) return;
  audioOpen = platform::openAudio();
  if (!audioOpen || !platform::audioWantsMixerThread()) return;
  // Set before the thread starts, or mixerMain could find it false and return at once.
  running.store(true, std::memory_order_release);
  mixerThread = std::thread(mixerMain);
}

void stopMixer() {
  running.store(false, std::memory_order_release);
  // The thread is joined before the device closes, so no pass writes to a closed device. Without a
  // mixer thread there is nothing to join.
  if (mixerThread.joinable()) mixerThread.join();
  if (audioOpen) platform::closeAudio();
  audioOpen = false;
}

bool loadSoundData(std::span<const uint8_t> wav, int slot) {
  if (!validSlot(slot)) return false;
  // Cleared before any check, so a load that fails leaves the slot empty rather than holding its
  // old sound.
  soundSlots[slot] = SoundSlot{};
  if (wav.size() < pcmDataOffset) return false;
  const uint8_t* p = wav.data() + formatOffset;
  WaveFormat f;
  f.formatTag = le16(p);
  f.channels = le16(p + 2);
  f.samplesPerSec = le32(p + 4);
  f.avgBytesPerSec = le32(p + 8);
  f.blockAlign = le16(p + 12);
  f.bitsPerSample = le16(p + 14);
  f.extraSize = le16(p + 16);
  // bytesPerPair treats every rate other than 22050 as half rate, so other rates must be turned
  // away here.
  if (f.channels != 1 || (f.samplesPerSec != 11025 && f.samplesPerSec != 22050)) return false;

  if (f.formatTag == waveFormatImaAdpcm) {
    if (f.blockAlign != adpcmBlockBytes || wav.size() < adpcmDataOffset + adpcmBlockBytes)
      return false;
    // The slot will hold decoded samples, and the mixer picks its sample size from this field.
    f.bitsPerSample = 16;
    std::size_t blocks = (wav.size() - adpcmDataOffset) / adpcmBlockBytes;
    storeSamples(slot, f, blocks * adpcmBlockSamples * 2, wav.data() + adpcmDataOffset, true);
    return true;
  }
  if (f.formatTag != waveFormatPcm || (f.bitsPerSample != 8 && f.bitsPerSample != 16)) return false;
  // The data chunk's length, but never past the end of the file.
  std::size_t len = std::min<std::size_t>(le32(wav.data() + pcmDataOffset - 4),
                                          wav.size() - pcmDataOffset);
  // Rounded down to 4 bytes, the largest pair (16-bit at 22050 Hz): 1003 bytes become 1000.
  len &= ~std::size_t{3};
  if (len == 0) return false;
  storeSamples(slot, f, len, wav.data() + pcmDataOffset, false);
  return true;
}

bool loadSound(uint16_t id, int slot, std::string_view type) {
  return loadSoundData(platform::findResource(type, id), slot);
}

void copySound(int from, int to) {
  // Copies the pointers, not the samples; both slots then share one block in the pool.
  if (validSlot(from) && validSlot(to)) soundSlots[to] = soundSlots[from];
}

namespace {

void startVoice(int slot, uint8_t repeats) {
  if (!validSlot(slot) || !playable(soundSlots[slot])) return;
  // Takes the first idle voice; when all are busy the sound is dropped and nothing playing is cut
  // off.
  for (Voice& v : voices) {
    if (v.active.load(std::memory_order_acquire)) continue;
    v.slot.store(static_cast<uint16_t>(slot), std::memory_order_relaxed);
    v.repeats.store(repeats, std::memory_order_relaxed);
    v.cursor.store(soundSlots[slot].start, std::memory_order_relaxed);
    v.level.store(0, std::memory_order_relaxed);
    v.fadeIn.store(1, std::memory_order_relaxed);
    v.active.store(1, std::memory_order_release);
    return;
  }
}

}  // namespace

void playSound(int slot, int repeats) {
  // Repeats are extra plays: 0 plays once, 2 plays three times. musicRepeats is refused because it
  // marks a voice as endless music.
  if (repeats < 0 || repeats >= musicRepeats) return;
  startVoice(slot, static_cast<uint8_t>(repeats));
}

void playMusic(int slot) { startVoice(slot, musicRepeats); }

void stopMusic(int slot) {
  for (Voice& v : voices) {
    if (v.active.load(std::memory_order_acquire) &&
        v.repeats.load(std::memory_order_relaxed) == musicRepeats &&
        v.slot.load(std::memory_order_relaxed) == slot) {
      // Starts a fade-out instead of cutting the sound: mixBuffer lowers the level by one per
      // buffer and frees the voice once it reaches 0.
      v.fadeIn.store(0, std::memory_order_relaxed);
      return;
    }
  }
}

bool mixBuffer() {
  // Effects and music are summed apart, as they take different master volumes.
  // Integer sums do not depend on order, so each voice is mixed through the
  // whole buffer in one go.
  int32_t fx[mixBufferSamples] = {};
  int32_t music[mixBufferSamples] = {};
  bool any = false;

  for (Voice& v : voices) {
    if (!v.active.load(std::memory_order_acquire)) continue;
    any = true;
    const SoundSlot& s = soundSlots[v.slot.load(std::memory_order_relaxed) % soundSlotCount];
    const bool fullRate = s.format.samplesPerSec == 22050;
    const bool eightBit = s.format.bitsPerSample == 8;
    const std::ptrdiff_t pair = bytesPerPair(s.format);
    if (!s.start || s.end - s.start < pair) {
      v.active.store(0, std::memory_order_release);
      continue;
    }
    const uint8_t* start = s.start;
    const uint8_t* end = start + (s.end - start) / pair * pair;
    const uint8_t* cur = v.cursor.load(std::memory_order_relaxed);
    // The slot may have been loaded again since the voice started; a cursor outside the present
    // samples, or between two pairs, goes back to the start.
    if (cur < start || cur >= end || (cur - start) % pair) cur = start;
    uint8_t repeats = v.repeats.load(std::memory_order_relaxed);
    const bool isMusic = repeats == musicRepeats;
    const int32_t level = v.level.load(std::memory_order_relaxed);
    int32_t* sum = isMusic ? music : fx;
    bool playing = true;

    for (int i = 0; i < pairsPerBuffer && playing; ++i) {
      int32_t a, b;
      takePair(cur, fullRate, eightBit, a, b);
      // The end is checked after each pair, so a finished effect leaves the loop at once and adds
      // nothing to the rest of the buffer.
      if (cur >= end) {
        cur = start;
        if (repeats == 0)
          playing = false;
        else if (repeats != musicRepeats)
          --repeats;
      }
      if (isMusic) {
        // The level is a fraction of 32, so level 16 halves the sample. It stays fixed for the
        // whole buffer and changes by one step between buffers.
        a = (a * level) >> 5;
        b = (b * level) >> 5;
      }
      sum[2 * i] += a;
      sum[2 * i + 1] += b;
    }

    v.cursor.store(cur, std::memory_order_relaxed);
    v.repeats.store(repeats, std::memory_order_relaxed);
    if (isMusic) {
      if (v.fadeIn.load(std::memory_order_relaxed)) {
        if (level < fullLevel) v.level.store(static_cast<uint8_t>(level + 1), std::memory_order_relaxed);
      } else if (level == 0) {
        playing = false;
      } else {
        v.level.store(static_cast<uint8_t>(level - 1), std::memory_order_relaxed);
      }
    }
    if (!playing) v.active.store(0, std::memory_order_release);
  }

  // Volumes count in eighths: at 4 a sample of 10000 comes out as 5000, at 7 as 8750. Clamping
  // follows the sum, so loud voices saturate instead of wrapping.
  const int32_t mv = std::atomic_ref<uint8_t>(musicVolume).load(std::memory_order_relaxed);
  const int32_t ev = std::atomic_ref<uint8_t>(effectsVolume).load(std::memory_order_relaxed);
  int16_t* out = outputBuffers[nextBuffer];
  for (std::size_t i = 0; i < mixBufferSamples; ++i)
    out[i] = static_cast<int16_t>(std::clamp((mv * music[i] + ev * fx[i]) >> 3, -32768, 32767));
  lastFilled = nextBuffer;
  return any;
}

std::span<const int16_t, mixBufferSamples> mixedBuffer() {
  return std::span<const int16_t, mixBufferSamples>(outputBuffers[lastFilled], mixBufferSamples);
}

bool mixerPass() {
  // A full queue is tested first, so the voices do not advance while there is no room for their
  // output. With no active voice nothing is written.
  if (platform::audioQueued() >= maxQueuedBuffers || !mixBuffer()) return false;
  if (!platform::writeAudio(outputBuffers[nextBuffer])) return false;
  nextBuffer = (nextBuffer + 1) % maxQueuedBuffers;
  return true;
}

void resetSound() {
  // Voices and slots let go of the samples before the pool frees them.
  for (Voice& v : voices) v.active.store(0, std::memory_order_release);
  for (SoundSlot& s : soundSlots) s = SoundSlot{};
  std::lock_guard<std::mutex> g(poolMutex);
  samplePool.clear();
}
