/*
 * Decodes the PNG icon to RGBA in memory and hands it to SDL; a failed decode leaves the window's
 * icon unchanged.
 */
#include <png.h>

#include <vector>

#include "platform/resources.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {

void setWindowIcon(SDL_Window* window) {
  auto bytes = findResource("ICON", 101);
  if (bytes.empty() || !window) return;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return;
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return;
  // The surface borrows px instead of copying it, so px must outlive it; rows are width * 4 bytes,
  // 128 for 32 pixels.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), static_cast<int>(img.width),
                                                      static_cast<int>(img.height), 32,
                                                      static_cast<int>(img.width * 4), SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}

}  // namespace platform
