// The per-pixel blit of one Surface rectangle onto another, and its scaled form.
#pragma once

#include <cstdint>

#include "engine/rect.h"
#include "engine/surface.h"

namespace BlitMode {
enum : uint16_t {
  KeyedCopy = 0,
  SwapGreenBlue = 1,
  RotateChannels = 2,
  SwapRedGreen = 3,
  SwapRedBlue = 4,
  RotateChannelsBack = 5,
  Shadow = 6,
  OpaqueRows = 7,
  Alpha = 8,
  KeyedAlpha = 9,
  Additive = 10,
  Silhouette = 11,
  OrColour = 12,
  Mask = 13,
  OverlapTest = 14,
  GreyBlend = 15,
};
}

// Orientation bits: 1 mirror left-right, 2 mirror top-bottom, 4 transpose.
namespace BlitFlags {
enum : uint8_t { MirrorX = 1, MirrorY = 2, Transpose = 4 };
}

// Draws src (or its srcRect) with its top-left at (x, y), clipped to dst.clip.
// Returns 0 when the clipped box is empty or, in OverlapTest mode, on the first
// pixel set in both; 1 otherwise.
int blit(Surface& dst, const Surface& src, int16_t x, int16_t y, const Rect* srcRect, uint16_t mode,
         uint16_t param, uint8_t flags);

// Nearest-neighbour stretch of srcRect into dstRect under the same modes.
int blitScaled(Surface& dst, const Surface& src, const Rect& dstRect, const Rect& srcRect, uint16_t mode,
               uint16_t param, uint8_t flags);
