// PNG and JPEG pictures, already in memory, decoded into RGB565 surfaces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/surface.h"

namespace platform {

// The largest width or height accepted; bigger pictures are refused unread.
constexpr uint32_t maxImageSide = 4096;

// Replaces out's pixels with the picture: rows top to bottom, stride = width,
// each pixel (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3) with no rounding, so
// every colour darker than (8, 4, 8) becomes 0, the transparent key. Partly
// transparent pixels are laid over black. Bytes that are neither format, or
// that fail to decode, leave out 0 x 0 without pixels; false then.
bool decodeImage(const uint8_t* data, std::size_t size, Surface& out);

// Points the engine's decodeImageHook at decodeImage. Call once at start-up,
// before the first Surface::loadImage.
void installImageDecoder();

}  // namespace platform
