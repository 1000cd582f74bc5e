// Pictures that scroll as repeating backgrounds must not show where they wrap:
// across each wrap line the picture changes no more than between its own
// neighbouring rows (or columns).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/surface.h"

namespace {

struct Background {
  const char* what;
  uint16_t resource;
  int frameWidth;  // the picture, or one tile of a strip
  // Frame a's last row meets frame b's first row as the map scrolls.
  std::vector<std::pair<int, int>> joinsDown;
  int frames;  // every frame repeats across
};

const Background kBackgrounds[] = {
    {"cloud layer (image set 12)", 145, 240, {{0, 0}}, 1},
    {"stage 1 ground (image set 1)", 102, 240, {{0, 0}}, 1},
    // Tile 2 (city) repeats, hands over to tile 1 (city to sand), which hands
    // over to tile 0 (sand), which repeats.
    {"stage 3 tiles (image set 52)", 165, 90, {{2, 2}, {2, 1}, {1, 0}, {0, 0}}, 3},
    {"stage 4 sea (image set 63)", 177, 256, {{0, 0}}, 1},
    {"stage 5 station (image set 80)", 198, 240, {{0, 0}}, 1},
    {"stage 6 fortress (image set 88)", 210, 260, {{0, 0}}, 1},
};

// How far apart two lines of pixels are: the median over the line of each
// pixel's channel differences (in 8-bit steps). A seam in the noise changes
// nearly every pixel of the line; a girder or a wave that happens to lie on the
// wrap line changes only a part of it, as it does wherever else it lies.
int lineDistance(const Surface& s, int x0, int y0, int x1, int y1, int dx, int dy, int n) {
  std::vector<int> d(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const uint16_t p = s.pixel(x0 + i * dx, y0 + i * dy), q = s.pixel(x1 + i * dx, y1 + i * dy);
    d[static_cast<std::size_t>(i)] = std::abs((p >> 11) - (q >> 11)) * 8 +
                                     std::abs(((p >> 5) & 63) - ((q >> 5) & 63)) * 4 +
                                     std::abs((p & 31) - (q & 31)) * 8;
  }
  std::nth_element(d.begin(), d.begin() + n / 2, d.end());
  return d[static_cast<std::size_t>(n / 2)];
}

// The 90th percentile of a list.
int upperTenth(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() * 9 / 10];
}

// One 565 step of green: a change no eye sees across a line.
constexpr int kMargin = 4;

TEST(BackgroundSeams, RepeatingPicturesWrapWithoutASeam) {
  for (const Background& b : kBackgrounds) {
    SCOPED_TRACE(b.what);
    Surface s;
    s.loadImage(b.resource);
    ASSERT_EQ(s.width, b.frameWidth * b.frames);
    const int w = b.frameWidth, h = s.height;

    for (int f = 0; f < b.frames; ++f) {
      std::vector<int> rows, columns;
      for (int y = 0; y + 1 < h; ++y) rows.push_back(lineDistance(s, f * w, y, f * w, y + 1, 1, 0, w));
      for (int x = 0; x + 1 < w; ++x) columns.push_back(lineDistance(s, f * w + x, 0, f * w + x + 1, 0, 0, 1, h));
      EXPECT_LE(lineDistance(s, f * w + w - 1, 0, f * w, 0, 0, 1, h), upperTenth(columns) + kMargin)
          << "frame " << f << ": its right edge against its left edge";
      for (auto [above, below] : b.joinsDown) {
        if (above != f) continue;
        EXPECT_LE(lineDistance(s, above * w, h - 1, below * w, 0, 1, 0, w), upperTenth(rows) + kMargin)
            << "frame " << above << "'s bottom edge against frame " << below << "'s top edge";
      }
    }
    s.freePixels();
  }
}

}  // namespace
