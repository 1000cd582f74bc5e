// Key repeat, pad, stylus mapping and targets on the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input.h"
#include "engine/surface.h"
#include "platform/headless/headless.h"
#include "tests/support/harness.h"

using platform::headless::advanceClock;
using platform::headless::setKeyHeld;

// A key must be polled again and again: the first poll that finds it held starts the tracking
// without an event. A delay has to be exceeded, not just met. With polls 10 ms apart, the one
// exactly 100 ms after an event gives nothing and the next one does, so the gaps are 110: 260,
// 370, 480, 590.
TEST(Keys, HeldKeyRepeatsAfter250ThenEvery100AndOnceOnRelease) {
  testing_support::freshMachine("repeat");
  setKeyHeld(VK::Return, true);
  std::vector<uint32_t> at;
  for (uint32_t t = 0; t <= 600; t += 10) {
    if (keyPressed(VK::Return)) at.push_back(platform::headless::now());
    advanceClock(10);
  }
  setKeyHeld(VK::Return, false);
  // The release gives its event without waiting for a repeat delay, and it also ends the tracking,
  // so the second poll is false.
  EXPECT_TRUE(keyPressed(VK::Return));
  EXPECT_FALSE(keyPressed(VK::Return));
  EXPECT_EQ(at, (std::vector<uint32_t>{260, 370, 480, 590}));
}

TEST(Keys, PollingAnotherHeldKeyTakesTheTrackingOver) {
  testing_support::freshMachine("takeover");
  setKeyHeld(VK::Up, true);
  setKeyHeld(VK::Down, true);
  EXPECT_FALSE(keyPressed(VK::Up));
  // 300 ms is past the first repeat delay. If Down inherited the timer started for Up, the next
  // poll would give an event.
  advanceClock(300);
  EXPECT_FALSE(keyPressed(VK::Down));  // a new key: no event on its press
  setKeyHeld(VK::Up, false);
  EXPECT_FALSE(keyPressed(VK::Up));  // released, but no longer tracked
  setKeyHeld(VK::Down, false);
  EXPECT_TRUE(keyPressed(VK::Down));
}

TEST(Keys, ATapBetweenTwoFramesIsSeenAsOnePressOfTheMenus) {
  testing_support::freshMachine("tap");
  platform::startTimer(27);
  // One frame: a timer period is granted, then events are taken until waitEvent has none left.
  auto frame = [] {
    platform::headless::addFrames(1);
    platform::Event e;
    while (platform::waitEvent(e)) {
    }
  };
  frame();
  // Both the press and the release arrive before the next frame. The press must still show for one
  // whole frame and the release must wait for the frame after it, or a menu that polls once a
  // frame would miss the tap.
  platform::headless::keyDown(VK::Down);
  platform::headless::keyUp(VK::Down);
  frame();
  EXPECT_TRUE(isKeyDown(VK::Down));
  EXPECT_FALSE(keyPressed(VK::Down));  // seen held: tracked
  frame();
  EXPECT_FALSE(isKeyDown(VK::Down));
  EXPECT_TRUE(keyPressed(VK::Down));  // and released: the event
  // A key seen held by a frame lets go at once.
  platform::headless::keyDown(VK::Up);
  frame();
  platform::headless::keyUp(VK::Up);
  EXPECT_FALSE(isKeyDown(VK::Up));
  platform::stopTimer();
}

TEST(Keys, CodeZeroIsNeverDownNorPressed) {
  // 0 is what a button of an all-zero settings file holds, and what the
  // tracking holds when no key is tracked.
  testing_support::freshMachine("key-zero");
  setKeyHeld(0, true);
  // 40 frames of 27 ms are 1080 ms, long enough for the first repeat and several later ones if
  // code 0 were tracked.
  for (int frame = 0; frame < 40; ++frame) {
    EXPECT_FALSE(isKeyDown(0));
    EXPECT_FALSE(keyPressed(0));
    advanceClock(27);
  }
  setKeyHeld(0, false);
  EXPECT_FALSE(keyPressed(0));
  // After a real key's release the tracking is back at 0: still no event for 0.
  setKeyHeld(VK::Return, true);
  EXPECT_FALSE(keyPressed(VK::Return));
  setKeyHeld(VK::Return, false);
  EXPECT_TRUE(keyPressed(VK::Return));
  EXPECT_FALSE(keyPressed(0));
}

