// The resources the program carries: every picture at its id and size, every sound in
// the layout the mixer loads, the glyph tables and the icon. The files themselves are
// made by tools/assetgen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "engine/sound.h"
#include "platform/resources.h"

namespace {

// Neither this reader nor the 32-bit ones check the length, so a caller must first know that the
// bytes exist. The low byte comes first: 0x01 0x02 gives 0x0201, or 513.
uint16_t le16(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
// Joins two 16-bit halves, low half first. The upper one is widened before the shift so that its
// top bit cannot land in the sign bit of an int.
uint32_t le32(std::span<const uint8_t> b, std::size_t at) {
  return le16(b, at) | static_cast<uint32_t>(le16(b, at + 2)) << 16;
}
// PNG stores its numbers high byte first, unlike the WAV fields. The top byte is widened to
// unsigned before the shift, since a promoted int could not hold a byte of 0x80 or more moved up
// by 24.
uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}
// Compares exactly four characters and ignores the terminator, so the tag must have at least four.
// Data that is too short gives false instead of a read past the end.
bool tagAt(std::span<const uint8_t> b, std::size_t at, const char* tag) {
  return b.size() >= at + 4 && std::equal(tag, tag + 4, b.begin() + at);
}

// ---------------------------------------------------------------- pictures

struct Picture {
  uint16_t id;
  int width;  // the whole picture: a strip of n frames is n frame widths
  int height;
};

// Every "PNG" resource: strips as n frames side by side, rotated sets as one square
// picture, sets of pictures one resource per frame.
constexpr Picture kPictures[] = {
    {101, 180, 60},  {102, 240, 320}, {103, 840, 30},  {106, 80, 80},   {107, 15, 15},
    {108, 21, 21},   {109, 15, 15},   {110, 240, 95},  {111, 56, 56},   {112, 25, 5},
    {113, 105, 35},  {114, 35, 35},   {115, 30, 30},   {116, 20, 20},   {117, 171, 20},
    {118, 120, 24},  {119, 128, 32},  {120, 100, 25},  {121, 272, 172}, {122, 66, 33},
    {123, 32, 32},   {124, 32, 32},   {125, 46, 46},   {126, 136, 89},  {127, 32, 32},
    {128, 211, 55},  {129, 132, 22},  {130, 66, 128},  {131, 32, 32},   {132, 65, 65},
    {133, 50, 6},    {134, 64, 64},   {135, 32, 64},   {136, 25, 6},    {137, 32, 72},
    {138, 65, 65},   {139, 64, 64},   {140, 32, 64},   {141, 96, 32},   {142, 8, 7},
    {143, 32, 32},   {144, 32, 32},   {145, 240, 320}, {146, 240, 320}, {147, 15, 15},
    {148, 16, 15},   {149, 57, 57},   {150, 64, 64},   {151, 66, 128},  {152, 28, 7},
    {153, 96, 32},   {154, 63, 63},   {155, 62, 102},  {156, 31, 24},   {157, 112, 93},
    {158, 65, 65},   {159, 72, 72},   {160, 60, 60},   {161, 14, 14},   {162, 96, 32},
    {163, 60, 30},   {164, 32, 32},   {165, 270, 90},  {166, 24, 24},   {167, 26, 22},
    {168, 5, 16},    {169, 45, 45},   {170, 45, 45},   {171, 21, 21},   {172, 38, 124},
    {173, 20, 20},   {174, 15, 44},   {175, 48, 22},   {177, 256, 640}, {178, 151, 121},
    {179, 50, 180},  {180, 24, 24},   {181, 16, 14},   {182, 180, 130}, {183, 146, 165},
    {184, 130, 160}, {185, 200, 109}, {186, 70, 81},   {187, 449, 662}, {188, 10, 35},
    {189, 13, 53},   {190, 17, 17},   {191, 20, 20},   {192, 15, 17},   {193, 50, 50},
    {194, 42, 55},   {195, 81, 79},   {196, 96, 79},   {197, 80, 80},   {198, 240, 320},
    {199, 34, 34},   {200, 64, 64},   {201, 138, 87},  {202, 32, 32},   {203, 64, 56},
    {204, 70, 64},   {205, 64, 56},   {206, 92, 42},   {207, 222, 109}, {208, 16, 16},
    {209, 232, 134}, {210, 260, 320}, {211, 42, 42},   {212, 240, 144}, {213, 240, 144},
    {214, 240, 144}, {215, 240, 144}, {216, 240, 144}, {217, 240, 144}, {218, 240, 144},
};

// Width and height from a PNG's IHDR or a JPEG's start-of-frame marker; 0 x 0 when
// the bytes are neither.
std::pair<int, int> pictureSize(std::span<const uint8_t> b) {
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The signature fills bytes 0 to 7, the first chunk's length 8 to 11 and its type 12 to 15.
  // Width and height follow at 16 and 20, hence the minimum of 24 bytes.
  if (b.size() >= 24 && std::equal(kPng, kPng + 8, b.begin()) && tagAt(b, 12, "IHDR"))
    return {static_cast<int>(be32(b, 16)), static_cast<int>(be32(b, 20))};
  if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    std::size_t p = 2;
    // Walks the JPEG segments from just after the two-byte start marker. The bound keeps the
    // furthest read, p + 8, inside the data.
    while (p + 9 < b.size() && b[p] == 0xFF) {
      const uint8_t m = b[p + 1];
      const std::size_t len = static_cast<std::size_t>(b[p + 2] << 8 | b[p + 3]);
      // These are the frame headers that carry the dimensions. C4, C8 and CC lie in the same range
      // but are not frame headers, so they are skipped like other segments. Height is stored
      // before width, so the pair is built in swapped order.
      if ((m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB))
        return {b[p + 7] << 8 | b[p + 8], b[p + 5] << 8 | b[p + 6]};
      // The stored length counts its own two bytes but not the two marker bytes. A segment at 2
      // with length 16 therefore leads to the next marker at 20.
      p += 2 + len;
    }
  }
  return {0, 0};
}

