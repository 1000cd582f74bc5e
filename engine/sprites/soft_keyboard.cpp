/*
 * Collects a short text from an on-screen keyboard, the phone's number keys and typed characters.
 * handleInput() remembers the key under the stylus and acts on it at release, while number keys
 * cycle through letters by timing. All these paths change the text through append() and
 * removeLast(), or replace its last character in place. update() slides the keyboard in and out,
 * and input is accepted only near its resting height. draw() works from a picture built once and
 * kept.
 */
#include "engine/sprites/soft_keyboard.h"

#include <array>
#include <cstring>

#include "engine/blitter.h"
#include "engine/draw.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/surface.h"
#include "platform/platform.h"

namespace {

// Swapping the two bevel colours is what makes a key look pressed.
constexpr uint16_t raisedA = 0xB5B6, raisedB = 0x632C;
constexpr int keySize = 13;

// Key codes of the phone keypad's star and pound keys, which delete.
constexpr uint16_t keyStar = 0x77, keyPound = 0x78, keyEscape = 27;

// One time for every keyboard: the last number key pressed anywhere.
uint32_t lastDigitTime = 0;
// Until a digit has been typed, lastDigitTime is no real time; without this flag a first press
// soon after tick 0 could pass for a repeat.
bool anyDigitYet = false;

int keyWidth(int i) { return i == SoftKeys::space ? 125 : i == SoftKeys::ok ? 29 : keySize; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

const FontDescriptor& labelFont() { return engineFonts()[0]; }

// The label of key i with its cell's top-left at (x, y).
void drawLabel(Surface& s, int i, int x, int y) {
  char c = softKeyLayout[i].c;
  // Codes 0 to 3 mark the blank keys, which have no label.
  if (static_cast<uint8_t>(c) < 4) return;
  const FontDescriptor& f = labelFont();
  int16_t ty = static_cast<int16_t>(y - 2);
  if (c == '\r') {
    s.drawText(static_cast<int16_t>(x + 7), ty, "OK", f);
  } else if (i == SoftKeys::backspace) {
    s.drawText(static_cast<int16_t>(x), ty, "<", f);
    s.drawText(static_cast<int16_t>(x + 4), ty, "-", f);
  } else {
    const char t[2] = {upper(c), 0};
    s.drawText(static_cast<int16_t>(x), ty, t, f);
  }
}

void drawKey(Surface& s, int i, int x, int y, bool pressed) {
  drawBevelBox(s, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + keyWidth(i)),
               static_cast<int16_t>(y + keySize), pressed ? raisedB : raisedA, pressed ? raisedA : raisedB);
  drawLabel(s, i, pressed ? x + 1 : x, pressed ? y + 1 : y);
}

void drawShiftBox(Surface& s, bool pressed) {
  drawBevelBox(s, 6, 67, 47, 80, pressed ? raisedB : raisedA, pressed ? raisedA : raisedB);
  s.drawText(pressed ? 7 : 6, pressed ? 66 : 65, "Shift", labelFont());
}

bool within(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

namespace {

// The order fixes the indices: the four character rows take 0 to 47, the blanks 48 to 51, space 52
// and OK 53. The SoftKeys indices must agree with it. Keys sit 16 apart, so the top row's
// fourteenth key is at 6 + 16 * 13 = 214, still within a byte.
constexpr std::array<SoftKey, SoftKeys::count> makeLayout() {
  std::array<SoftKey, SoftKeys::count> keys{};
  int n = 0;
  auto addRow = [&](int y, int x0, const char* chars) {
    for (int i = 0; chars[i]; ++i)
      keys[n++] = {static_cast<uint8_t>(x0 + 16 * i), static_cast<uint8_t>(y), chars[i]};
  };
  addRow(3, 6, "1234567890-=\\<");
  addRow(19, 14, "qwertyuiop[]`");
  addRow(35, 22, "asdfghjkl;'");
  addRow(51, 30, "zxcvbnm,./");
  keys[n++] = {198, 51, 0};
  keys[n++] = {182, 67, 1};
  keys[n++] = {198, 67, 2};
  keys[n++] = {214, 67, 3};
  keys[n++] = {52, 67, ' '};
  keys[n++] = {198, 35, '\r'};
  return keys;
}

}  // namespace

const std::array<SoftKey, SoftKeys::count> softKeyLayout = makeLayout();

const char* const multiTapLetters[10] = {"0", "1", "2ABC", "3DEF", "4GHI", "5JKL", "6MNO", "7PQRS", "8TUV", "9WXYZ"};

// The extra zeroed byte keeps the text terminated even when it is full.
SoftKeyboard::SoftKeyboard(uint16_t maxLen_)
    : Sprite(4, SoftKeys::hiddenY, 0, 0, 0, 0), text(new char[maxLen_ + 1u]()), maxLen(maxLen_) {
  script = nullptr;
  imageSet = nullptr;
  state = 0;
}

SoftKeyboard::~SoftKeyboard() {
  delete[] text;
  delete keyboardSurface;
}

void SoftKeyboard::append(char c) {
  // length is a byte: the text never outgrows what it can count.
  if (length >= maxLen || length == 255) return;
  // No terminator is written here: the buffer starts zeroed and removeLast() clears what it drops,
  // so the next byte is already 0.
  text[length] = c;
  length = static_cast<uint8_t>(length + 1);
}

void SoftKeyboard::removeLast() {
  if (length == 0) return;
  length = static_cast<uint8_t>(length - 1);
  text[length] = 0;
}

void SoftKeyboard::typeDigit(int digit) {
  uint32_t now = platform::tickCount();
  const char* letters = multiTapLetters[digit];
  const char* at = nullptr;
  // Unsigned subtraction stays right when the tick counter wraps. A last character that does not
  // belong to this key gives null, so the digit is appended.
  if (length > 0 && anyDigitYet && now - lastDigitTime < 500) at = std::strchr(letters, text[length - 1]);
  if (at && *at) {
    // Quick presses of 2 show 2, A, B, C and then 2 again. Quick presses of 0 leave a single 0, so
    // a second one needs a pause of 500 ms. Replacing works even when the text is full.
    text[length - 1] = at[1] ? at[1] : letters[0];
  } else {
    append(static_cast<char>('0' + digit));
  }
  lastDigitTime = now;
  anyDigitYet = true;
}

bool SoftKeyboard::handleInput() {
  if (y > SoftKeys::restY + 2) return false;  // still sliding, or going down
  if (isKeyDown(VK::LButton)) {
    uint16_t sx, sy;
    stylusPos(sx, sy);
    int dx = sx - x, dy = sy - y;
    if (within(dx, 0, SoftKeys::pictureWidth - 1) && within(dy, 0, SoftKeys::pictureHeight - 1)) {
      // This loop covers the square keys; the wider space, OK and Shift have their own rectangles
      // below.
      for (int i = 0; i <= SoftKeys::lastBlank; ++i) {
        const SoftKey& k = softKeyLayout[i];
        if (within(dx, k.x, k.x + keySize) && within(dy, k.y, k.y + keySize)) {
          pressedKey = static_cast<int16_t>(i);
          return true;
        }
      }
      if (within(dx, 52, 177) && within(dy, 67, 80)) pressedKey = SoftKeys::space;
      if (within(dx, 198, 227) && within(dy, 35, 48)) pressedKey = SoftKeys::ok;
      if (within(dx, 6, 47) && within(dy, 67, 80)) pressedKey = SoftKeys::shift;
      // Touching a gap still claims the input and keeps the key remembered earlier, so sliding off
      // a key does not cancel it.
      return true;
    }
  } else if (pressedKey != SoftKeys::none) {
    int k = pressedKey;
    // Blanks and backspace must be tested before the general case, since their indices also lie at
    // or below space.
    if (k >= SoftKeys::firstBlank && k <= SoftKeys::lastBlank) {
      // blank keys type nothing
    } else if (k == SoftKeys::backspace) {
      removeLast();
    } else if (k <= SoftKeys::space) {
      char c = softKeyLayout[k].c;
      append(shift ? upper(c) : c);
    } else if (k == SoftKeys::ok) {
      done = 1;
    } else if (k == SoftKeys::shift) {
      shift = shift ? 0 : 1;
    }
    pressedKey = SoftKeys::none;
  }
  uint16_t code = lastKeyCode;
  // Keys A and B type nothing and delete nothing, whatever their codes (a digit
  // or Escape made A or B in KEY SET): name entry finishes on them, and would
  // otherwise keep a character the player never meant.
  if (code == 0 || code == keyA || code == keyB) return false;
  if (code >= platform::keys::Num0 && code <= platform::keys::Num0 + 9) {
    typeDigit(code - platform::keys::Num0);
  } else if (code == keyEscape || code == keyStar || code == keyPound) {
    removeLast();
  }
  return false;
}

void SoftKeyboard::typeKey(char c) {
  if (y > SoftKeys::restY + 2) return;
  // The layout stores lower case, so the match is made in lower case and the result's case comes
  // from Shift alone: a typed A enters a when Shift is off.
  const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  if (static_cast<uint8_t>(lower) < 4) return;  // the blank keys' codes
  // Stops at space, so a carriage return matches nothing; the backspace key's character is skipped
  // as well.
  for (int i = 0; i <= SoftKeys::space; ++i)
    if (softKeyLayout[i].c == lower && i != SoftKeys::backspace) {
      append(shift ? upper(lower) : lower);
      return;
    }
}

bool SoftKeyboard::update() {
  if (state == 1) {
    // The limit matches the one in handleInput(), so keys start working when the slide stops.
    if (y > SoftKeys::restY + 2) y = static_cast<int16_t>(y - 4);
  } else if (y < SoftKeys::hiddenY) {
    y = static_cast<int16_t>(y + 4);
  }
  return true;
}

void SoftKeyboard::buildPicture() {
  keyboardSurface = newSurface(SoftKeys::pictureWidth, SoftKeys::pictureHeight);
  Surface& s = *keyboardSurface;
  drawBevelBox(s, 1, 1, 232, 82, 0xA514, 0x632C);
  for (int i = 0; i < SoftKeys::count; ++i) drawKey(s, i, softKeyLayout[i].x, softKeyLayout[i].y, false);
  drawShiftBox(s, false);
}

void SoftKeyboard::draw() {
  if (!keyboardSurface) {
    // The first call only builds the picture; the keyboard appears from the next one.
    buildPicture();
    return;
  }
  if (!renderTarget) return;
  blit(*renderTarget, *keyboardSurface, x, y, nullptr, BlitMode::KeyedCopy, 0, 0);
  // The pressed key is painted over the target, leaving the kept picture unchanged. The bounds
  // also keep the layout index valid.
  if (pressedKey >= 0 && pressedKey <= SoftKeys::ok) {
    const SoftKey& k = softKeyLayout[pressedKey];
    drawKey(*renderTarget, pressedKey, x + k.x, y + k.y, true);
  }
  // Painted into the kept picture after the blit, so a change of Shift shows one frame later.
  drawShiftBox(*keyboardSurface, shift != 0);
}
