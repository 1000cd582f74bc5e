// Text sprites, and the engine's object kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sprites/bullet.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/engine_kinds.h"
#include "engine/sprites/text_sprite.h"
#include "engine/ways_up.h"
#include "tests/sprites_fixture.h"

using sprites_test::Prog;

namespace {

// Different from each other, from white and from 0, so row() can tell picture, text, shine and
// transparent pixels apart.
constexpr uint16_t Ink = 0x07E0, Pic = 0x001F;
constexpr uint16_t FontId = 40, PictureId = 41;

// Text sprites are drawn here from a font of solid blocks and a plain picture, so each expected
// pixel can be worked out by hand. The stage number comes through the engine's connections, as it
// does in play.
class TextSprites : public sprites_test::SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    registerEngineMessages();
    useFont(FontId, &font.d);
    // 20 x 4 with one transparent pixel at (3, 1).
    useImageSet(PictureId, sprites_test::oneFrameSet(20, 4, Pic, {3, 1}));
    gameWaysUp = engineWaysUp();
    setEngineWaysUp({&score, &stage});
  }
  void TearDown() override {
    // Put back before the fixture goes, because the connections point at its score and stage.
    restoreEngineWaysUp(gameWaysUp);
    SpriteTest::TearDown();
  }
  // One row of a surface: W white, P picture, I ink, . transparent.
  static std::string row(const Surface& s, int y) {
    std::string out;
    for (int x = 0; x < s.width; ++x) {
      uint16_t p = s.pixel(x, y);
      // Blended or unexpected colours come out as a question mark, which shows at once in a failed
      // comparison.
      out += p == 0xFFFF ? 'W' : p == Pic ? 'P' : p == Ink ? 'I' : p == 0 ? '.' : '?';
    }
    return out;
  }
  sprites_test::BlockFont font{6, 8, Ink};
  EngineWaysUp gameWaysUp;
  uint16_t score = 0;
  // Counted from zero: 2 is printed as STAGE 3.
  uint8_t stage = 2;
};

}  // namespace

TEST_F(TextSprites, StageTitleIsSizedToItsText) {
  TextSprite t(120, 100, 0, 0, 0, FontId, 1);
  EXPECT_STREQ(t.text, "STAGE 3");
  // Seven cells of 6 pixels plus a margin of 4 on each side, 50 in all. The height is one 8-pixel
  // row with the same margins.
  EXPECT_EQ(t.width, 7 * 6 + 8);
  EXPECT_EQ(t.height, 8 + 8);
  ASSERT_NE(t.textSurface, nullptr);
  t.draw();
  // Top-left at (120 - 25, 100 - 8); the text at (4, 4) inside.
  const int left = 95 + 4, top = 92 + 4;
  EXPECT_EQ(at(left - 1, top), 0);
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(at(left + 6 * k + 2, top + 3), k == 5 ? 0 : Ink) << "cell " << k;
  EXPECT_EQ(at(left + 6 * 7, top), 0);
  EXPECT_EQ(at(left, top + 8), 0);

  stage = 0;
  // A new sprite is needed for the new number, since the text is made in the constructor.
  TextSprite first(120, 100, 0, 0, 0, FontId, 1);
  EXPECT_STREQ(first.text, "STAGE 1");
}

// A message with no stage to print stops the program, naming what is missing,
// rather than showing stage 1.
using TextSpritesDeathTest = TextSprites;
TEST_F(TextSpritesDeathTest, AMessageWithNoStageNumberConnectedStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  restoreEngineWaysUp({});
  // The constructor formats the text, so making the sprite is enough to stop the program; no draw
  // is needed.
  EXPECT_DEATH(TextSprite(120, 100, 0, 0, 0, FontId, 1), "stage number was never connected");
}

TEST_F(TextSprites, MessagesFormatOnlyTheStageNumber) {
  struct Case {
    std::string format, expected;
  } cases[] = {
      {"STAGE %d", "STAGE 7"},
      {"%d%%", "7%"},
      {"%s %x", "%s %x"},  // other conversions are text, never read as arguments
      {"100%", "100%"},
      {std::string(200, 'A'), std::string(127, 'A')},
  };
  for (const Case& c : cases) {
    char out[TextSprite::textCapacity];
    // The size passed includes the terminator, so 200 letters are cut to 127. A percent sign at
    // the very end is kept as it is.
    formatMessage(out, sizeof out, c.format.c_str(), 7);
    EXPECT_EQ(std::string(out), c.expected) << c.format;
  }
}