TEST(Assets, EveryPictureExistsWithItsSize) {
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.id);
    const auto bytes = platform::findResource("PNG", p.id);
    // A missing resource ends the whole test here, while a wrong size below is only recorded and
    // the loop goes on to the next picture.
    ASSERT_FALSE(bytes.empty());
    const auto [w, h] = pictureSize(bytes);
    EXPECT_EQ(w, p.width);
    EXPECT_EQ(h, p.height);
  }
  // Guards the table itself against lost or added rows: ids 101 to 218 make 118, less the absent
  // 104, 105 and 176.
  EXPECT_EQ(std::size(kPictures), 115u);
}

TEST(Assets, IconIsASmallPicture) {
  // An empty result needs no check of its own: it measures 0 x 0 and fails both comparisons.
  const auto [w, h] = pictureSize(platform::findResource("ICON", 101));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
}

// ---------------------------------------------------------------- glyph tables

struct Face {
  uint16_t id;
  int width, height;
};
// With 95 glyphs each, the expected table sizes are 1425, 3610 and 5320 bytes.
constexpr Face kFaces[] = {{0, 8, 15}, {1, 13, 19}, {2, 13, 28}};

TEST(Assets, GlyphTablesHold95GlyphsWithFreeOuterColumns) {
  for (const Face& f : kFaces) {
    SCOPED_TRACE(f.id);
    const auto b = platform::findResource("FONT", f.id);
    // A row takes one byte up to 8 columns and two beyond that, so the 13-wide faces use 16-bit
    // rows.
    const int rowBytes = f.width <= 8 ? 1 : 2;
    ASSERT_EQ(b.size(), static_cast<std::size_t>(95 * f.height * rowBytes));
    for (int g = 0; g < 95; ++g) {
      uint32_t ink = 0;
      for (int r = 0; r < f.height; ++r) {
        // Glyphs are stored one after another, top row first, with no header. In face 1, row 3 of
        // glyph 2 starts at (2 * 19 + 3) * 2 = 82.
        const std::size_t at = static_cast<std::size_t>((g * f.height + r) * rowBytes);
        const uint32_t row = rowBytes == 1 ? b[at] : le16(b, at);
        // Bit n of a row is column n, so bits at or above the width would be ink outside the cell.
        // For a width of 13 these are the top three bits.
        EXPECT_EQ(row >> f.width, 0u) << "glyph " << g << " row " << r;
        // Collects the rows into one mask of used columns, so the margin checks below need only
        // one test per side.
        ink |= row;
      }
      // Space is blank; every printable glyph has ink, and column 0 and the last
      // column stay free so that outlines of neighbouring glyphs do not merge.
      if (g == 0) {
        EXPECT_EQ(ink, 0u);
      } else {
        EXPECT_NE(ink, 0u) << "glyph " << g;
        EXPECT_EQ(ink & 1u, 0u) << "glyph " << g;
        EXPECT_EQ(ink >> (f.width - 1), 0u) << "glyph " << g;
      }
    }
  }
}

