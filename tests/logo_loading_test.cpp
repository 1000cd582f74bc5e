// The logo animation's key frames, its hand-over to the loading screen, and
// the loading screen waiting for the loader's ten steps.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/load_progress.h"
#include "engine/loading_scene.h"
#include "engine/sprites/gauge.h"
#include "engine/logo_scene.h"
#include "engine/math_tables.h"
#include "engine/surface.h"
#include "engine/transition_scene.h"
#include "platform/headless/headless.h"

namespace {

class PlainScene : public Scene {
 public:
  void draw() override { renderTarget->fill(colour); }
  uint16_t colour = 0x0010;
};

class StartupScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables();
    saved = renderTarget;
    screen.create(240, 320);
    renderTarget = &screen;
    currentScene = nullptr;
    transitionRunning = nullptr;
    loadProgress = 0;
    loadingFirstCall = 0;
  }
  void TearDown() override {
    // Leave whatever runs, so the screens free what they hold.
    while (transitionRunning) currentScene->tick();
    if (currentScene) currentScene->leave();
    currentScene = nullptr;
    renderTarget = saved;
    screen.freePixels();
    loadProgress = 0;
  }

  // Where `picture` lands in the logo's frame t: the box of pixels that change
  // when the picture is drawn white instead of nearly black.
  Rect footprint(LogoScene& logo, Surface& picture, uint16_t t) {
    std::vector<uint16_t> keep(picture.pixels, picture.pixels + picture.width * picture.height);
    logo.time = t;
    picture.fill(0xFFFF);
    logo.draw();
    std::vector<uint16_t> a(screen.pixels, screen.pixels + 240 * 320);
    picture.fill(0x0841);
    logo.draw();
    std::copy(keep.begin(), keep.end(), picture.pixels);
    int l = 240, tp = 320, r = 0, b = 0;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x)
        if (a[y * 240 + x] != screen.pixels[y * 240 + x]) {
          l = std::min(l, x), tp = std::min(tp, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
        }
    return Rect::make(l, tp, r, b);
  }

  Surface* saved = nullptr;
  Surface screen;
  PlainScene next;
};

struct KeyFrame {
  bool emblem;  // else the caption
  uint16_t t;
  int left, top, right, bottom;  // all 0: not drawn
};

TEST_F(StartupScreensTest, LogoKeyFrames) {
  LogoScene* logo = LogoScene::start(&next);
  EXPECT_EQ(sceneAfterLoading, &next);
  setScene(logo);
  ASSERT_NE(logo->emblem, nullptr);
  ASSERT_EQ(logo->emblem->width, 60);
  ASSERT_EQ(logo->caption->width, 170);
  ASSERT_EQ(logo->caption->height, 18);
  const std::vector<KeyFrame> frames = {
      {true, 62, 0, 0, 0, 0},          // only the spiralling discs
      {true, 63, 119, 119, 121, 121},  // c 3: a 2 x 2 square
      {true, 100, 100, 100, 140, 140},
      {true, 119, 91, 91, 149, 149},
      {true, 120, 90, 90, 150, 150},  // unscaled from here on
      {true, 300, 90, 90, 150, 150},
      {false, 79, 0, 0, 0, 0},
      {false, 96, 37, 168, 206, 249},   // stretched to 81 rows
      {false, 111, 37, 198, 206, 219},  // settled at rows 198-218
      {false, 150, 37, 198, 206, 219},
  };
  for (const KeyFrame& k : frames) {
    SCOPED_TRACE(::testing::Message() << (k.emblem ? "emblem" : "caption") << " at t " << k.t);
    Rect r = footprint(*logo, k.emblem ? *logo->emblem : *logo->caption, k.t);
    if (k.right == 0) {
      EXPECT_TRUE(r.empty);
    } else {
      EXPECT_EQ(r.left, k.left);
      EXPECT_EQ(r.top, k.top);
      EXPECT_EQ(r.right, k.right);
      EXPECT_EQ(r.bottom, k.bottom);
    }
  }
  // The discs meet, white, at the centre at t 62 and are away from it at t 0.
  logo->time = 62;
  logo->draw();
  EXPECT_GE(screen.pixels[120 * 240 + 120] >> 11, 29);
  logo->time = 0;
  logo->draw();
  EXPECT_LE(screen.pixels[120 * 240 + 120] >> 11, 2);
}

TEST_F(StartupScreensTest, EmblemShineRunsOnceAcrossTheDiagonals) {
  Surface clean, shone;
  buildEmblem(&clean);
  buildEmblem(&shone);
  auto same = [&] { return std::equal(clean.pixels, clean.pixels + 3600, shone.pixels); };
  drawEmblemShine(&shone, static_cast<uint16_t>(-8), 16);  // t 181
  EXPECT_TRUE(same());
  drawEmblemShine(&shone, 0, 16);  // t 182
  EXPECT_EQ(shone.pixels[0], 0xFFFF);
  EXPECT_EQ(shone.pixels[8 * 60 + 8], 0xFFFF);  // r + c = 16
  EXPECT_NE(shone.pixels[8 * 60 + 9], 0xFFFF);
  drawEmblemShine(&shone, 112, 16);  // t 196: the last band
  EXPECT_EQ(shone.pixels[59 * 60 + 59], 0xFFFF);
  drawEmblemShine(&shone, 120, 16);  // t 197: past the last diagonal
  EXPECT_TRUE(same());
  // The emblem itself: yellow frame, bevelled blue-green box.
  EXPECT_EQ(clean.pixels[0], 0xFFE0);
  EXPECT_EQ(clean.pixels[59 * 60 + 30], 0xFFE0);
  EXPECT_EQ(clean.pixels[20 * 60 + 15], 0xFFE0);
  clean.freePixels();
  shone.freePixels();

  // In the logo the shine is drawn into the emblem after it was shown.
  LogoScene* logo = LogoScene::start(&next);
  setScene(logo);
  logo->time = 182;
  logo->draw();
  EXPECT_EQ(logo->emblem->pixels[0], 0xFFFF);
  logo->time = 197;
  logo->draw();
  EXPECT_EQ(logo->emblem->pixels[0], 0xFFE0);
}