TEST_F(TextSprites, EmptyMessageShowsACopyOfTheImage) {
  TextSprite t(120, 100, 0, 0, 0, PictureId, 0);
  EXPECT_EQ(t.width, 20);
  EXPECT_EQ(t.height, 4);
  ASSERT_NE(t.textSurface, nullptr);
  // The shine is painted into textSurface, so sharing the image set's own frame would mark the
  // picture for its other users.
  EXPECT_NE(t.textSurface, getImageSet(PictureId)->frame(0));
  t.draw();
  // The 20 x 4 picture is centred on (120, 100), so its corners are (110, 98) and (129, 101), and
  // its hole at (3, 1) lands on (113, 99).
  EXPECT_EQ(at(110, 98), Pic);
  EXPECT_EQ(at(113, 99), 0);  // the transparent pixel
  EXPECT_EQ(at(129, 101), Pic);
  EXPECT_EQ(at(130, 101), 0);
}

TEST_F(TextSprites, AlphaStepsOncePerFrameAndWraps) {
  // Each 200 adds to alpha, and a second one waits for the next frame. The values run 250, then
  // 260 wrapped at 256 to 4, then 4 + 5 = 9.
  Prog p{200, 250, 200, 10, 2, 200, 5, 201, 0, 3, 5, 99};
  useScript(80, p);
  TextSprite t(120, 100, 0, 0, 80, FontId, 1);
  EXPECT_EQ(t.alpha, 250);  // the constructor runs the first frame's words
  EXPECT_EQ(t.pc, 2);
  t.draw();  // translucent: mostly background
  // This pixel lies inside the first letter: opaque text would give Ink there, and no text at all
  // would give 0.
  EXPECT_NE(at(101, 99), Ink);
  EXPECT_NE(at(101, 99), 0);
  t.update();
  EXPECT_EQ(t.alpha, 4);
  t.update();  // 200 then 201 in one frame
  EXPECT_EQ(t.alpha, 9);
  EXPECT_EQ(t.shineActive, 1);
  EXPECT_EQ(t.shineStep, 0);  // n = 0: no step instead of a division by zero
  for (int n = 0; n < 100; ++n) t.update();
  EXPECT_EQ(t.shineActive, 1);
  // The band starts just left of the surface, at minus its width of 3, and with a step of 0 it
  // stays there.
  EXPECT_EQ(t.shinePos, -3);
  t.draw();  // a band that never moves shows nothing and costs nothing
}

TEST_F(TextSprites, ShineBandAndItsMirrorSweepAcross) {
  // 201 takes the number of steps and the band's width: 20 / 4 gives a step of 5. From -3 the
  // first picture already shows the band at 2, and its mirror starts at 20 - 3 - 2 = 15.
  Prog p{201, 4, 3, 5, 99};
  useScript(81, p);
  TextSprite t(120, 100, 0, 0, 81, PictureId, 0);
  EXPECT_EQ(t.shineStep, 5);
  std::vector<std::string> rows0, rows1;
  for (int n = 0; n < 6; ++n) {
    // Draw, read, then update: the surface has to be read before the next step moves the band.
    t.draw();
    rows0.push_back(row(*t.textSurface, 0));
    // Row 1 holds the transparent pixel at x 3, which the band covers in the first picture.
    rows1.push_back(row(*t.textSurface, 1));
    t.update();
  }
  EXPECT_EQ(rows0, (std::vector<std::string>{
                       "PPWWWPPPPPPPPPPWWWPP",  // band 2-4, mirror 15-17
                       "PPPPPPPWWWWWWPPPPPPP",  // 7-9 and 10-12
                       "PPPPPWWWPPPPWWWPPPPP",  // 12-14 and 5-7
                       "WWWPPPPPPPPPPPPPPWWW",  // 17-19 and 0-2
                       "PPPPPPPPPPPPPPPPPPPP",  // at the right edge: clean again
                       "PPPPPPPPPPPPPPPPPPPP",  // over
                   }));
  EXPECT_EQ(rows1[0], "PPW.WPPPPPPPPPPWWWPP");  // transparent pixels stay so
  EXPECT_EQ(t.shineActive, 0);
}

TEST_F(TextSprites, ShineNarrowerThanItsStepCountGetsNoStep) {
  // Asking for 21 steps across 20 pixels divides down to 0, so the band never reaches the far edge
  // and the shine stays active.
  Prog p{201, 21, 3, 5, 99};
  useScript(82, p);
  TextSprite t(120, 100, 0, 0, 82, PictureId, 0);
  EXPECT_EQ(t.shineStep, 0);
  for (int n = 0; n < 10; ++n) t.update();
  EXPECT_EQ(t.shineActive, 1);
}

