// A 16-bit RGB565 bitmap with a clip rectangle, the display back buffer and its
// presentation to the device frame buffer.
#pragma once

#include <cstdint>

#include "engine/rect.h"

struct FontDescriptor;

// A surface owns the pixels it allocated (create, adoptPixels) and frees them
// when it goes; pixels set directly are a view of someone else's store and are
// never freed here.
struct Surface {
  Rect clip;  // first member: a Surface can stand where its clip Rect is wanted
  uint16_t* pixels = nullptr;
  uint16_t width = 0;
  uint16_t height = 0;

  Surface() = default;
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;

  // New zero-filled pixels (the device left them uncleared; zero keeps frame
  // captures reproducible), replacing any the surface had. The clip is the
  // whole surface.
  void create(int width, int height);
  void createFilled(int width, int height, uint16_t colour);
  // Takes a width x height block from malloc as this surface's own pixels.
  void adoptPixels(uint16_t* block, int width, int height);
  // Decodes resource (id, type) into this surface; an empty surface on failure.
  void loadImage(uint16_t id, const char* type = "PNG");
  // Frees the pixels now (a view is only let go); the size is kept.
  void freePixels();
  Surface* clone() const;
  void fill(uint16_t colour);
  void fadeTo(uint16_t colour, unsigned level);
  bool isOutside(int16_t x, int16_t y) const { return x < 0 || x >= width || y < 0 || y >= height; }
  void putPixel(int16_t x, int16_t y, uint16_t colour) {
    if (!isOutside(x, y)) pixels[static_cast<int>(y) * width + x] = colour;
  }
  uint16_t pixel(int x, int y) const { return pixels[y * width + x]; }
  void drawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint16_t colour);
  void resetClip() { clip = Rect::make(0, 0, width, height); }
  // Bitmap text (engine/font.h); (x, y) is the top-left of the first glyph cell.
  void drawText(int16_t x, int16_t y, const char* text, const FontDescriptor& font);

  static Surface* createDisplay();

 private:
  uint16_t* owned = nullptr;  // the block this surface frees
};

// A new surface of the given size (zero-filled); never null.
Surface* newSurface(int width, int height);

extern Surface* renderTarget;
extern Surface** renderTargetHolder;  // always names renderTarget
extern uint16_t* frameBuffer;
// 0: 240x320 device, 1: 480x640 (doubled), 2: 240x240 (shrunk to 3/4, centred).
extern int32_t displayMode;
extern bool frameBufferFromDrawApi;

void presentDisplay(Surface* back);
