// The on-screen keyboard: stylus keys, phone-style number keys, deleting and
// the slide-in.
#include <gtest/gtest.h>

#include <string>

#include "engine/input.h"
#include "engine/settings.h"
#include "engine/sprites/soft_keyboard.h"
#include "engine/surface.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;

namespace {

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::freshMachine("soft-keyboard");
    // The time of the last number key is shared by every keyboard, so start
    // well clear of whatever an earlier test pressed.
    hl::advanceClock(100000);
  }
  void TearDown() override { lastKeyCode = 0; }

  static void bringUp(SoftKeyboard& kb) {
    kb.state = 1;
    for (int i = 0; i < 22; ++i) kb.update();
  }
  // Touches (dx, dy) inside the keyboard; returns what the keyboard reports.
  static bool touch(SoftKeyboard& kb, int dx, int dy) {
    hl::stylusMove(static_cast<int16_t>(kb.x + dx), static_cast<int16_t>(kb.y + dy));
    hl::setKeyHeld(platform::keys::Stylus, true);
    return kb.handleInput();
  }
  static void lift(SoftKeyboard& kb) {
    hl::setKeyHeld(platform::keys::Stylus, false);
    kb.handleInput();
  }
  static void tapKey(SoftKeyboard& kb, int index) {
    if (index == SoftKeys::shift)  // the Shift box has no entry in the layout
      touch(kb, 10, 70);
    else
      touch(kb, softKeyLayout[index].x + 5, softKeyLayout[index].y + 5);
    lift(kb);
  }
  static void tapChar(SoftKeyboard& kb, char c) {
    for (int i = 0; i < SoftKeys::count; ++i)
      if (softKeyLayout[i].c == c) return tapKey(kb, i);
    FAIL() << "no key " << c;
  }
  // A hardware key in this frame, then `ms` later.
  static void press(SoftKeyboard& kb, uint16_t code, uint32_t ms = 100) {
    lastKeyCode = code;
    kb.handleInput();
    lastKeyCode = 0;
    hl::advanceClock(ms);
  }
  static std::string text(const SoftKeyboard& kb) { return kb.text; }
  // Every byte past the text is zero.
  static bool zeroFilled(const SoftKeyboard& kb) {
    for (int i = kb.length; i <= kb.maxLen; ++i)
      if (kb.text[i] != 0) return false;
    return true;
  }
};

}  // namespace

TEST_F(Keyboard, SlidesInAndTakesNoInputUntilItRests) {
  SoftKeyboard kb(4);
  EXPECT_EQ(kb.x, 4);
  EXPECT_EQ(kb.y, 320);
  kb.state = 1;
  for (int i = 0; i < 21; ++i) kb.update();
  EXPECT_EQ(kb.y, 236);
  EXPECT_FALSE(touch(kb, 10, 10));
  EXPECT_EQ(kb.pressedKey, SoftKeys::none);
  lift(kb);
  press(kb, '5');
  EXPECT_EQ(kb.length, 0);

  kb.update();
  EXPECT_EQ(kb.y, 232);
  kb.update();
  EXPECT_EQ(kb.y, 232);  // at rest
  EXPECT_TRUE(touch(kb, 10, 10));
  EXPECT_EQ(kb.pressedKey, 0);
  lift(kb);
  EXPECT_EQ(text(kb), "1");

  kb.state = 2;  // down again
  kb.update();
  EXPECT_EQ(kb.y, 236);
  press(kb, '5');
  EXPECT_EQ(text(kb), "1");
  for (int i = 0; i < 30; ++i) kb.update();
  EXPECT_EQ(kb.y, 320);
}

