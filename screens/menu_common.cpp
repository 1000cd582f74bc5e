/*
 * Wraps the engine's input, sound, font and drawing calls for the menu screens, and steps the
 * small animations they share. The functions keep no state: highlight widths, swing values and
 * volumes belong to the caller and are changed through the pointer or reference passed in. A
 * missing font or fill style leaves the drawing out.
 */
#include "screens/menu_common.h"

#include <atomic>

#include "engine/draw.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"

namespace menu {

void play(int slot) { playSound(slot, 0); }

// Leaves x and y unset when it returns false, so callers may read them only after a true result.
bool tapped(uint16_t& x, uint16_t& y) {
  if (!keyPressed(VK::LButton)) return false;
  stylusPos(x, y);
  return true;
}

bool pressed(uint16_t vk) { return keyPressed(vk); }

void changeScreen(Scene* from, Scene* to, int32_t effect) {
  if (!to) return;
  enterScene(TransitionScene::start(from, to, effect));
}

// With a limit of 160 a highlight grows from 0 to full in 20 frames. The limit is tested before
// the step, so a width that is not a multiple of 8 can pass it by up to 7.
void stepHighlights(uint8_t* widths, int count, int selected, int limit) {
  for (int i = 0; i < count; ++i) {
    if (i == selected) {
      if (widths[i] < limit) widths[i] = static_cast<uint8_t>(widths[i] + 8);
    } else if (widths[i] >= 8) {
      widths[i] = static_cast<uint8_t>(widths[i] - 8);
    }
  }
}

// The turn comes one step after the bound: 60 is not below 60, so the value goes on to 56 and only
// then rises.
void stepSwing(int16_t& value, uint8_t& down) {
  if (down) {
    value = static_cast<int16_t>(value - 4);
    if (value < 60) down = 0;
  } else {
    value = static_cast<int16_t>(value + 4);
    if (value > 180) down = 1;
  }
}

const FontDescriptor* font(int id) { return getFont(static_cast<uint16_t>(id)); }

void text(Surface& s, int x, int y, const char* str, int fontId) {
  if (const FontDescriptor* f = font(fontId)) s.drawText(static_cast<int16_t>(x), static_cast<int16_t>(y), str, *f);
}

void fillStyled(Surface& s, const Rect& r, int styleId) {
  if (const FillStyle* st = getFillStyle(static_cast<uint16_t>(styleId))) fillRectStyled(s, r, *st);
}

// Drawn as two gradients that meet at `peak`. A w of 80 gives alpha 40 at the edges and 160 at the
// peak; w must stay at 127 or less, since 2w has to fit in a byte.
void highlightBar(Surface& s, int left, int top, int right, int peak, uint8_t w, uint16_t colour) {
  FillStyle st;
  st.colourA = st.colourB = colour;
  st.colourMode = 1;
  st.alphaMode = 2;
  st.alphaA = static_cast<uint8_t>(w / 2);
  st.alphaB = static_cast<uint8_t>(2 * w);
  fillRectStyled(s, Rect::make(left, top, peak, top + 20), st);
  st.alphaA = static_cast<uint8_t>(2 * w);
  st.alphaB = static_cast<uint8_t>(w / 2);
  fillRectStyled(s, Rect::make(peak, top, right, top + 20), st);
}

void volumeBar(Surface& s, int top, uint8_t volume, const Tube& litUpper, const Tube& litLower,
               const Tube& unlitUpper, const Tube& unlitLower) {
  for (int j = 0; j < 8; ++j) {
    const bool lit = j <= volume;
    const int16_t x = static_cast<int16_t>(100 + 10 * j);
    const int upper = 14 - 2 * j;
    fillColumnGradient(s, x, static_cast<int16_t>(top), static_cast<int16_t>(upper), lit ? litUpper : unlitUpper, 7);
    // Cell 0 is all upper part, 14 rows and 0. Cell 3 splits into 8 and 6.
    if (j > 0)
      fillColumnGradient(s, x, static_cast<int16_t>(top + upper), static_cast<int16_t>(2 * j),
                         lit ? litLower : unlitLower, 7);
  }
}

// For example x = 135 gives 3, and anything from 170 on gives 7.
uint8_t volumeAt(uint16_t x) {
  if (x < 100) return 0;
  const int v = (x - 100) / 10;
  return static_cast<uint8_t>(v > 7 ? 7 : v);
}

// Relaxed order makes the byte itself safe to share between threads, but it does not order any
// other data around it.
void storeShared(uint8_t& volume, int value) {
  std::atomic_ref<uint8_t>(volume).store(static_cast<uint8_t>(value), std::memory_order_relaxed);
}

uint8_t loadShared(const uint8_t& volume) {
  return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(volume)).load(std::memory_order_relaxed);
}

}  // namespace menu