TEST_F(StartupScreensTest, LogoCrossFadesToTheLoadingScreenAtFrame210) {
  LogoScene* logo = LogoScene::start(&next);
  setScene(logo);
  while (logo->time < 209) logo->tick();
  EXPECT_EQ(currentScene, logo);
  logo->tick();  // t 210
  TransitionScene* t = TransitionScene::instance();
  ASSERT_EQ(currentScene, t);
  EXPECT_EQ(transitionType, 34);
  EXPECT_EQ(TransitionScene::target(), LoadingScene::instance());
  EXPECT_NE(LoadingScene::instance()->emblem, nullptr);  // entered by the transition
  for (int i = 0; i < 20; ++i) currentScene->tick();
  EXPECT_EQ(currentScene, LoadingScene::instance());
  EXPECT_EQ(logo->emblem, nullptr);  // left
}

TEST_F(StartupScreensTest, LoadingHandsOverOnlyAfterProgressTen) {
  LogoScene::start(&next);
  LoadingScene* loading = LoadingScene::instance();
  PlainScene before;
  currentScene = &before;
  enterScene(TransitionScene::start(&before, loading, 34));
  while (transitionRunning) currentScene->tick();
  ASSERT_EQ(currentScene, loading);
  // The picture came in during the cross-fade; the emblem sits at (90, 90).
  EXPECT_NE(screen.pixels[91 * 240 + 91], 0x0010);
  const std::vector<uint16_t> picture(screen.pixels, screen.pixels + 296 * 240);

  for (int frame = 0; frame < 27; ++frame) {
    if (frame % 3 == 2) reportLoadProgress(1);
    loading->tick();
    ASSERT_EQ(currentScene, loading) << frame;
    EXPECT_EQ(screen.clip.top, 296);  // only the gauge strip is presented
  }
  ASSERT_EQ(loadProgress, 9);
  // Nothing above the strip was redrawn; the gauge shows the progress.
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), screen.pixels));
  EXPECT_EQ(loading->gauge->value, 9);
  EXPECT_EQ(screen.pixels[298 * 240 + 130 + 90 + 4], 0xFFE8);  // cell 9 filled

  reportLoadProgress(1);
  loading->tick();
  EXPECT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(TransitionScene::target(), &next);
  EXPECT_EQ(screen.clip.top, 0);
}

TEST_F(StartupScreensTest, TheLoadersPriorityIsRaisedOnTheLoadingScreensFirstFrameOnly) {
  platform::ThreadId worker = 0;
  std::thread([&] { worker = platform::currentThreadId(); }).join();
  ASSERT_NE(worker, 0u);
  ASSERT_NE(worker, platform::currentThreadId());
  const platform::ThreadId saved = loaderThreadId.exchange(worker);
  auto raises = [&] {
    int n = 0;
    for (const auto& c : platform::headless::priorityChanges())
      n += c.thread == worker && c.priority == platform::ThreadPriority::Normal;
    return n;
  };
  LogoScene::start(&next);
  LoadingScene* loading = LoadingScene::instance();
  enterScene(loading);
  EXPECT_EQ(raises(), 0);
  loading->tick();
  EXPECT_EQ(raises(), 1);
  loading->tick();
  loading->tick();
  EXPECT_EQ(raises(), 1);
  EXPECT_EQ(currentScene, loading);
  loaderThreadId = saved;
}

TEST_F(StartupScreensTest, ALoaderThatFinishedEarlyHandsOverOnTheFirstCall) {
  LogoScene::start(&next);
  loadProgress = 10;
  LoadingScene* loading = LoadingScene::instance();
  enterScene(loading);
  loading->tick();
  EXPECT_EQ(currentScene, TransitionScene::instance());
  EXPECT_EQ(TransitionScene::target(), &next);
  EXPECT_EQ(screen.clip.top, 0);
  EXPECT_EQ(loadingFirstCall, 0);
}

TEST_F(StartupScreensTest, ProgressIsCappedAtTen) {
  for (int i = 0; i < 4; ++i) reportLoadProgress(3);
  EXPECT_EQ(loadProgress, 10);
}

TEST_F(StartupScreensTest, GaugeFillsUpToItsValueWithARunningLight) {
  struct Case {
    uint8_t value;
    uint16_t ticks;
    int filled, lit;
  };
  for (const Case& c : {Case{0, 0, 1, 0}, Case{10, 5, 10, 2}, Case{4, 21, 5, 0}}) {
    SCOPED_TRACE(c.value);
    screen.fill(0);
    Gauge g(130, 296, c.value, 10);
    g.ticks = c.ticks;
    g.draw();
    for (int i = 0; i < 10; ++i) {
      const int x = 130 + 10 * i;
      EXPECT_EQ(screen.pixels[298 * 240 + x + 4], i < c.filled ? 0xFFE8 : 0) << i;
      EXPECT_EQ(screen.pixels[296 * 240 + x + 3], i == c.lit ? 0xFFFF : 0x8410) << i;
    }
  }
}

}  // namespace