TEST_F(Keyboard, StylusHitsKeysThenTheWideAreas) {
  SoftKeyboard kb(8);
  bringUp(kb);
  struct Case {
    int dx, dy;
    int16_t key;
  } cases[] = {
      {6, 3, 0},     {19, 16, 0},  // both edges belong to the key
      {22, 3, 1},    {214, 3, 13},  {14, 19, 14},  {206, 32, 26}, {22, 35, 27},  {30, 51, 38},
      {174, 64, 47}, {198, 51, 48}, {182, 67, 49}, {227, 80, 51},
      {52, 67, SoftKeys::space},    {177, 80, SoftKeys::space},   {198, 35, SoftKeys::ok},
      {227, 48, SoftKeys::ok},      {6, 67, SoftKeys::shift},     {47, 80, SoftKeys::shift},
  };
  for (const Case& c : cases) {
    kb.pressedKey = SoftKeys::none;
    EXPECT_TRUE(touch(kb, c.dx, c.dy));
    EXPECT_EQ(kb.pressedKey, c.key) << c.dx << "," << c.dy;
  }
  hl::setKeyHeld(platform::keys::Stylus, false);
  kb.pressedKey = SoftKeys::none;

  // A touch between keys still belongs to the keyboard and keeps the key
  // already pressed; lifting there types that key.
  EXPECT_TRUE(touch(kb, 14 + 5, 19 + 5));  // q
  for (auto [dx, dy] : {std::pair{20, 3}, {5, 5}, {6, 17}, {0, 0}, {232, 82}, {180, 67}, {48, 70}}) {
    EXPECT_TRUE(touch(kb, dx, dy)) << dx << "," << dy;
    EXPECT_EQ(kb.pressedKey, 14) << dx << "," << dy;
  }
  // Off the keyboard the touch is not its own.
  EXPECT_FALSE(touch(kb, 233, 10));
  EXPECT_FALSE(touch(kb, 10, -1));
  EXPECT_EQ(kb.pressedKey, 14);
  lift(kb);
  EXPECT_EQ(text(kb), "q");
  EXPECT_EQ(kb.pressedKey, SoftKeys::none);
}

TEST_F(Keyboard, KeysTakeEffectWhenTheStylusLifts) {
  SoftKeyboard kb(8);
  bringUp(kb);
  touch(kb, softKeyLayout[27].x + 1, softKeyLayout[27].y + 1);
  EXPECT_EQ(text(kb), "");  // nothing yet while held
  lift(kb);
  EXPECT_EQ(text(kb), "a");

  tapKey(kb, SoftKeys::space);
  tapKey(kb, SoftKeys::shift);
  EXPECT_EQ(kb.shift, 1);
  tapChar(kb, 'b');
  tapChar(kb, ';');
  tapKey(kb, SoftKeys::shift);
  tapChar(kb, 'c');
  EXPECT_EQ(text(kb), "a B;c");
  for (int blank = SoftKeys::firstBlank; blank <= SoftKeys::lastBlank; ++blank) tapKey(kb, blank);
  EXPECT_EQ(text(kb), "a B;c");
  tapKey(kb, SoftKeys::backspace);
  EXPECT_EQ(text(kb), "a B;");
  EXPECT_TRUE(zeroFilled(kb));
  EXPECT_EQ(kb.done, 0);
  tapKey(kb, SoftKeys::ok);
  EXPECT_EQ(kb.done, 1);
  tapChar(kb, 'd');
  EXPECT_EQ(kb.done, 1);  // never cleared here
}

TEST_F(Keyboard, NumberKeysMultiTap) {
  struct Case {
    const char* what;
    const char* stylusFirst;  // typed by stylus before the keys
    std::vector<std::pair<char, uint32_t>> keys;  // key, ms until the next
    const char* want;
  } cases[] = {
      {"cycles within half a second", "", {{'2', 100}}, "2"},
      {"second press", "", {{'2', 100}, {'2', 100}}, "A"},
      {"fourth press", "", {{'2', 100}, {'2', 100}, {'2', 100}, {'2', 100}}, "C"},
      {"fifth press starts over", "", {{'2', 100}, {'2', 100}, {'2', 100}, {'2', 100}, {'2', 100}}, "2"},
      {"four-letter key", "", {{'7', 1}, {'7', 1}, {'7', 1}, {'7', 1}, {'7', 1}}, "S"},
      {"two keys", "", {{'2', 10}, {'3', 10}}, "23"},
      {"after 499 ms", "", {{'2', 499}, {'2', 100}}, "A"},
      {"after 500 ms", "", {{'2', 500}, {'2', 100}}, "22"},
      {"slow presses", "", {{'2', 100}, {'2', 600}, {'2', 100}}, "A2"},
      {"lower-case letter then a number key", "a", {{'2', 100}}, "a2"},
      {"digit typed by stylus", "2", {{'2', 100}}, "22"},  // no number key before it
      {"the 0 key cycles to itself", "", {{'0', 100}, {'0', 100}}, "0"},
  };
  for (const auto& c : cases) {
    hl::advanceClock(10000);
    SoftKeyboard kb(8);
    bringUp(kb);
    for (const char* p = c.stylusFirst; *p; ++p) tapChar(kb, *p);
    for (auto [key, ms] : c.keys) press(kb, static_cast<uint16_t>(key), ms);
    EXPECT_EQ(text(kb), c.want) << c.what;
  }
  // The time belongs to every keyboard: a press on one cycles on the next.
  hl::advanceClock(10000);
  SoftKeyboard one(4), two(4);
  bringUp(one);
  bringUp(two);
  tapChar(two, '2');
  press(one, '5', 100);
  press(two, '2', 100);
  EXPECT_EQ(text(two), "A");
}

