/*
 * Checks that PNG and JPEG bytes decode to exact RGB565 pixels, and that damaged input yields no
 * pixels and a size of 0 x 0. Fixture pictures are read from disk beside text files of expected
 * pixels, decoded through a small wrapper that hands the result to a surface, and compared pixel
 * by pixel. Further tests cut files at every length, corrupt them or forge a header. The last one
 * goes through the engine's own image loading and compares it with a direct decode of the same
 * resource.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/random.h"
#include "engine/surface.h"
#include "platform/image_decode.h"
#include "platform/resources.h"

namespace {

const std::string fixtureDir = std::string(SKYLANCE_SOURCE_DIR) + "/tests/fixtures/images/";

// A file that cannot be opened reads as an empty vector rather than raising an error, which is why
// the fixture test asserts that the bytes are not empty.
std::vector<uint8_t> readBytes(const std::string& name) {
  std::ifstream in(fixtureDir + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Expected {
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;
};

// "<width> <height>" then the RGB565 pixels in hex, row by row.
Expected readExpected(const std::string& picture) {
  // The picture's full name stays in front, so rgb24.png is paired with rgb24.png.txt.
  std::ifstream in(fixtureDir + picture + ".txt");
  Expected e;
  in >> e.width >> e.height;
  std::string word;
  while (in >> word) e.pixels.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
  return e;
}

// The decoder's answer, taken over by a surface as the engine's image loading does.
struct Decoded {
  Surface s;
  bool ok = false;
  bool bare = false;  // 0 x 0 without pixels
  // The length is passed on its own and may be shorter than the vector. On success the pixel
  // buffer is released to the surface; on failure the surface is left as constructed.
  Decoded(const std::vector<uint8_t>& bytes, std::size_t n) {
    platform::DecodedImage picture = platform::decodeImage(bytes.data(), n);
    ok = picture.pixels != nullptr;
    // Tells a proper refusal from a half-filled answer: a result without pixels that still reports
    // a width or height is neither ok nor bare, and fails the tests that ask for empty().
    bare = !picture.pixels && picture.width == 0 && picture.height == 0;
    if (ok) s.adoptPixels(picture.pixels.release(), picture.width, picture.height);
  }
  explicit Decoded(const std::vector<uint8_t>& bytes) : Decoded(bytes, bytes.size()) {}
  bool empty() const { return bare && s.pixels == nullptr; }
  bool equals(const Expected& e) const {
    // The size has to match first, because the comparison below reads as many surface pixels as
    // the expected list holds.
    if (s.width != e.width || s.height != e.height || !s.pixels) return false;
    return std::equal(e.pixels.begin(), e.pixels.end(), s.pixels);
  }
};

const char* const pngFixtures[] = {"rgb24.png",  "rgba32.png", "palette.png", "grey.png",
                                   "mono.png",   "rgb48.png",  "rgba64.png",  "interlaced.png"};
const char* const jpegFixtures[] = {"baseline.jpg", "progressive.jpg", "grey.jpg"};

TEST(ImageDecode, EveryFixtureGivesItsExpectedPixels) {
  std::vector<std::string> names(std::begin(pngFixtures), std::end(pngFixtures));
  names.insert(names.end(), std::begin(jpegFixtures), std::end(jpegFixtures));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto bytes = readBytes(name);
    ASSERT_FALSE(bytes.empty());
    Expected e = readExpected(name);
    // Guards the loop below, which indexes the expected list by the picture's size: a text file
    // cut short stops the test here.
    ASSERT_EQ(e.pixels.size(), static_cast<std::size_t>(e.width) * e.height);
    Decoded d(bytes);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.s.width, e.width);
    ASSERT_EQ(d.s.height, e.height);
    EXPECT_EQ(d.s.clip.right, e.width);
    EXPECT_EQ(d.s.clip.bottom, e.height);
    for (int i = 0; i < e.width * e.height; ++i)
      ASSERT_EQ(d.s.pixels[i], e.pixels[i]) << "pixel " << i % e.width << "," << i / e.width;
  }
}

// RGB565 keeps the top 5, 6 and 5 bits of the channels. (7, 3, 7) loses every set bit and becomes
// 0, the same as black, while (8, 4, 8) is one step in each channel: 0x0800 + 0x0020 + 0x0001 =
// 0x0821.
TEST(ImageDecode, ConversionTruncatesSoDarkColoursBecomeTheKey) {
  // The first row of the 24-bit fixture holds these colours in this order.
  struct Case {
    int x;
    uint16_t want;
    const char* rgb;
  } cases[] = {{0, 0xFFFF, "255,255,255"}, {1, 0x0000, "7,3,7"},   {2, 0x0821, "8,4,8"},
               {3, 0x0000, "0,0,0"},       {4, 0xF800, "255,0,0"}, {5, 0x07E0, "0,255,0"},
               {6, 0x001F, "0,0,255"}};
  // The palette picture has a transparent band over its last two columns.
  for (std::string name : {"rgb24.png", "rgb48.png", "palette.png"}) {
    Decoded d(readBytes(name));
    ASSERT_TRUE(d.ok) << name;
    // The palette picture's last two columns are transparent and decode to black, so colour cases
    // that fall there are skipped.
    int shown = name == "palette.png" ? d.s.width - 2 : d.s.width;
    for (const Case& c : cases) {
      if (c.x < shown) {
        EXPECT_EQ(d.s.pixels[c.x], c.want) << name << " " << c.rgb;
      }
    }
    // (8, 3, 8) and (7, 4, 8) open the second row: one channel below its step each.
    EXPECT_EQ(d.s.pixels[d.s.width], 0x0801) << name;
    // (7, 4, 8) drops its red and keeps one step of green and one of blue, 0x0020 + 0x0001; the
    // pixel before it drops green instead.
    EXPECT_EQ(d.s.pixels[d.s.width + 1], 0x0021) << name;
  }
}

TEST(ImageDecode, TransparentAreasAreBlackWhateverColourTheyHide) {
  // The last two columns are alpha 0 over (200, 150, 100); the bottom-left
  // pixel is alpha 128 over (0, 255, 0).
  for (const char* name : {"rgba32.png", "rgba64.png", "palette.png", "interlaced.png"}) {
    Decoded d(readBytes(name));
    ASSERT_TRUE(d.ok) << name;
    for (int y = 0; y < d.s.height; ++y)
      for (int x = d.s.width - 2; x < d.s.width; ++x) EXPECT_EQ(d.s.pixel(x, y), 0) << name;
  }
  Decoded d(readBytes("rgba32.png"));
  // The half-transparent pixel is blended over black: 255 * 128 / 255 leaves a green of 128.
  EXPECT_EQ(d.s.pixel(0, d.s.height - 1), rgb565(0, 255 * 128 / 255, 0));
}

// A truncated file either fails cleanly or, when only trailing chunks are
// missing, still gives the whole picture; never anything in between.
TEST(ImageDecode, EveryTruncationFailsCleanlyOrGivesTheWholePicture) {
  std::vector<std::string> names = {"rgba32.png", "interlaced.png", "palette.png", "rgb48.png"};
  names.insert(names.end(), std::begin(jpegFixtures), std::end(jpegFixtures));
  for (const std::string& name : names) {
    auto bytes = readBytes(name);
    Expected e = readExpected(name);
    // Lengths run from 0 to one byte short of the file, so the complete file is not among them.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      // Copied so that the sanitizer sees reads past the cut.
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
      Decoded d(cut);
      if (d.ok)
        ASSERT_TRUE(d.equals(e)) << name << " cut at " << n;
      else
        ASSERT_TRUE(d.empty()) << name << " cut at " << n;
      // A file cut within its first half must be refused outright, even though the check above
      // would accept a complete picture.
      if (n < bytes.size() / 2) {
        ASSERT_FALSE(d.ok) << name << " cut at " << n;
      }
    }
  }
}

// Reads four bytes with the highest first, the order in which PNG stores its numbers.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

TEST(ImageDecode, GarbageAndDamagedFilesGiveAnEmptySurface) {
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back({});
  // A fixed seed makes the noise the same on every run, so a failure can be repeated.
  Random rng(7);
  std::vector<uint8_t> noise(600);
  for (auto& b : noise) b = static_cast<uint8_t>(rng.next());
  inputs.push_back(noise);
  std::vector<uint8_t> png = readBytes("rgba32.png"), jpeg = readBytes("baseline.jpg");
  // Right signatures, garbage after them.
  std::vector<uint8_t> fakePng(png.begin(), png.begin() + 8), fakeJpeg = {0xFF, 0xD8, 0xFF};
  fakePng.insert(fakePng.end(), noise.begin(), noise.end());
  fakeJpeg.insert(fakeJpeg.end(), noise.begin(), noise.end());
  inputs.push_back(fakePng);
  inputs.push_back(fakeJpeg);
  // Damaged picture data: the PNG fails its checksum, the JPEG its entropy
  // decoding or markers.
  std::vector<uint8_t> badPng = png, badJpeg = jpeg;
  // XOR with a nonzero value changes each of the 16 bytes for certain, whatever they held.
  for (std::size_t i = png.size() / 2; i < png.size() / 2 + 16; ++i) badPng[i] ^= 0x5A;
  // The first two and last two bytes are left alone, so the file still begins and ends like the
  // original.
  for (std::size_t i = 2; i < jpeg.size() - 2; i += 5) badJpeg[i] = 0xFF;
  inputs.push_back(badPng);
  inputs.push_back(badJpeg);
  // A well-formed header declaring 100000 x 100000 pixels: refused unread.
  std::vector<uint8_t> huge(png.begin(), png.begin() + 33);
  for (int k = 0; k < 2; ++k) {
    uint32_t v = 100000;
    // Width starts at byte 16 and height at byte 20. 100000 is 0x000186A0, stored as 00 01 86 A0.
    for (int b = 0; b < 4; ++b) huge[16 + 4 * k + b] = static_cast<uint8_t>(v >> (24 - 8 * b));
  }
  // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, and is stored
  // at offset 29. Without a fresh one the header would fail as damaged, and the size limit would
  // go untested.
  uint32_t crc = static_cast<uint32_t>(crc32(0, huge.data() + 12, 17));
  for (int b = 0; b < 4; ++b) huge[29 + b] = static_cast<uint8_t>(crc >> (24 - 8 * b));
  ASSERT_EQ(be32(huge.data() + 16), 100000u);
  huge.insert(huge.end(), png.begin() + 33, png.end());
  inputs.push_back(huge);

  for (std::size_t i = 0; i < inputs.size(); ++i) {
    Decoded d(inputs[i]);
    EXPECT_FALSE(d.ok) << "input " << i;
    EXPECT_TRUE(d.empty()) << "input " << i;
  }
  // A null pointer with a nonzero length must be refused before any byte is read.
  const platform::DecodedImage none = platform::decodeImage(nullptr, 100);
  EXPECT_TRUE(!none.pixels && none.width == 0 && none.height == 0);
}

TEST(ImageDecode, TheEnginesImageLoadingDecodesAResourceOverOldPixels) {
  const auto bytes = platform::findResource("PNG", 102);
  ASSERT_FALSE(bytes.empty());
  const platform::DecodedImage picture = platform::decodeImage(bytes.data(), bytes.size());
  ASSERT_NE(picture.pixels, nullptr);
  Surface s;
  // The surface already owns 40 x 40 pixels here, so the load has to replace both the old buffer
  // and the old size.
  s.create(40, 40);
  s.loadImage(102);
  ASSERT_EQ(s.width, picture.width);
  ASSERT_EQ(s.height, picture.height);
  EXPECT_EQ(s.clip.right, picture.width);
  EXPECT_TRUE(std::equal(s.pixels, s.pixels + s.width * s.height, picture.pixels.get()));
  // No such resource: an empty surface that draws nothing.
  s.loadImage(60000);
  EXPECT_EQ(s.width, 0);
  EXPECT_EQ(s.height, 0);
  EXPECT_TRUE(s.clip.empty);
  s.freePixels();
}

}  // namespace