// ---------------------------------------------------------------- sounds

enum class Format { Adpcm, Pcm16, Pcm8 };

struct Sound {
  uint16_t id;
  Format format;
  uint32_t rate;
  // Read only in the ADPCM branch, where it adds the minimum running time.
  bool music;
};

constexpr Sound kSounds[] = {
    {1, Format::Adpcm, 11025, true},   {2, Format::Adpcm, 11025, false},
    {3, Format::Pcm16, 11025, false},  {4, Format::Pcm16, 22050, false},
    {5, Format::Pcm16, 22050, false},  {6, Format::Adpcm, 11025, false},
    {7, Format::Adpcm, 11025, false},  {8, Format::Adpcm, 11025, false},
    {9, Format::Pcm16, 22050, false},  {10, Format::Pcm8, 11025, false},
    {11, Format::Adpcm, 11025, false}, {12, Format::Adpcm, 11025, true},
    {13, Format::Adpcm, 11025, false}, {14, Format::Adpcm, 11025, false},
    {15, Format::Adpcm, 11025, true},  {16, Format::Adpcm, 11025, true},
    {17, Format::Adpcm, 11025, true},  {18, Format::Adpcm, 11025, true},
    {19, Format::Adpcm, 11025, true},  {20, Format::Adpcm, 11025, false},
    {21, Format::Adpcm, 11025, false}, {22, Format::Adpcm, 11025, true},
    {23, Format::Adpcm, 11025, false}, {24, Format::Adpcm, 11025, false},
    {25, Format::Adpcm, 11025, false},
};

// A mono IMA ADPCM block starts with a 4-byte header that holds one whole sample. The other 252
// bytes carry two 4-bit samples each, so a block gives 1 + 504 = 505.
constexpr int kBlock = 256;
constexpr int kSamplesPerBlock = 505;

TEST(Assets, EverySoundHasTheLayoutTheMixerLoads) {
  for (const Sound& s : kSounds) {
    SCOPED_TRACE(s.id);
    const auto b = platform::findResource("WAV", s.id);
    // Makes the fixed offsets below readable, the last being the four bytes at 56, and keeps the
    // size subtractions from wrapping below zero.
    ASSERT_GE(b.size(), 64u);
    EXPECT_TRUE(tagAt(b, 0, "RIFF"));
    // The RIFF length leaves out the tag and the length field itself, which are 8 bytes together.
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_TRUE(tagAt(b, 8, "WAVE"));
    EXPECT_TRUE(tagAt(b, 12, "fmt "));
    // The 18-byte format record at offset 20.
    EXPECT_EQ(le16(b, 22), 1) << "mono";
    EXPECT_EQ(le32(b, 24), s.rate);
    if (s.format == Format::Adpcm) {
      // The format chunk is the 18-byte record plus 2 bytes for the samples per block. This puts
      // "fact" at 12 + 8 + 20 = 40, "data" at 52 and the first block at 60.
      EXPECT_EQ(le32(b, 16), 20u);
      EXPECT_EQ(le16(b, 20), 17);
      EXPECT_EQ(le16(b, 32), kBlock);
      EXPECT_EQ(le16(b, 34), 4);
      EXPECT_EQ(le16(b, 36), 2);
      EXPECT_EQ(le16(b, 38), kSamplesPerBlock);
      EXPECT_TRUE(tagAt(b, 40, "fact"));
      EXPECT_TRUE(tagAt(b, 52, "data"));
      const std::size_t blocks = (b.size() - 60) / kBlock;
      EXPECT_EQ(le32(b, 56), b.size() - 60);
      EXPECT_EQ((b.size() - 60) % kBlock, 0u) << "whole blocks only";
      EXPECT_EQ(le32(b, 48), blocks * kSamplesPerBlock);
      EXPECT_GE(blocks, 1u);
      if (s.music) {
        // Counted in samples at 11025 Hz, the rate of every music entry in the table. 30 s is
        // 330750 samples, which takes 655 blocks; the 90 s below takes 1965.
        EXPECT_GE(blocks * kSamplesPerBlock, 30u * 11025u) << "music loops last 30 s";
        // A stage can last minutes: its music must not come round every half minute.
        if (s.id >= 15 && s.id <= 18) {
          EXPECT_GE(blocks * kSamplesPerBlock, 90u * 11025u) << "stage and boss music runs 90 s before it repeats";
        }
      }
    } else {
      const int bits = s.format == Format::Pcm16 ? 16 : 8;
      // Plain PCM has a 16-byte format chunk and no "fact" chunk, so "data" comes at 36 and the
      // samples at 44.
      EXPECT_EQ(le32(b, 16), 16u);
      EXPECT_EQ(le16(b, 20), 1);
      EXPECT_EQ(le16(b, 32), bits / 8);
      EXPECT_EQ(le16(b, 34), bits);
      // Bytes per second: 22050 Hz at 16 bits gives 44100.
      EXPECT_EQ(le32(b, 28), s.rate * static_cast<uint32_t>(bits / 8));
      EXPECT_TRUE(tagAt(b, 36, "data"));
      EXPECT_EQ(le32(b, 40), b.size() - 44);
      EXPECT_GT(b.size(), 48u);
    }
  }
}

