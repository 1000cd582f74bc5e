// Gauges, panels, clip groups, the scroll bar and the ticker.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/blitter.h"
#include "engine/color.h"
#include "engine/input.h"
#include "engine/sprites/gauge.h"
#include "engine/sprites/panel.h"
#include "engine/sprites/scroll_bar.h"
#include "tests/sprites_fixture.h"

namespace hl = platform::headless;

namespace {

// Builds widgets by hand, steps them with update, draw or simulated stylus input, and checks
// fields and the pixels left on the fixture's screen. The fixture supplies the shared screen and
// the scene whose time sets the pulse phase. Because draw paints over what is already there, a
// test that draws a second picture clears the screen first, or old pixels would pass for new ones.
// Expected colours and positions are written as literals, so a change to a widget's geometry has
// to be followed here by hand.
class Widgets : public sprites_test::SpriteTest {};

// Ascending hit points: the first value is the left end of the gauge and the last its right end,
// so five values bound four segments. Several tests below depend on 200 being the lowest.
constexpr uint16_t bossThresholds[] = {200, 700, 1200, 1600, 2000};

// Colours of row y from x0 to x1 (inclusive) as run lengths: {colour, count}...
std::vector<std::pair<uint16_t, int>> runs(const Surface& s, int y, int x0, int x1) {
  std::vector<std::pair<uint16_t, int>> out;
  // x1 is included, so 0 to 140 yields counts that add up to 141.
  for (int x = x0; x <= x1; ++x) {
    uint16_t p = s.pixel(x, y);
    // Only the latest run is compared, so a colour that comes back later opens a new run and the
    // order along the row is kept.
    if (!out.empty() && out.back().first == p)
      ++out.back().second;
    else
      out.push_back({p, 1});
  }
  return out;
}

}  // namespace

TEST_F(Widgets, SegmentEdgesFollowTheThresholds) {
  Sprite boss(0, 0, 0, 0, 0, 0);
  SegmentGauge g(bossThresholds, 5, &boss);
  // Each edge is 2 + (threshold - first) * 236 / (last - first), rounded down: 700 gives 2 + 500 *
  // 236 / 1800 = 67. The slot after the last edge repeats 238.
  EXPECT_EQ(std::vector<uint16_t>(g.segmentX, g.segmentX + 6), (std::vector<uint16_t>{2, 67, 133, 185, 238, 238}));
  constexpr uint16_t secondForm[] = {0, 100, 400};
  g.setThresholds(secondForm, 3);
  // New thresholds recompute the edges over the same width: 100 of 400 gives 2 + 59 = 61.
  EXPECT_EQ(std::vector<uint16_t>(g.segmentX, g.segmentX + 4), (std::vector<uint16_t>{2, 61, 238, 238}));
}

TEST_F(Widgets, SegmentsFillUpToTheHitPoints) {
  Sprite boss(0, 0, 0, 0, 0, 0);
  boss.collisionLayer = CollisionLayer::Air;
  // 950 lies beyond the 200-700 segment and halfway through 700-1200, so one segment is full and
  // the next is half filled.
  boss.hitPoints = 950;
  SegmentGauge g(bossThresholds, 5, &boss);
  // Six updates more than the fade needs, to show that the count stops at 64.
  for (int n = 0; n < 70; ++n) g.update();
  EXPECT_EQ(g.fadeIn, 64);
  scene.time = 8;  // no pulse: the plain colours
  g.draw();
  const uint16_t middle = 0xC30C, bright = 0xFC10, dark = 0x8208;
  // Outlines: the full first segment in 0xA534, the partial second in 0xC618.
  using Runs = std::vector<std::pair<uint16_t, int>>;
  EXPECT_EQ(runs(screen, 14, 0, 140), (Runs{{0, 2}, {0xA534, 65}, {0xC618, 66}, {0, 8}}));
  // The fill ends at 2 + 750 * 236 / 1800 = 100, less a small gap: bright runs from 68 to 98 and
  // the remaining 33 pixels up to the outline stay black.
  EXPECT_EQ(runs(screen, 16, 0, 140), (Runs{{0, 2}, {0xA534, 1}, {bright, 63}, {0xA534, 1},  // 2-66
                                           {0xC618, 1}, {bright, 31}, {0, 33}, {0xC618, 1},   // 67-132, to 98
                                           {0, 8}}));
  // Column 10 cuts through the full first segment, whose rows from 14 down are outline, middle,
  // bright, middle, dark, outline.
  EXPECT_EQ(at(10, 15), middle);
  EXPECT_EQ(at(10, 17), middle);
  EXPECT_EQ(at(10, 18), dark);
  EXPECT_EQ(at(10, 19), 0xA534);
  EXPECT_EQ(at(10, 20), 0);

  screen.fill(0);
  // One point below the first threshold hides even the outlines, although the owner is still on
  // the Air layer and the fade is complete.
  boss.hitPoints = 199;
  g.draw();
  for (int x = 0; x < 240; ++x) ASSERT_EQ(at(x, 14), 0) << x;
}