TEST_F(Keyboard, MaximumLengthStopsTypingButNotCycling) {
  SoftKeyboard kb(4);
  bringUp(kb);
  for (char c : std::string("qwe")) tapChar(kb, c);
  press(kb, '2');
  EXPECT_EQ(text(kb), "qwe2");
  tapChar(kb, 'r');
  tapKey(kb, SoftKeys::space);
  press(kb, '3', 1000);
  EXPECT_EQ(text(kb), "qwe2");
  press(kb, '2');
  press(kb, '2');
  EXPECT_EQ(text(kb), "qweA");  // the first press only marks the time: the text is full
  EXPECT_EQ(kb.length, 4);
  EXPECT_EQ(kb.text[4], 0);
}

TEST_F(Keyboard, DeleteKeys) {
  const uint16_t deletes[] = {27, 0x77, 0x78};
  SoftKeyboard kb(4);
  bringUp(kb);
  tapKey(kb, SoftKeys::backspace);
  for (uint16_t code : deletes) press(kb, code);
  EXPECT_EQ(kb.length, 0);
  EXPECT_TRUE(zeroFilled(kb));

  for (char c : std::string("abcd")) tapChar(kb, c);
  for (uint16_t code : deletes) {
    press(kb, code);
    EXPECT_TRUE(zeroFilled(kb));
  }
  EXPECT_EQ(text(kb), "a");

  // Key A does nothing; key B never deletes, whatever its code, because name
  // entry finishes on B and would lose the last character.
  const auto savedA = keyA, savedB = keyB;
  keyB = 27;
  press(kb, 27);
  keyB = 0x43;
  press(kb, 0x43);
  keyA = '2';
  press(kb, '2');
  EXPECT_EQ(text(kb), "a");
  keyB = 0xC3;
  press(kb, 0xC3);
  EXPECT_EQ(text(kb), "a");
  // Nor does a digit made key A or B type itself.
  keyA = '3';
  press(kb, '3');
  keyB = '4';
  press(kb, '4');
  EXPECT_EQ(text(kb), "a");
  keyA = savedA;
  keyB = savedB;
}

TEST_F(Keyboard, DrawBuildsThePictureFirstThenShowsPressedKeys) {
  Surface screen;
  screen.create(240, 320);
  Surface* saved = renderTarget;
  renderTarget = &screen;
  SoftKeyboard kb(4);
  bringUp(kb);
  kb.draw();
  ASSERT_NE(kb.keyboardSurface, nullptr);
  EXPECT_EQ(kb.keyboardSurface->width, 233);
  EXPECT_EQ(kb.keyboardSurface->height, 83);
  bool blank = true;
  for (int i = 0; i < 240 * 320; ++i) blank = blank && screen.pixels[i] == 0;
  EXPECT_TRUE(blank);  // nothing shown in the frame that builds it

  // The top edge of a key: light while raised, dark while pressed.
  auto topEdge = [&](int key) {
    return screen.pixel(kb.x + softKeyLayout[key].x, kb.y + softKeyLayout[key].y - 1);
  };
  kb.draw();
  EXPECT_EQ(topEdge(48), 0xB5B6);
  EXPECT_EQ(screen.pixel(kb.x + 1, kb.y), 0xA514);  // the plate's top edge
  touch(kb, 200, 55);
  ASSERT_EQ(kb.pressedKey, 48);
  kb.draw();
  EXPECT_EQ(topEdge(48), 0x632C);
  EXPECT_EQ(topEdge(47), 0xB5B6);
  lift(kb);
  EXPECT_EQ(kb.length, 0);  // a blank key highlights but types nothing

  // Shift is redrawn into the picture, pressed while on.
  tapKey(kb, SoftKeys::shift);
  kb.draw();
  EXPECT_EQ(kb.keyboardSurface->pixel(6, 66), 0x632C);
  tapKey(kb, SoftKeys::shift);
  kb.draw();
  EXPECT_EQ(kb.keyboardSurface->pixel(6, 66), 0xB5B6);
  renderTarget = saved;
  screen.freePixels();
}
