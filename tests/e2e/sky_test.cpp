// The first minute of stage 1 flies over the cloud layer alone. The game is
// started as a player starts it, and the sky is watched as it scrolls: no line
// may run across the screen where the picture wraps. A strip of the frames is
// saved as sky-stage1.png in the test output folder for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/load_progress.h"
#include "engine/loading_scene.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "game/background_layer.h"
#include "game/content/loader.h"
#include "app/game_app.h"
#include "game/game_scene.h"
#include "screens/mode_select_scene.h"
#include "screens/title_scene.h"
#include "tests/support/harness.h"
#include "tests/support/teardown.h"

namespace hl = platform::headless;

namespace {

int pixelStep(uint16_t p, uint16_t q) {
  return std::abs((p >> 11) - (q >> 11)) * 8 + std::abs(((p >> 5) & 63) - ((q >> 5) & 63)) * 4 +
         std::abs((p & 31) - (q & 31)) * 8;
}

// The median change of the pixels between screen rows y and y + 1 (channel
// differences in 8-bit steps): a seam crosses the whole width, a ship or a
// shot only a part of it.
int rowStep(const std::vector<uint16_t>& fb, int y) {
  std::vector<int> d(240);
  for (int x = 0; x < 240; ++x) d[x] = pixelStep(fb[y * 240 + x], fb[(y + 1) * 240 + x]);
  std::nth_element(d.begin(), d.begin() + 120, d.end());
  return d[120];
}

// The same between columns x and x + 1, below the score line and above the gauges.
int columnStep(const std::vector<uint16_t>& fb, int x) {
  std::vector<int> d;
  for (int y = 24; y < 296; ++y) d.push_back(pixelStep(fb[y * 240 + x], fb[y * 240 + x + 1]));
  std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
  return d[d.size() / 2];
}

// No larger than nine in ten of the other steps, give or take one 565 step.
int usualStep(std::vector<int> steps) {
  std::sort(steps.begin(), steps.end());
  return steps[steps.size() * 9 / 10] + 4;
}

TEST(SkyEndToEnd, TheStageOneCloudLayerScrollsWithoutASeam) {
  testing_support::freshMachine("game-sky");
  testing_support::screensAsAtProgramStart();
  GameApp app;
  auto frames = [&](int n) { testing_support::runFrames(app, n); };
  auto press = [&](uint16_t vk) {
    hl::keyDown(vk);
    hl::keyUp(vk);
    frames(2);
  };
  ASSERT_TRUE(app.startup());
  for (int n = 0; n < 300 && currentScene != TitleScene::instance(); ++n) {
    frames(1);
    if (n == 150) joinLoader();  // the loading screen waits for it
  }
  joinLoader();
  ASSERT_EQ(currentScene, TitleScene::instance());
  while (titleIntroCounter < titleIntroFrames) frames(1);
  frames(1);
  press(keyA);  // NEW GAME
  for (int n = 0; n < 100 && currentScene != ModeSelectScene::instance(); ++n) frames(1);
  frames(20);
  press(keyA);  // START
  for (int n = 0; n < 100 && currentScene != GameScene::instance(); ++n) frames(1);
  ASSERT_EQ(currentScene, GameScene::instance());

  // The stage's timeline spawns the cloud layer at its first frame.
  frames(2);
  const ImageSet* cloudPicture = getImageSet(12);
  ASSERT_NE(cloudPicture, nullptr);
  const BackgroundLayer* clouds = nullptr;
  for (std::size_t i = 0; i < GameScene::instance()->layers.count() && !clouds; ++i)
    if (Sprite* list = GameScene::instance()->layers.get(i); list && list->firstChild) {
      Sprite* c = list->firstChild;
      do {
        if (auto* b = dynamic_cast<BackgroundLayer*>(c); b && b->imageSet == cloudPicture) clouds = b;
        c = c->next;
      } while (c != list->firstChild && !clouds);
    }
  ASSERT_NE(clouds, nullptr);

  // Twelve frames, four apart: the layer wraps through the screen meanwhile.
  constexpr int kShots = 12;
  std::vector<uint16_t> strip(static_cast<size_t>(240) * 4 * 320 * 3);
  std::vector<int> wrapRows, wrapColumns;
  for (int shot = 0; shot < kShots; ++shot) {
    frames(4);
    const auto& fb = hl::frameBuffer();
    // The picture's last row meets its first between screen rows y - 1 and y,
    // its last column its first between columns x - 1 and x.
    const int y = clouds->y, x = clouds->x;
    if (y > 24 && y < 296) {
      wrapRows.push_back(y);
      std::vector<int> steps;
      for (int r = 24; r < 296; ++r)
        if (r != y - 1) steps.push_back(rowStep(fb, r));
      EXPECT_LE(rowStep(fb, y - 1), usualStep(steps)) << "the wrap at screen row " << y;
    }
    if (x > 1 && x < 239) {
      wrapColumns.push_back(x);
      std::vector<int> steps;
      for (int c = 0; c + 1 < 240; ++c)
        if (c != x - 1) steps.push_back(columnStep(fb, c));
      EXPECT_LE(columnStep(fb, x - 1), usualStep(steps)) << "the wrap at screen column " << x;
    }
    const int cx = (shot % 4) * 240, cy = (shot / 4) * 320;
    for (int r = 0; r < 320; ++r)
      std::copy_n(fb.begin() + r * 240, 240, strip.begin() + (cy + r) * 960 + cx);
  }
  EXPECT_GE(wrapRows.size(), 3u) << "the wrap crossed the screen";
  EXPECT_GE(wrapColumns.size(), 3u);
  EXPECT_TRUE(hl::savePng(testing_support::outputDir() / "sky-stage1.png", strip.data(), 960, 960));

  app.shutdown();
  for (Scene* s : std::initializer_list<Scene*>{GameScene::instance(), TitleScene::instance(),
                                                ModeSelectScene::instance()})
    s->reset();
  GameScene::instance()->subject = nullptr;
  currentScene = nullptr;
  testing_support::releaseLoadedContent();
}

}  // namespace
