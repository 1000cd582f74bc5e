/*
 * Blends every pixel of the target toward a colour or its own grey, driven by small built-in
 * programs. play() selects a program, update() runs its tint words and passes the rest to
 * Sprite::update(), and draw() applies the resulting colour, mode and amount.
 */
#include "engine/sprites/screen_tint.h"

#include "engine/color.h"
#include "engine/surface.h"

namespace {

// Each level shows for two frames: the add word ends the step when the loop
// jumps back onto it, and the next frame's step starts with it.
constexpr int16_t whiteFlash[] = {200, -1, 201, 0, 6, 0, 5, 203, 50, 5, 1, 8, 0, 7,
                                  6, 0, 5, 203, -50, 5, 1, 8, 0, 17, 22, 0};
// As an unsigned word, -2048 is 0xF800: full red with no green or blue.
constexpr int16_t redFlash[] = {200, -2048, 201, 0, 6, 0, 5, 203, 40, 5, 1, 8, 0, 7,
                                6, 0, 5, 203, -40, 5, 1, 8, 0, 17, 22, 0};
constexpr int16_t fadeToGrey[] = {201, 1, 6, 0, 51, 203, 5, 5, 1, 8, 0, 5, 22, 0};

}  // namespace

// Indexed by id minus WhiteFlash, so the order must follow the TintScript values.
const MotionScript tintScripts[3] = {
    {whiteFlash, sizeof whiteFlash / sizeof whiteFlash[0]},
    {redFlash, sizeof redFlash / sizeof redFlash[0]},
    {fadeToGrey, sizeof fadeToGrey / sizeof fadeToGrey[0]},
};

ScreenTint::ScreenTint(uint16_t scriptId) : Sprite(0, 0, 0, 0, scriptId, 0) {
  amount = 0;
  play(scriptId);
}

void ScreenTint::play(uint16_t id) {
  // A running effect is never cut short.
  if (script && scriptWord() != MotionOp::Halt) return;
  if (id < TintScript::WhiteFlash || id > TintScript::FadeToGrey) return;
  // A halted program leaves its last amount on screen, so the next one must start from zero.
  amount = 0;
  setScript(&tintScripts[id - TintScript::WhiteFlash]);
}

bool ScreenTint::update() {
  for (;;) {
    const int16_t w = scriptWord();
    if (w == TintOp::SetColour) {
      colour = static_cast<uint16_t>(scriptWord(1));
    } else if (w == TintOp::SetMode) {
      mode = scriptWord(1);
    } else if (w == TintOp::SetAmount) {
      amount = static_cast<uint8_t>(scriptWord(1));
    } else if (w == TintOp::AddAmount) {
      // Narrowing to a byte lets a negative operand step down: 50 plus -50 gives 0.
      amount = static_cast<uint8_t>(amount + scriptWord(1));
    } else {
      break;
    }
    // Every tint word has exactly one operand. The word that ends the loop is not skipped.
    pc += 2;
  }
  return Sprite::update();
}

void ScreenTint::draw() {
  if (amount == 0 || !renderTarget || !renderTarget->pixels) return;
  uint16_t* p = renderTarget->pixels;
  const std::size_t n = static_cast<std::size_t>(renderTarget->width) * renderTarget->height;
  if (mode == 0) {
    for (std::size_t i = 0; i < n; ++i) p[i] = blendColor(p[i], colour, amount);
  } else if (mode == 1) {
    for (std::size_t i = 0; i < n; ++i) {
      // Red and blue reach 31 and green 63, so white sums to 125 and gives 31. Multiplying by
      // 0x0841 puts that value in red and blue and twice it in green.
      const unsigned g = (((p[i] >> 5) & 63) + (p[i] >> 11) + (p[i] & 31)) >> 2;
      p[i] = blendColor(p[i], static_cast<uint16_t>(g * 0x0841), amount);
    }
  }
}
