// An on-screen keyboard that slides up from the bottom edge and collects a
// short text: stylus keys act when the stylus is lifted, and the number keys
// type phone-style (2 2 2 within half a second each gives B).
#pragma once

#include <array>
#include <cstdint>

#include "engine/sprite.h"

struct Surface;

struct SoftKey {
  uint8_t x, y;  // inside the keyboard picture
  char c;        // 0-3: blank keys, '<' backspace, '\r' OK
};

namespace SoftKeys {
constexpr int count = 54;  // entries of softKeyLayout
constexpr int backspace = 13;
constexpr int firstBlank = 48, lastBlank = 51;
constexpr int space = 52, ok = 53, shift = 54;  // pressedKey values
constexpr int none = -1;
constexpr int pictureWidth = 233, pictureHeight = 83;
constexpr int16_t restY = 232, hiddenY = 320;
}  // namespace SoftKeys

extern const std::array<SoftKey, SoftKeys::count> softKeyLayout;
extern const char* const multiTapLetters[10];

class SoftKeyboard : public Sprite {
 public:
  explicit SoftKeyboard(uint16_t maxLen);
  ~SoftKeyboard() override;
  SoftKeyboard(const SoftKeyboard&) = delete;
  SoftKeyboard& operator=(const SoftKeyboard&) = delete;

  bool handleInput() override;  // true while the stylus is down on the keyboard
  bool update() override;       // state 1 slides it up, anything else down
  void draw() override;

  // What a tap on the key labelled c does (appends it, capitalised while Shift is
  // on); nothing while the keyboard is moving, as for taps, or when no key has c.
  void typeKey(char c);

  uint8_t done = 0;  // set by OK, never cleared here
  uint8_t shift = 0;
  char* text = nullptr;  // maxLen + 1 bytes, zero beyond the text
  uint16_t maxLen = 0;
  uint8_t length = 0;
  int16_t pressedKey = SoftKeys::none;
  Surface* keyboardSurface = nullptr;  // built at the first draw

 private:
  void append(char c);
  void removeLast();
  void typeDigit(int digit);
  void buildPicture();
};