// Debian's sox reads every sound, and for the ADPCM ones gives the same samples as
// the mixer's own decoder.
TEST(Assets, SoxDecodesEverySound) {
  ASSERT_EQ(std::system("sox --version >/dev/null 2>&1"), 0) << "sox is needed: ./check installs it";
  // The variable moves the output elsewhere; without it the files go below the build directory.
  const char* base = std::getenv("SKYLANCE_TEST_OUTPUT");
  const std::filesystem::path dir =
      std::filesystem::path(base ? base : SKYLANCE_BINARY_DIR "/test-output") / "assets_sox";
  std::filesystem::create_directories(dir);
  for (const Sound& s : kSounds) {
    SCOPED_TRACE(s.id);
    const auto b = platform::findResource("WAV", s.id);
    ASSERT_FALSE(b.empty());
    const auto wavPath = dir / (std::to_string(s.id) + ".wav");
    const auto rawPath = dir / (std::to_string(s.id) + ".raw");
    {
      // The inner scope closes the file, and so flushes it, before sox opens it.
      std::ofstream f(wavPath, std::ios::binary);
      f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    const std::string cmd = "sox -q '" + wavPath.string() + "' -t raw -e signed-integer -b 16 '" +
                            rawPath.string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(rawPath, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t count = raw.size() / 2;
    if (s.format == Format::Adpcm) {
      // Every ADPCM sound goes through the same slot, 31. Its start and end pointers bound the
      // decoded 16-bit samples, which are copied out before the comparison.
      ASSERT_TRUE(loadSoundData(b, 31));
      const auto* first16 = reinterpret_cast<const int16_t*>(soundSlots[31].start);
      const std::vector<int16_t> ours(first16, reinterpret_cast<const int16_t*>(soundSlots[31].end));
      // Must stop the test on a mismatch, because the loop below indexes both buffers up to count.
      ASSERT_EQ(count, ours.size());
      // The value count means that no difference was found; the loop ends at the first index that
      // differs.
      std::size_t first = count;
      for (std::size_t i = 0; i < count && first == count; ++i) {
        // A plain char may be signed, so each byte is made unsigned first; otherwise a low byte of
        // 0x80 or more would fill the upper bits with ones. Bytes 0xFE 0xFF become -2.
        const auto v = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) |
                                            static_cast<uint8_t>(raw[2 * i + 1]) << 8);
        if (v != ours[i]) first = i;
      }
      EXPECT_EQ(first, count) << "first differing sample";
    } else {
      const std::size_t bytesPerSample = s.format == Format::Pcm16 ? 2 : 1;
      // PCM sounds are compared by length only. Output is always 16-bit, so an 8-bit sound with
      // 1000 data bytes yields 2000 raw bytes and a count of 1000.
      EXPECT_EQ(count, (b.size() - 44) / bytesPerSample);
    }
  }
}

}  // namespace
