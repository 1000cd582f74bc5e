// Small pieces the menu screens share: taps, screen changes, highlight bars
// and the eight-step volume bars.
#pragma once

#include <cstdint>

#include "engine/rect.h"

class Scene;
struct Surface;
struct FontDescriptor;

namespace menu {

constexpr int confirmSound = 3;
constexpr int moveSound = 4;
// A choice that cannot be carried out: the dull thud of a hit, so that it is
// told apart from a key that was not taken.
constexpr int refuseSound = 2;

void play(int slot);
// A stylus tap this frame (the press ends on release), with where it landed.
bool tapped(uint16_t& x, uint16_t& y);
bool pressed(uint16_t vk);
// Through a transition (46: any effect at random).
void changeScreen(Scene* from, Scene* to, int32_t effect = 46);

// The selected entry's highlight grows by 8 while below `limit`; the others
// fade by 8 while they have 8 or more.
void stepHighlights(uint8_t* widths, int count, int selected, int limit);
// Swings between 56 and 184 by 4 a frame; `down` is the direction.
void stepSwing(int16_t& value, uint8_t& down);

// Text in a registered font; nothing when the font is missing.
void text(Surface& s, int x, int y, const char* str, int font);
const FontDescriptor* font(int id);

// A fill style from the registry, or an empty one when it is missing.
void fillStyled(Surface& s, const Rect& r, int styleId);
// A highlight bar whose brightest column stands at `peak`: alpha w/2 at the
// edges rising to 2w.
void highlightBar(Surface& s, int left, int top, int right, int peak, uint8_t w, uint16_t colour);

// Seven colours across a seven-pixel tube.
using Tube = uint16_t[7];
// Eight cells at x = 100 + 10j over the 14 rows from `top`: cell j's upper
// 14 - 2j rows and lower 2j rows, lit when j <= volume.
void volumeBar(Surface& s, int top, uint8_t volume, const Tube& litUpper, const Tube& litLower,
               const Tube& unlitUpper, const Tube& unlitLower);
// Volume from a tap on a bar: 0 left of the first cell, then one step per cell.
uint8_t volumeAt(uint16_t x);

// The mixer and vibration threads read the volumes and the vibration flag
// while the menus change them.
void storeShared(uint8_t& setting, int value);
uint8_t loadShared(const uint8_t& setting);

}  // namespace menu
