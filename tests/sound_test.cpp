/*
 * Builds WAV files in memory, or has sox write them, loads them into numbered sound slots and
 * checks the mixer's output sample by sample. A load fills a slot, playSound or playMusic ties a
 * voice to it, and each mixBuffer call then advances the voices by one buffer of 736 samples.
 * Slots, voices and volumes are globals, so the fixture resets them around each test. Most tests
 * call mixBuffer directly, which needs no device. Those of mixerPass call soundInit first and look
 * at the headless audio device instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/sound.h"
#include "platform/headless/headless_audio.h"

// Volumes count in eighths: the mixer multiplies by the value and shifts right by 3, so 7 keeps
// 7/8 of a sample and 4 keeps half.
extern uint8_t musicVolume, effectsVolume;

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as WAV files store numbers, whatever the byte order of the machine. The buffer
// must already reach at + 1, since nothing here grows it.
void put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, static_cast<uint16_t>(v));
  put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// A canonical 44-byte-header PCM file.
Bytes pcmWav(uint32_t rate, uint16_t bits, const Bytes& data, uint16_t channels = 1) {
  // The whole file is allocated zeroed up front, so the fixed-offset writes below stay in range
  // even when data is empty.
  Bytes b(44 + data.size());
  std::copy_n("RIFF", 4, b.begin());
  // The RIFF size leaves out its own 8 bytes of id and length: 44 + n - 8 = 36 + n.
  put32(b, 4, static_cast<uint32_t>(36 + data.size()));
  std::copy_n("WAVEfmt ", 8, b.begin() + 8);
  put32(b, 16, 16);
  put16(b, 20, waveFormatPcm);
  put16(b, 22, channels);
  put32(b, 24, rate);
  // Bytes per second: 22050 * 1 * 16 / 8 = 44100, the value PcmLayoutFixedOffsets reads back from
  // the slot.
  put32(b, 28, rate * channels * bits / 8);
  put16(b, 32, static_cast<uint16_t>(channels * bits / 8));
  put16(b, 34, bits);
  std::copy_n("data", 4, b.begin() + 36);
  put32(b, 40, static_cast<uint32_t>(data.size()));
  std::copy(data.begin(), data.end(), b.begin() + 44);
  return b;
}

Bytes samples16(const std::vector<int16_t>& s) {
  Bytes b;
  for (int16_t v : s) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  return b;
}

// Reads a slot back as little-endian 16-bit samples, so it suits only slots that hold 16-bit data.
// An odd last byte would be left out.
std::vector<int16_t> slotSamples(int slot) {
  std::vector<int16_t> out;
  for (const uint8_t* p = soundSlots[slot].start; p + 1 < soundSlots[slot].end; p += 2)
    out.push_back(static_cast<int16_t>(p[0] | (p[1] << 8)));
  return out;
}

// Joins the output of n passes. Each buffer is copied out before the next mixBuffer call. The
// result has n * 736 samples, with silence included once the voices have ended.
std::vector<int16_t> mixBuffers(int n) {
  std::vector<int16_t> out;
  for (int i = 0; i < n; ++i) {
    mixBuffer();
    out.insert(out.end(), mixedBuffer().begin(), mixedBuffer().end());
  }
  return out;
}

// Adding the flags up gives a count because an active voice holds exactly 1, as the tests of
// single voices check.
int activeVoices() {
  int n = 0;
  for (const Voice& v : voices) n += v.active.load();
  return n;
}

// Gives each test empty slots, idle voices, a fresh headless device and both volumes at 4. Tests
// that need another volume set it after this. TearDown stops the mixer before it resets the slots
// and voices that the mixer reads.
class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSound();
    platform::headless::resetDevices();
    musicVolume = 4;
    effectsVolume = 4;
  }
  void TearDown() override {
    stopMixer();
    resetSound();
  }
};

// 22050 Hz 16-bit samples 1, 2, 3, ... n (times 8, so volume 8/8 keeps them).
std::vector<int16_t> ramp(int n) {
  // At volume 7 sample i comes out as i * 8 * 7 >> 3 = 7 * i with nothing rounded, so a wrong
  // position shows as a wrong value. Keep n at 4095 or below: 4096 * 8 no longer fits in 16 bits.
  std::vector<int16_t> s;
  for (int i = 1; i <= n; ++i) s.push_back(static_cast<int16_t>(i * 8));
  return s;
}

// The longest case, 6 repeats, plays 700 samples and so still ends within one buffer of 736. That
// is why a single pass must leave no voice active and the next mixBuffer must return false.
TEST_F(Sound, EffectPlaysRepeatsPlusOneTimesThenEnds) {
  ASSERT_TRUE(loadSoundData(pcmWav(22050, 16, samples16(ramp(100))), 0));
  effectsVolume = 7;
  for (int repeats : {0, 2, 6}) {
    SCOPED_TRACE(repeats);
    playSound(0, repeats);
    std::vector<int16_t> out = mixBuffers(1);
    const size_t played = 100u * (repeats + 1);
    for (size_t i = 0; i < out.size(); ++i) {
      int expect = i < played ? ((static_cast<int>(i % 100) + 1) * 8 * 7) >> 3 : 0;
      ASSERT_EQ(out[i], expect) << "at " << i;
    }
    EXPECT_EQ(activeVoices(), 0);
    EXPECT_FALSE(mixBuffer());
  }
}

TEST_F(Sound, PlaysAcrossBuffersAndLoopsToTheStart) {
  // 1,000 samples: longer than one buffer, so the cursor carries over.
  ASSERT_TRUE(loadSoundData(pcmWav(22050, 16, samples16(ramp(1000))), 0));
  effectsVolume = 7;
  playSound(0, 1);
  // Three buffers hold 2208 samples: two rounds of 1000, then 208 of silence that show the voice
  // stopped at the right place.
  std::vector<int16_t> out = mixBuffers(3);
  for (size_t i = 0; i < out.size(); ++i) {
    int expect = i < 2000 ? ((static_cast<int>(i % 1000) + 1) * 8 * 7) >> 3 : 0;
    ASSERT_EQ(out[i], expect) << "at " << i;
  }
  EXPECT_EQ(activeVoices(), 0);
}

// The sounds last 5000 samples, far beyond the one buffer mixed here, so no voice ends by itself
// and frees a place.
TEST_F(Sound, ThirtyThirdVoiceIsIgnoredAndLowestFreeVoiceIsTaken) {
  ASSERT_TRUE(loadSoundData(pcmWav(22050, 16, samples16(std::vector<int16_t>(5000, 100))), 0));
  ASSERT_TRUE(loadSoundData(pcmWav(22050, 16, samples16(std::vector<int16_t>(5000, 1))), 1));
  effectsVolume = 1;
  for (int i = 0; i < voiceCount; ++i) playSound(0, 0);
  playSound(1, 0);
  EXPECT_EQ(activeVoices(), 32);
  for (const Voice& v : voices) EXPECT_EQ(v.slot.load(), 0);
  mixBuffer();
  // The volume is applied to the sum, not to each voice: 3200 >> 3 = 400, whereas 32 voices scaled
  // one by one would give 32 * (100 >> 3) = 384.
  EXPECT_EQ(mixedBuffer()[0], (32 * 100) >> 3);

  // Freed by hand, voice 5 is the only one idle, so the next request has to land there.
  voices[5].active = 0;
  playSound(1, 0);
  EXPECT_EQ(voices[5].slot.load(), 1);
  EXPECT_EQ(voices[5].active.load(), 1);
}

TEST_F(Sound, RequestsForEmptyOrOutOfRangeSlotsAreIgnored) {
  ASSERT_TRUE(loadSoundData(pcmWav(22050, 16, samples16(ramp(10))), 0));
  copySound(27, 0);  // an unloaded slot copied over a loaded one empties it too
  // Slot 0 was emptied by the copy and 27 never loaded; 31 is the last valid number and 32 the
  // first beyond it.
  for (int slot : {0, 27, 31, 32, 255, 1000, -1}) {
    SCOPED_TRACE(slot);
    playSound(slot, 0);
    playMusic(slot);
    EXPECT_EQ(activeVoices(), 0);
  }
  ASSERT_TRUE(loadSoundData(pcmWav(22050, 16, samples16(ramp(10))), 3));
  // Slot 3 is loaded, so only the repeat count can be the reason for refusal. The music test below
  // plays with 200 repeats, which is accepted.
  for (int repeats : {-1, 255, 300}) playSound(3, repeats);
  EXPECT_EQ(activeVoices(), 0);
  EXPECT_FALSE(mixBuffer());
}

TEST_F(Sound, MusicFadesInToTheLevelReachedAndBackOut) {
  ASSERT_TRUE(loadSoundData(pcmWav(22050, 16, samples16(std::vector<int16_t>(736, 16384))), 2));
  // An effect on the same slot is no music voice: stopMusic leaves it alone.
  playSound(2, 200);
  playMusic(2);
  // Silences the effect in voice 0 without ending it, so that the mixed samples below come from
  // the music in voice 1 alone. With 200 repeats of one buffer each, the effect outlasts the test.
  effectsVolume = 0;
  std::vector<int> levels;
  for (int b = 0; b < 10; ++b) {
    mixBuffer();
    levels.push_back(voices[1].level);
  }
  EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  stopMusic(2);
  EXPECT_EQ(voices[0].fadeIn.load(), 1);
  EXPECT_EQ(voices[1].fadeIn.load(), 0);
  // The first pass mixes at level 10: 16384 * 10 >> 5 = 5120, then 4 * 5120 >> 3 = 2560. The last,
  // at level 1, gives 256.
  for (int b = 0; b < 10; ++b) {
    mixBuffer();
    // Mixed at the level before the step: 10, 9, ... 1.
    EXPECT_EQ(mixedBuffer()[0], (4 * ((16384 * (10 - b)) >> 5)) >> 3);
  }
  // Reaching level 0 does not free the voice at once. It stays active for one more pass, which
  // mixes it as silence and then releases it.
  EXPECT_EQ(voices[1].level.load(), 0);
  EXPECT_EQ(voices[1].active.load(), 1);
  EXPECT_TRUE(mixBuffer());
  EXPECT_EQ(mixedBuffer()[0], 0);
  EXPECT_EQ(voices[1].active.load(), 0);
  EXPECT_EQ(voices[0].active.load(), 1);
}

TEST_F(Sound, OutputArithmeticAndClamping) {
  struct Case {
    int musicVol, fxVol;
    std::vector<int> effects;
    int expect;
  };
  // Effects index slot 0, all 32767, or slot 1, all -32768. Clamping comes after the volume: two
  // loud effects give 65534 * 7 >> 3 = 57342, held to 32767, where clamping the sum first would
  // give 28671.
  const Case cases[] = {
      {4, 7, {0}, 28671},         // 32767 * 7 >> 3
      {4, 0, {0}, 0},
      {4, 7, {0, 0}, 32767},      // two loud effects clamp
      {7, 7, {1, 1, 1}, -32768},
      {4, 7, {0, 1}, -1},         // (32767 - 32768) * 7 >> 3 rounds down
  };
  for (const Case& c : cases) {
    resetSound();
    ASSERT_TRUE(loadSoundData(pcmWav(22050, 16, samples16(std::vector<int16_t>(800, 32767))), 0));
    ASSERT_TRUE(loadSoundData(pcmWav(22050, 16, samples16(std::vector<int16_t>(800, -32768))), 1));
    musicVolume = static_cast<uint8_t>(c.musicVol);
    effectsVolume = static_cast<uint8_t>(c.fxVol);
    for (int slot : c.effects) playSound(slot, 0);
    mixBuffer();
    EXPECT_EQ(mixedBuffer()[0], c.expect);
    // The last sample of the buffer. The sounds have 800 samples, so they still play there.
    EXPECT_EQ(mixedBuffer()[735], c.expect);
  }

  // Music at full level: volume 4 gives half of 16,384.
  resetSound();
  ASSERT_TRUE(loadSoundData(pcmWav(22050, 16, samples16(std::vector<int16_t>(800, 16384))), 2));
  musicVolume = 4;
  effectsVolume = 7;
  playMusic(2);
  // The level climbs one step per buffer, from 0 to 32. The extra pass afterwards shows that it
  // stays at 32, and that music follows musicVolume: an effect at volume 7 would give 14336.
  for (int b = 0; b < 32; ++b) mixBuffer();
  ASSERT_EQ(voices[0].level.load(), 32);
  mixBuffer();
  EXPECT_EQ(mixedBuffer()[100], 8192);
  EXPECT_EQ(voices[0].level.load(), 32);
}

TEST_F(Sound, HalfRateAndEightBitSamples) {
  struct Case {
    uint32_t rate;
    uint16_t bits;
    Bytes data;
    std::vector<int16_t> expect;  // at full volume, then silence
  };
  // At 11025 Hz each sample comes out twice. Unsigned 8-bit samples are centred on 128 and scaled
  // by 256: 255 gives 127 * 256 = 32512, 0 gives -32768 and 129 gives 256.
  const Case cases[] = {
      {11025, 16, samples16({800, -800, 24, -24}), {800, 800, -800, -800, 24, 24, -24, -24}},
      {11025, 8, {128, 255, 0, 129}, {0, 0, 32512, 32512, -32768, -32768, 256, 256}},
      {22050, 8, {0, 255, 200, 128}, {-32768, 32512, 72 * 256, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate + c.bits);
    resetSound();
    ASSERT_TRUE(loadSoundData(pcmWav(c.rate, c.bits, c.data), 0));
    musicVolume = 8;  // 8/8 is not a settings value, but shows the samples as they are
    playMusic(0);
    // Skips the fade-in, which would otherwise take 32 buffers to reach full level.
    voices[0].level = 32;
    mixBuffer();
    std::vector<int16_t> got(mixedBuffer().begin(), mixedBuffer().begin() + c.expect.size());
    EXPECT_EQ(got, c.expect);
    // Music loops: the samples come round again straight after.
    EXPECT_EQ(mixedBuffer()[c.expect.size()], c.expect[0]);
  }

  // n samples at 11025 Hz last 2n output samples.
  resetSound();
  ASSERT_TRUE(loadSoundData(pcmWav(11025, 16, samples16(std::vector<int16_t>(300, 80))), 0));
  effectsVolume = 1;
  playSound(0, 1);
  std::vector<int16_t> out = mixBuffers(2);
  // Each sample comes out as 80 >> 3 = 10, never 0, so the last non-zero position marks the end:
  // 300 samples, doubled, played twice, make 1200 of the 1472 mixed.
  size_t last = 0;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i]) last = i + 1;
  EXPECT_EQ(last, 1200u);
}

TEST_F(Sound, MixerPassWritesOnlyWhileAVoicePlaysAndKeepsFourQueued) {
  soundInit();
  ASSERT_TRUE(platform::headless::audioIsOpen());
  EXPECT_FALSE(mixerPass());
  EXPECT_EQ(platform::headless::audioBuffersWritten(), 0);

  ASSERT_TRUE(loadSoundData(pcmWav(22050, 16, samples16(ramp(3000))), 0));
  effectsVolume = 7;
  playSound(0, 0);
  // Two passes more than the queue takes: with four buffers waiting, mixerPass writes nothing.
  // Those four carry 2944 of the 3000 samples.
  for (int i = 0; i < 6; ++i) mixerPass();
  EXPECT_EQ(platform::headless::audioBuffersWritten(), 4);
  platform::headless::audioPlayed(1);
  EXPECT_TRUE(mixerPass());  // the last 56 samples
  EXPECT_EQ(activeVoices(), 0);
  // Empties the queue, so the false that follows comes from having no active voice and not from a
  // full queue.
  platform::headless::audioPlayed(4);
  EXPECT_FALSE(mixerPass());

  std::vector<int16_t> capture = platform::headless::audioCapture();
  ASSERT_EQ(capture.size(), 5u * mixBufferSamples);
  for (size_t i = 0; i < capture.size(); ++i)
    ASSERT_EQ(capture[i], i < 3000 ? ((static_cast<int>(i) + 1) * 8 * 7) >> 3 : 0) << i;
}

TEST_F(Sound, NoOutputDeviceStillLetsTheGameRun) {
  platform::headless::setAudioAvailable(false);
  soundInit();
  EXPECT_FALSE(platform::headless::audioIsOpen());
  ASSERT_TRUE(loadSoundData(pcmWav(22050, 16, samples16(ramp(10))), 0));
  playSound(0, 0);
  EXPECT_FALSE(mixerPass());
  // TearDown calls this again, so stopping has to work without a device and more than once.
  stopMixer();
}

TEST_F(Sound, CopiedSlotsShareSampleMemory) {
  ASSERT_TRUE(loadSoundData(pcmWav(11025, 16, samples16(ramp(40))), 5));
  copySound(5, 18);
  EXPECT_EQ(soundSlots[18].start, soundSlots[5].start);
  EXPECT_EQ(soundSlots[18].end, soundSlots[5].end);
  EXPECT_EQ(soundSlots[18].format.samplesPerSec, 11025u);
  playSound(18, 0);
  EXPECT_EQ(voices[0].slot.load(), 18);
  EXPECT_EQ(voices[0].cursor.load(), soundSlots[5].start);
}

// ---- files

TEST_F(Sound, PcmLayoutFixedOffsets) {
  // The data length comes from offset 40, rounded down to whole 4-byte units and
  // never past the end of the file; the format record from offset 20.
  Bytes wav = pcmWav(22050, 16, samples16(ramp(7)));
  ASSERT_TRUE(loadSoundData(wav, 0));
  EXPECT_EQ(soundSlots[0].end - soundSlots[0].start, 12);
  EXPECT_EQ(soundSlots[0].format.formatTag, waveFormatPcm);
  EXPECT_EQ(soundSlots[0].format.avgBytesPerSec, 44100u);
  EXPECT_EQ(soundSlots[0].format.blockAlign, 2);
  EXPECT_EQ(slotSamples(0), (std::vector<int16_t>{8, 16, 24, 32, 40, 48}));

  // A length far beyond the file is cut to the 14 bytes really there, then rounded down to 12 as
  // before.
  put32(wav, 40, 0xFFFFFFF0u);
  ASSERT_TRUE(loadSoundData(wav, 1));
  EXPECT_EQ(soundSlots[1].end - soundSlots[1].start, 12);

  // 8-bit at 11025 Hz: one byte per pair, still rounded to 4.
  ASSERT_TRUE(loadSoundData(pcmWav(11025, 8, Bytes(7, 200)), 2));
  EXPECT_EQ(soundSlots[2].end - soundSlots[2].start, 4);
}

TEST_F(Sound, UnplayableFilesLeaveTheSlotEmpty) {
  Bytes good = pcmWav(22050, 16, samples16(ramp(8)));
  Bytes adpcm512 = good;
  put16(adpcm512, 20, waveFormatImaAdpcm);
  put16(adpcm512, 32, 512);
  // One whole 512-byte block follows the 60 header bytes, so the refusal is not for lack of data.
  // The next case has the accepted block size of 256 but is one byte short of a block.
  adpcm512.resize(60 + 512);
  Bytes adpcmShort = good;
  put16(adpcmShort, 20, waveFormatImaAdpcm);
  put16(adpcmShort, 32, 256);
  adpcmShort.resize(60 + 255);
  Bytes floatFmt = good;
  put16(floatFmt, 20, 3);
  const Bytes cases[] = {
      Bytes(good.begin(), good.begin() + 43),  // no room for the header
      pcmWav(22050, 16, {}),                   // no samples
      pcmWav(22050, 16, {1, 2, 3}),            // less than one unit
      pcmWav(22050, 16, samples16(ramp(8)), 2),
      pcmWav(44100, 16, samples16(ramp(8))),
      pcmWav(22050, 24, Bytes(24, 1)),
      adpcm512,
      adpcmShort,
      floatFmt,
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // Loads a good sound first each time, so the null start below proves that a failed load
    // empties the slot and does not keep the old sound.
    ASSERT_TRUE(loadSoundData(good, 4));
    EXPECT_FALSE(loadSoundData(cases[i], 4));
    EXPECT_EQ(soundSlots[4].start, nullptr);
    playSound(4, 0);
    EXPECT_EQ(activeVoices(), 0);
  }
  EXPECT_FALSE(loadSound(999, 4, "WAV"));
  EXPECT_FALSE(loadSoundData(good, 32));
}

// Returns only the 60 header bytes; the caller appends the blocks and must pass their total size
// as dataBytes. The fact chunk at offset 40 pushes the data chunk to 52 and the first block to 60,
// against 44 for PCM.
Bytes adpcmHeader(uint32_t rate, size_t dataBytes) {
  Bytes b(60);
  std::copy_n("RIFF", 4, b.begin());
  put32(b, 4, static_cast<uint32_t>(52 + dataBytes));
  std::copy_n("WAVEfmt ", 8, b.begin() + 8);
  put32(b, 16, 20);
  put16(b, 20, waveFormatImaAdpcm);
  put16(b, 22, 1);
  put32(b, 24, rate);
  put32(b, 28, rate / 2);
  put16(b, 32, 256);
  put16(b, 34, 4);
  put16(b, 36, 2);
  // Samples per 256-byte block: one in the 4-byte block header, then two in each of the other 252
  // bytes, 1 + 504 = 505.
  put16(b, 38, 505);
  std::copy_n("fact", 4, b.begin() + 40);
  put32(b, 44, 4);
  std::copy_n("data", 4, b.begin() + 52);
  put32(b, 56, static_cast<uint32_t>(dataBytes));
  return b;
}

TEST_F(Sound, AdpcmBlockHeaderAndBlockCount) {
  Bytes wav = adpcmHeader(11025, 2 * 256 + 100);
  // The block header holds the first sample, low byte first, then the step index: 0x0180 = 384 at
  // index 0. The second block starts at 0x7FFF = 32767, and its nibbles of 7 all push upwards,
  // against the clamp.
  Bytes block(256, 0);
  block[0] = 0x80;
  block[1] = 0x01;
  block[2] = 0;
  block[4] = 0x08;  // nibble 8 then 0 at step 7: 384 - 0, then 384 + 0
  Bytes block2(256, 0x77);
  block2[0] = 0xFF;
  block2[1] = 0x7F;
  block2[2] = 200;  // a step index out of range is held within the table
  wav.insert(wav.end(), block.begin(), block.end());
  wav.insert(wav.end(), block2.begin(), block2.end());
  wav.insert(wav.end(), 100, 0x33);  // a partial block is dropped
  ASSERT_TRUE(loadSoundData(wav, 0));
  // The slot describes the decoded samples, 16 bits each, while the format tag still says how the
  // file was stored.
  EXPECT_EQ(soundSlots[0].format.bitsPerSample, 16);
  EXPECT_EQ(soundSlots[0].format.formatTag, waveFormatImaAdpcm);
  std::vector<int16_t> s = slotSamples(0);
  ASSERT_EQ(s.size(), 1010u);
  EXPECT_EQ(s[0], 384);
  EXPECT_EQ(s[1], 384);  // 7 >> 3 = 0, subtracted
  EXPECT_EQ(s[2], 384);
  EXPECT_EQ(s[505], 32767);
  for (size_t i = 506; i < 1010; ++i) ASSERT_EQ(s[i], 32767) << i;  // clamped
}

// ---- against sox

std::filesystem::path scratchDir() {
  // The process id keeps test runs side by side out of each other's files. Within one process the
  // directory is the same at every call.
  auto dir = std::filesystem::temp_directory_path() /
             ("skylance-sound-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// A file that cannot be opened gives an empty result, which the callers' size checks then catch.
Bytes readFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

bool run(const std::string& cmd) { return std::system((cmd + " 2>/dev/null").c_str()) == 0; }

// The game's sounds have one layout: the format chunk, for ADPCM its fact chunk, then the
// data. A WAV file from another writer is laid out again that way from its chunks, whatever
// else it carries and in whatever order; empty when a chunk is missing.
Bytes gameLayout(const Bytes& wav) {
  auto at32 = [&](size_t at) {
    // The top byte is widened before its shift, because a value of 128 or more shifted by 24 would
    // not fit in an int.
    return uint32_t(wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16) | uint32_t(wav[at + 3]) << 24;
  };
  Bytes fmt, fact, data;
  bool haveFact = false;
  for (size_t at = 12; at + 8 <= wav.size();) {
    const std::string id(wav.begin() + long(at), wav.begin() + long(at) + 4);
    // A chunk that claims more than the file holds is cut to what is left. The loop condition
    // guarantees the 8 header bytes, so the subtraction cannot wrap.
    const size_t size = std::min<size_t>(at32(at + 4), wav.size() - at - 8);
    const Bytes body(wav.begin() + long(at) + 8, wav.begin() + long(at + 8 + size));
    if (id == "fmt ") fmt = body;
    if (id == "fact") fact = body, haveFact = true;
    if (id == "data") data = body;
    // Chunks start at even offsets: one of 5 bytes takes 8 + 5 + 1 = 14. Without the padding byte
    // every later id would be read one byte off.
    at += 8 + size + (size & 1);
  }
  if (fmt.size() < 16 || data.empty()) return {};
  const bool adpcm = (fmt[0] | fmt[1] << 8) == waveFormatImaAdpcm;
  if (adpcm && (fmt.size() < 20 || !haveFact || fact.size() < 4)) return {};
  // Fixed chunk sizes are what put the samples at a fixed offset: 12 + 8 + 16 + 8 = 44 for PCM,
  // and 12 + 8 + 20 + 12 + 8 = 60 for ADPCM with its fact chunk.
  fmt.resize(adpcm ? 20 : 16);
  fact.resize(4);
  Bytes out(12);
  auto chunk = [&](const char* id, const Bytes& body) {
    out.insert(out.end(), id, id + 4);
    out.resize(out.size() + 4);
    put32(out, out.size() - 4, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  };
  chunk("fmt ", fmt);
  if (adpcm) chunk("fact", fact);
  chunk("data", data);
  // The first 12 bytes were left free for this, as the total size is known only once all chunks
  // are in.
  std::copy_n("RIFF", 4, out.begin());
  put32(out, 4, static_cast<uint32_t>(out.size() - 8));
  std::copy_n("WAVE", 4, out.begin() + 8);
  return out;
}

TEST_F(Sound, AdpcmDecodesAsSoxDoes) {
  ASSERT_TRUE(run("sox --version >/dev/null")) << "sox is needed (./check installs it)";
  auto dir = scratchDir();
  struct Case {
    const char* name;
    const char* synth;  // a source with loud and quiet parts, so the step index roams
  };
  const Case cases[] = {
      {"tones11k", "-r 11025 -n -b 16 -c 1 src.wav synth 0.6 sine 300 sine 2900 vol 0.9 fade 0 0.6 0.3"},
      {"noise11k", "-r 11025 -n -b 16 -c 1 src.wav synth 0.6 pinknoise vol 0.8 fade 0.1 0.6 0.3"},
      {"sweep22k", "-r 22050 -n -b 16 -c 1 src.wav synth 0.25 sine 100-9000"},  // odd block count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sub = dir / c.name;
    std::filesystem::create_directories(sub);
    std::string cd = "cd '" + sub.string() + "' && ";
    ASSERT_TRUE(run(cd + "sox " + c.synth));
    ASSERT_TRUE(run(cd + "sox src.wav -e ima-adpcm enc.wav"));
    ASSERT_TRUE(run(cd + "sox enc.wav -t raw -e signed-integer -b 16 -L dec.raw"));
    Bytes enc = gameLayout(readFile(sub / "enc.wav"));
    Bytes raw = readFile(sub / "dec.raw");
    ASSERT_GE(enc.size(), 60u + 256u) << "sox wrote no ADPCM file with a fact chunk";
    ASSERT_EQ(std::string(enc.begin() + 52, enc.begin() + 56), "data");

    ASSERT_TRUE(loadSoundData(enc, 7)) << "blocks of " << (enc[32] | enc[33] << 8)
                                       << " bytes: the game's are 256";
    std::vector<int16_t> ours = slotSamples(7);
    std::vector<int16_t> sox;
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
      sox.push_back(static_cast<int16_t>(raw[i] | (raw[i + 1] << 8)));
    const size_t blocks = (enc.size() - 60) / 256;
    // Whole output pairs: one sample fewer for an odd block count at 22050 Hz.
    const size_t pair = soundSlots[7].format.samplesPerSec == 22050 ? 2 : 1;
    // The loader keeps whole 4-byte units, two samples each. The sweep's 5512 or so source samples
    // need 11 blocks, which decode to 5555 samples, of which 5554 stay.
    EXPECT_EQ(ours.size(), blocks * 505 / pair * pair);
    // sox trims the padded last block to the sample count of the fact chunk.
    ASSERT_GT(sox.size(), 2000u);
    ASSERT_LE(sox.size(), blocks * 505);
    const size_t n = std::min(ours.size(), sox.size());
    // Counts all differences and keeps the first position, so one failure message tells a single
    // wrong sample from a decoder that drifts away.
    size_t mismatches = 0, first = n;
    for (size_t i = 0; i < n; ++i)
      if (ours[i] != sox[i]) {
        ++mismatches;
        first = std::min(first, i);
      }
    EXPECT_EQ(mismatches, 0u) << "first at " << first;

    // And it plays through to the end without reading past it.
    playSound(7, 0);
    // The limit only ends a voice that would never stop. The longest sound, 14 blocks at 11025 Hz,
    // gives 14140 output samples, about 20 buffers.
    for (int b = 0; b < 40 && activeVoices(); ++b) mixBuffer();
    EXPECT_EQ(activeVoices(), 0);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(Sound, SoxPcmFilesLoadAtTheirDataOffset) {
  ASSERT_TRUE(run("sox --version >/dev/null")) << "sox is needed (./check installs it)";
  auto dir = scratchDir() / "pcm";
  std::filesystem::create_directories(dir);
  std::string cd = "cd '" + dir.string() + "' && ";
  ASSERT_TRUE(run(cd + "sox -n -r 11025 -b 8 -e unsigned-integer -c 1 u8.wav synth 0.1 sine 300"));
  ASSERT_TRUE(run(cd + "sox u8.wav -t raw u8.raw"));
  Bytes wav = gameLayout(readFile(dir / "u8.wav"));
  Bytes raw = readFile(dir / "u8.raw");
  ASSERT_GT(wav.size(), 44u);
  ASSERT_TRUE(loadSoundData(wav, 9));
  EXPECT_EQ(soundSlots[9].format.bitsPerSample, 8);
  size_t len = static_cast<size_t>(soundSlots[9].end - soundSlots[9].start);
  // A tenth of a second is about 1102 one-byte samples, which rounds down to 1100.
  EXPECT_EQ(len, raw.size() / 4 * 4);
  // The slot keeps 8-bit samples unsigned, byte for byte as in the file; they are widened only
  // when mixed.
  EXPECT_TRUE(std::equal(soundSlots[9].start, soundSlots[9].end, raw.begin()));
  std::filesystem::remove_all(dir.parent_path());
}

}  // namespace
