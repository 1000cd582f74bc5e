// PNG and JPEG pictures, already in memory, decoded into RGB565 pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace platform {

// The largest width or height accepted; bigger pictures are refused unread.
constexpr uint32_t maxImageSide = 4096;

// A decoded picture: rows top to bottom, stride = width. The block comes from
// malloc, so that its owner may hand it on to anything that frees with free.
struct DecodedImage {
  struct Free {
    void operator()(uint16_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint16_t[], Free> pixels;
  int width = 0, height = 0;
};

// Each pixel (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3) with no rounding, so
// every colour darker than (8, 4, 8) becomes 0, the transparent key. Partly
// transparent pixels are laid over black. Bytes that are neither format, or
// that fail to decode, give 0 x 0 without pixels.
DecodedImage decodeImage(const uint8_t* data, std::size_t size);

}  // namespace platform