TEST_F(Widgets, SegmentGaugeFadesInAndHidesWithItsOwner) {
  Sprite boss(0, 0, 0, 0, 0, 0);
  boss.hitPoints = 2000;
  SegmentGauge g(bossThresholds, 5, &boss);
  // On none of these layers does the gauge count or draw, so the fade has not begun when the owner
  // reaches the Ground layer below.
  for (int32_t layer : {0, 3, 5, 6}) {
    boss.collisionLayer = layer;
    g.update();
    g.draw();
  }
  EXPECT_EQ(g.fadeIn, 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(at(x, y), 0);

  boss.collisionLayer = CollisionLayer::Ground;
  for (int n = 0; n < 40; ++n) g.update();
  // Losing the layer pauses the fade without resetting it, so it would carry on from 40.
  boss.collisionLayer = 0;  // destroyed: the count keeps its value
  g.update();
  EXPECT_EQ(g.fadeIn, 40);
  // The layer has to be restored before drawing, since the gauge shows nothing while its owner is
  // on layer 0.
  boss.collisionLayer = CollisionLayer::Ground;
  scene.time = 8;
  g.draw();
  // Fading: translucent spans, with row 17 dark like row 18.
  EXPECT_EQ(at(10, 17), at(10, 18));
  // In the finished gauge row 17 has the same colour as row 15; during the fade it does not.
  EXPECT_NE(at(10, 17), at(10, 15));
  // The blend weight is four times the fade count: 4 * 40 = 160.
  EXPECT_EQ(at(10, 15), blendColor(0, 0xC30C, 160));
}

TEST_F(Widgets, SegmentGaugeWhoseOwnerWentFirstShowsNothing) {
  // On the heap so that it can be deleted while the gauge still refers to it.
  auto* boss = new Sprite(0, 0, 0, 0, 0, 0);
  boss->collisionLayer = CollisionLayer::Air;
  boss->hitPoints = 2000;
  SegmentGauge g(bossThresholds, 5, boss);
  for (int n = 0; n < 64; ++n) g.update();
  g.draw();
  // Proves that the gauge was visible before; otherwise the blank check at the end would pass for
  // a gauge that never drew.
  EXPECT_NE(at(10, 16), 0);
  delete boss;
  EXPECT_EQ(g.owner.get(), nullptr);
  screen.fill(0);
  g.update();
  g.draw();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(at(x, y), 0);
}

TEST_F(Widgets, SpriteRefsReadNullOnceTheirSpriteGoesWhicheverGoesFirst) {
  auto* a = new Sprite(0, 0, 0, 0, 0, 0);
  auto* b = new Sprite(0, 0, 0, 0, 0, 0);
  {
    // With three refs to one sprite, second sits between the other two whichever end new refs
    // join, so its reset exercises unlinking from the middle.
    SpriteRef first(a), second(a), third(a);
    SpriteHandle<Sprite> other(b);
    EXPECT_EQ(second.get(), a);
    second.reset(b);  // leaves a's list from the middle
    EXPECT_EQ(second.get(), b);
    {
      SpriteRef gone(a);
    }  // a ref that goes first leaves its sprite's list sound
    // Deleting a must clear the refs still attached to it and leave second alone, which has moved
    // to b.
    delete a;
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(third.get(), nullptr);
    EXPECT_EQ(second.get(), b);
    EXPECT_TRUE(other);
    // A ref whose sprite has died can be pointed at another one. The closing brace then destroys
    // it while b is still alive.
    first.reset(b);
  }
  // Every ref to b went before b: deleting it touches none of them.
  delete b;
}

TEST_F(Widgets, SegmentPulseFollowsTheSceneTime) {
  Sprite boss(0, 0, 0, 0, 0, 0);
  boss.collisionLayer = CollisionLayer::Air;
  boss.hitPoints = 2000;
  SegmentGauge g(bossThresholds, 5, &boss);
  // Exactly enough updates to finish the fade; with fewer, the translucency would mix into the
  // colour checked below.
  for (int n = 0; n < 64; ++n) g.update();
  scene.time = 16 + 0;  // |0 - 8| * 31 = 248: nearly the pulse colour
  g.draw();
  EXPECT_EQ(at(10, 16), blendColor(0xFC10, 0xFD34, 248));
}

// A cell is lit when its index is not above the value, so 4 lights five cells and 0 still lights
// one. With ten cells, 9 and 10 both light them all.
TEST_F(Widgets, GaugeCellsFillUpToTheValue) {
  struct Case {
    uint8_t value;
    int filled;
  } cases[] = {{10, 10}, {9, 10}, {0, 1}, {4, 5}};
  for (const Case& c : cases) {
    screen.fill(0);
    Gauge g(20, 100, c.value, 10);
    for (int n = 0; n < 4; ++n) g.update();  // the light on cell 2
    g.draw();
    int filled = 0;
    for (int i = 0; i < 10; ++i) {
      // Cells are 10 pixels apart. The fill is sampled at 4 right and 2 down, the frame on its top
      // row at 3 right, where the moving light turns it white.
      const int cx = 20 + 10 * i;
      if (at(cx + 4, 102) == 0xFFE8) ++filled;
      EXPECT_EQ(at(cx + 3, 100), i == 2 ? 0xFFFF : 0x8410) << i;
    }
    EXPECT_EQ(filled, c.filled) << int(c.value);
  }
  screen.fill(0);
  // A gauge with no cells must draw nothing, not even a frame.
  Gauge none(20, 100, 3, 0);
  none.draw();
  for (int x = 0; x < 240; ++x) ASSERT_EQ(at(x, 100), 0);
}

namespace {

// A child that covers the whole screen with one colour, drawn by blitting.
class Cover : public Sprite {
 public:
  // The picture is as large as the screen, so whatever part of it shows is decided by the clip
  // rectangle alone.
  explicit Cover(uint16_t c) : Sprite(120, 160, 0, 0, 0, 0) { pic.createFilled(240, 320, c); }
  // The pixels are released by hand, because the Surface is filled here with createFilled and this
  // class is its owner.
  ~Cover() override { pic.freePixels(); }
  void draw() override { blit(*renderTarget, pic, 0, 0, nullptr, 0, 0, 0); }
  Surface pic;
};

}  // namespace

TEST_F(Widgets, NestedClipGroupsClipToTheirOwnRectOnly) {
  // The rectangles do not overlap: if the inner group intersected its clip with the outer one, its
  // child would not appear at all.
  const Rect outerRect = Rect::make(0, 0, 50, 50), innerRect = Rect::make(100, 100, 150, 150);
  ClipGroup outer(&outerRect);
  auto* inner = new ClipGroup(&innerRect);
  outer.addChildBack(inner);
  inner->addChildBack(new Cover(0x1234));
  outer.state = SpriteState::Hidden;  // a group ignores its own state
  const Rect saved = screen.clip;
  outer.draw();
  EXPECT_EQ(at(10, 10), 0);
  EXPECT_EQ(at(100, 100), 0x1234);
  EXPECT_EQ(at(149, 149), 0x1234);
  // Right and bottom are exclusive: 149 is painted and 150 is not.
  EXPECT_EQ(at(150, 120), 0);
  EXPECT_EQ(at(99, 120), 0);
  // The group has to put the screen's clip back, or whatever is drawn afterwards would be cut to
  // its rectangle.
  EXPECT_EQ(screen.clip.right, saved.right);
  EXPECT_EQ(screen.clip.bottom, saved.bottom);

  screen.fill(0);
  // This child sits directly in the outer group and must get the outer clip, even though the inner
  // group sets its own during the same draw.
  outer.addChildBack(new Cover(0x4321));
  outer.draw();
  EXPECT_EQ(at(49, 49), 0x4321);
  EXPECT_EQ(at(50, 10), 0);
}

TEST_F(Widgets, PanelFillsThenBordersThenDrawsItsChildrenEvenWhenHidden) {
  const Rect r = Rect::make(10, 20, 30, 40);
  FillStyle style;
  style.colourA = 0x0F0F;
  style.colourMode = 1;
  // A border colour of 0 means no border, so the fill stops at 29 and 39, inside the exclusive
  // edges.
  Panel plain(&r, &style, 0);
  plain.draw();
  EXPECT_EQ(at(10, 20), 0x0F0F);
  EXPECT_EQ(at(29, 39), 0x0F0F);
  EXPECT_EQ(at(30, 30), 0);

  screen.fill(0);
  Panel framed(&r, &style, 0xF000);
  framed.state = SpriteState::Hidden;
  const Rect childRect = Rect::make(15, 25, 16, 26);
  FillStyle childStyle;
  childStyle.colourA = 0x00AA;
  // The one-pixel child lies inside the parent's fill, so it can only be seen if it is drawn after
  // that fill.
  framed.addChildBack(new Panel(&childRect, &childStyle, 0));
  framed.draw();
  EXPECT_EQ(at(10, 20), 0xF000);
  EXPECT_EQ(at(30, 40), 0xF000);  // the outline's right and bottom are inclusive
  EXPECT_EQ(at(20, 30), 0x0F0F);
  EXPECT_EQ(at(15, 25), 0x00AA);
}

TEST_F(Widgets, FontSpriteStartsInItsState) {
  FontDescriptor f;
  FontSprite s(5, 6, SpriteState::Focused, &f);
  EXPECT_EQ(s.state, SpriteState::Focused);
  EXPECT_EQ(s.fontDescriptor, &f);
  EXPECT_EQ(s.x, 5);
  EXPECT_EQ(s.y, 6);
}

// ---- scroll bar ------------------------------------------------------------------------

namespace {

class ScrollBars : public sprites_test::SpriteTest {
 protected:
  // A stylus tap: its event is reported when the stylus is lifted.
  void tap(ScrollBar& bar, int px, int py) {
    resetKeyRepeat();
    hl::stylusDown(static_cast<int16_t>(px), static_cast<int16_t>(py));
    // Both calls are needed: one sees the stylus go down, the other sees it lifted and acts on it.
    // The bar returns false either time, even when the tap moves the row.
    EXPECT_FALSE(bar.handleInput());
    hl::stylusUp();
    EXPECT_FALSE(bar.handleInput());
  }
};

}  // namespace

TEST_F(ScrollBars, ThumbGeometry) {
  ScrollBar bar(200, 50, 200, 10, 25, 0);
  // The track is 200 - 2 * 12 = 176 pixels long, and the thumb takes the visible share: 176 * 10 /
  // 25 = 70.
  EXPECT_EQ(bar.thumbLength(), 70);
  EXPECT_EQ(bar.thumbTop(), 50 + 11);
  bar.firstRow = 7;
  EXPECT_EQ(bar.thumbTop(), 50 + 11 + 176 * 7 / 25);
  bar.firstRow = 15;  // the last
  // The last row is pinned to the end. The proportional formula would give 11 + 105 = 116, while
  // 118 + 70 = 188 stops right at the lower button.
  EXPECT_EQ(bar.thumbTop(), 50 + 118);
  bar.draw();
  // A button of 71 rows from y + 118: lit top and left edges, shaded bottom
  // and right edges.
  EXPECT_EQ(at(205, 50 + 119), 0xC618);
  EXPECT_EQ(at(201, 50 + 150), 0xC618);
  EXPECT_EQ(at(205, 50 + 118 + 70), 0x4208);
  EXPECT_EQ(at(211, 50 + 150), 0x4208);
  EXPECT_NE(at(205, 50 + 118 + 71), 0x4208);
}

TEST_F(ScrollBars, NoThumbWhenEverythingFits) {
  // As many rows as fit, and fewer than fit: neither needs scrolling, and taps on the track or the
  // down button leave the first row at 0.
  for (int16_t total : {int16_t{10}, int16_t{4}}) {
    screen.fill(0);
    ScrollBar bar(200, 50, 200, 10, total, 0);
    bar.draw();
    EXPECT_NE(at(201, 100), 0xC618) << total;  // only the track
    tap(bar, 205, 150);
    tap(bar, 205, 245);
    EXPECT_EQ(bar.firstRow, 0);
  }
  screen.fill(0);
  // One row more than fits is enough to bring the thumb back.
  ScrollBar scrolling(200, 50, 200, 10, 11, 0);
  scrolling.draw();
  EXPECT_EQ(at(201, 100), 0xC618);  // the thumb's left edge
}

// A track tap sets the row outright as (offset - 12) * 15 / 176, rounded to nearest, where 15 is
// the last first row: offset 100 gives 88 * 15 / 176 = 7.5. The buttons step by one and stop at 0
// and 15.
TEST_F(ScrollBars, TapsMoveTheFirstRow) {
  struct Case {
    const char* what;
    int px, py, before, after;
  } cases[] = {
      {"track at 100: 7.5 rounds up", 205, 150, 0, 8},
      {"track at 88: 6.48 rounds down", 205, 138, 0, 6},
      {"track top", 205, 62, 9, 0},
      {"track bottom", 205, 238, 0, 15},
      {"up button", 205, 55, 3, 2},
      {"up button at the top", 205, 61, 0, 0},
      {"down button", 205, 240, 14, 15},
      {"down button at the end", 205, 249, 15, 15},
      {"on the left edge: outside", 200, 150, 3, 3},
      {"on the right edge: outside", 212, 150, 3, 3},
      {"on the bottom edge: outside", 205, 250, 3, 3},
  };
  for (const Case& c : cases) {
    // A fresh bar for each case, so no case starts from the row the previous one left.
    ScrollBar bar(200, 50, 200, 10, 25, static_cast<int16_t>(c.before));
    tap(bar, c.px, c.py);
    EXPECT_EQ(bar.firstRow, c.after) << c.what;
  }
}

TEST_F(ScrollBars, HeldButtonsShowPressed) {
  ScrollBar bar(200, 50, 200, 10, 25, 5);
  bar.draw();
  EXPECT_EQ(at(206, 55), 0xC618);  // up arrow, raised
  EXPECT_EQ(at(201, 52), 0xC618);  // up button, lit left edge
  hl::stylusDown(205, 55);
  screen.fill(0);
  // No handleInput comes between, so draw itself looks at where the stylus is held.
  bar.draw();
  EXPECT_EQ(at(206, 56), 0xFFFF);  // the arrow one pixel lower, in white
  EXPECT_EQ(at(201, 52), 0x630C);
  // With first row 5 the thumb starts at 50 + 11 + 35 = 96, so y 100 is on it and the up button
  // has to look released.
  hl::stylusMove(205, 100);
  screen.fill(0);
  bar.draw();
  EXPECT_EQ(at(206, 55), 0xC618);
  EXPECT_EQ(at(201, 52), 0xC618);
  EXPECT_EQ(at(201, bar.thumbTop() + 20), 0x630C);  // the thumb pressed instead
  // Lifted again so that the held stylus does not carry over into whatever runs next.
  hl::stylusUp();
}

// ---- ticker ----------------------------------------------------------------------------

TEST_F(Widgets, TickerStartsAgainOnceItsTextHasPassed) {
  sprites_test::BlockFont font(6, 8, 0x07E0);
  const std::string text(40, 'X');
  Ticker t(300, text.c_str(), font.d);
  EXPECT_EQ(t.x, 240);
  // 40 characters at 9 pixels each.
  EXPECT_EQ(t.textSurface->width, 360);
  EXPECT_EQ(t.textSurface->height, 20);
  // One pixel an update: 600 steps take x from 240 to -360, where the last column has just left
  // the screen. Only the update after that restarts it.
  for (int n = 0; n < 600; ++n) EXPECT_TRUE(t.update());
  EXPECT_EQ(t.x, -360);
  t.update();
  EXPECT_EQ(t.x, 240);

  for (int n = 0; n < 10; ++n) t.update();
  t.draw();
  // Half translucent over the black screen, from x 230.
  EXPECT_EQ(at(229, 301), 0);
  EXPECT_NE(at(231, 301), 0);
  // Neither black nor the plain font colour, so the text was blended.
  EXPECT_NE(at(231, 301), 0x07E0);
}