TEST_F(TextSprites, HiddenDrawsNothingButKeepsRunning) {
  // 17 4 hides the sprite from its own program. The shine takes 20 / 2 = 10 pixels a step, and
  // position and alpha must change although nothing is drawn.
  Prog p{17, 4, 201, 2, 4, 200, 7, 5, 99};
  useScript(83, p);
  TextSprite t(120, 100, 0, 0, 83, PictureId, 0);
  EXPECT_EQ(t.state, SpriteState::Hidden);
  t.update();  // the shine starts at -4 and takes its first step of 10
  EXPECT_EQ(t.shinePos, 6);
  t.update();
  t.draw();
  EXPECT_EQ(t.alpha, 7);
  EXPECT_EQ(t.shinePos, 16);
  for (int y = 90; y < 110; ++y)
    for (int x = 100; x < 140; ++x) ASSERT_EQ(at(x, y), 0);
}

TEST_F(TextSprites, GrownSpritesAreScaledAboutTheirCentre) {
  // 12 adds 20 to both sides, making 40 x 24 around (120, 100): columns 100 to 139 and rows 88 to
  // 111.
  Prog grow{12, 20, 5, 99};
  useScript(84, grow);
  TextSprite t(120, 100, 0, 0, 84, PictureId, 0);
  t.draw();
  // Half sizes (20 + 20) / 2 and (4 + 20) / 2.
  EXPECT_EQ(at(100, 88), Pic);
  EXPECT_EQ(at(139, 111), Pic);
  EXPECT_EQ(at(99, 88), 0);
  EXPECT_EQ(at(140, 111), 0);
  EXPECT_EQ(at(120, 87), 0);
  EXPECT_EQ(at(120, 112), 0);

  screen.fill(0);
  // 20 - 30 and 4 - 30 are both negative, so there is no box to scale into.
  Prog shrink{12, -30, 5, 99};
  useScript(85, shrink);
  TextSprite gone(120, 100, 0, 0, 85, PictureId, 0);
  gone.draw();  // a negative grown size has no area
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(at(x, y), 0);
}

TEST(EngineKinds, EachKindMakesItsClass) {
  testing_support::freshMachine("kinds");
  registerEngineMessages();
  registerEngineObjectKinds();
  // Kind 7 prints the stage number: the engine reaches up for it.
  struct Restore {
    EngineWaysUp was;
    // A destructor, so the connections are also put back when an ASSERT leaves the test early.
    ~Restore() { restoreEngineWaysUp(was); }
  } restore{engineWaysUp()};
  uint16_t score = 0;
  uint8_t stage = 0;
  setEngineWaysUp({&score, &stage});
  struct Case {
    int kind;
    bool (*is)(Sprite*);
  } cases[] = {
      {0, [](Sprite* s) { return dynamic_cast<Bullet*>(s) != nullptr; }},
      {1, [](Sprite* s) { return dynamic_cast<BlinkBullet*>(s) != nullptr; }},
      {2, [](Sprite* s) { return dynamic_cast<SpinBullet*>(s) != nullptr; }},
      {3, [](Sprite* s) { return dynamic_cast<Beam*>(s) != nullptr; }},
      {4, [](Sprite* s) { return dynamic_cast<Burst*>(s) != nullptr; }},
      {5, [](Sprite* s) { return dynamic_cast<Emitter*>(s) != nullptr && dynamic_cast<Formation*>(s) == nullptr; }},
      {6, [](Sprite* s) { return dynamic_cast<Formation*>(s) != nullptr; }},
      {7, [](Sprite* s) { return dynamic_cast<TextSprite*>(s) != nullptr; }},
  };
  for (const Case& c : cases) {
    // Each factory reads the last number in its own way: for kind 7 it is the message, and 1 is
    // the one that prints the stage.
    Sprite* s = spawnObject(c.kind, 10, 20, 0, 0, 0, 0, 1);
    ASSERT_NE(s, nullptr) << c.kind;
    EXPECT_TRUE(c.is(s)) << c.kind;
    delete s;
  }
  // For an emitter the last number is the target layer. The shot speed is 2 although the speed
  // passed is 0, so it does not come from that argument.
  auto* e = static_cast<Emitter*>(spawnObject(5, 0, 0, 0, 0, 0, 0, 7));
  EXPECT_EQ(e->target, 7);
  EXPECT_EQ(e->shotSpeed, 2);
  delete e;
}