TEST(Keys, PadAngles) {
  testing_support::freshMachine("pad");
  // Angles run clockwise on a screen whose y grows downward: right 0, down 90, left 180, up 270.
  // Of two opposite keys, Up wins over Down and Left over Right. The digits lie as on a phone
  // keypad, so 2 is up and 8 is down.
  struct {
    std::vector<uint16_t> held;
    int angle;
  } cases[] = {{{VK::Up, VK::Right}, 315}, {{VK::Up, VK::Down}, 270}, {{'2', '6'}, 315}, {{VK::Up, VK::Left}, 225},
               {{VK::Down}, 90},           {{'8', '4'}, 135},         {{VK::Left, VK::Right}, 180},
               {{VK::Right}, 0},           {{}, -1}};
  for (auto& c : cases) {
    for (uint16_t k : c.held) setKeyHeld(k, true);
    // 50 is a marker: a pad direction drops the stylus target by setting its x to 0, while a pad
    // at rest must leave it alone.
    stylusTarget.x = 50;
    EXPECT_EQ(padAngle(), c.angle);
    EXPECT_EQ(stylusTarget.x, c.angle == -1 ? 50 : 0);
    for (uint16_t k : c.held) setKeyHeld(k, false);
  }
}

TEST(Stylus, SquareScreenMapsBackToTheField) {
  testing_support::freshMachine("stylusmap");
  displayMode = 2;
  struct {
    int16_t x, y;
    uint16_t fx, fy;
  } cases[] = {{120, 120, 119, 159}, {0, 0, 1, 0}, {239, 239, 239, 319}, {30, 10, 1, 13}, {209, 0, 239, 0}};
  for (auto& c : cases) {
    uint16_t x, y;
    mapStylus(c.x, c.y, x, y);
    EXPECT_EQ(x, c.fx);
    EXPECT_EQ(y, c.fy);
  }
  displayMode = 0;
  uint16_t x, y;
  mapStylus(120, 120, x, y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 120);
}

TEST(Stylus, TargetFollowsTheStylusAndIsReachedWithinTwoPixels) {
  testing_support::freshMachine("target");
  displayMode = 0;
  platform::headless::stylusDown(102, 102);
  EXPECT_EQ(stylusAngle(100, 100), -1);  // 2 right, 2 down: arrived
  EXPECT_EQ(stylusTarget.x, 0);
  platform::headless::stylusMove(103, 100);
  EXPECT_EQ(stylusAngle(100, 100), 0);
  platform::headless::stylusUp();
  platform::headless::stylusMove(10, 10);
  // The move to (10, 10) came after the lift and is ignored. The target is still (103, 100),
  // straight above (103, 150), hence 270.
  EXPECT_EQ(stylusAngle(103, 150), 270);  // lifted: the target stays where it was
  platform::headless::stylusDown(0, 50);
  EXPECT_EQ(stylusAngle(100, 100), -1);  // x 0 means no target
  platform::headless::stylusUp();
}

TEST(Stylus, DoubleTapHeldUntilLifted) {
  testing_support::freshMachine("doubletap");
  platform::headless::stylusDown(5, 5);
  doubleTapFlag = 1;
  EXPECT_TRUE(doubleTapHeld());
  EXPECT_TRUE(doubleTapHeld());
  platform::headless::stylusUp();
  EXPECT_FALSE(doubleTapHeld());
  // A new touch alone does not bring the flag back: the lift cleared it, and only another double
  // tap sets it.
  platform::headless::stylusDown(5, 5);
  EXPECT_FALSE(doubleTapHeld());
  doubleTapFlag = 1;
  // Unlike doubleTapHeld, this consumes the flag, so the second call is false although the stylus
  // is still down.
  EXPECT_TRUE(takeDoubleTap());
  EXPECT_FALSE(takeDoubleTap());
}

TEST(Files, AppFilePathIsInTheDataFolder) {
  auto dir = testing_support::freshMachine("files");
  EXPECT_EQ(appFilePath("config.dat"), dir / "config.dat");
  EXPECT_EQ(appFilePath("replay/2612181200001.rep"), dir / "replay" / "2612181200001.rep");
}
