#include "tests/support/teardown.h"

#include <gtest/gtest.h>

#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/sound.h"
#include "game/content/loader.h"
#include "game/game_scene.h"

namespace testing_support {

void releaseLoadedContent() {
  joinLoader();
  GameScene::instance()->dropWaitingShip();  // made with the pictures about to go
  for (std::size_t id = 0; id < imageSetTable.count(); ++id) {
    if (ImageSet* set = getImageSet(static_cast<uint16_t>(id))) {
      registerImageSet(static_cast<uint16_t>(id), nullptr);
      delete set;
    }
  }
  stopMixer();  // no mixing from the samples about to go
  resetSound();
}

namespace {

class ReleaseAfterEachSuite : public ::testing::EmptyTestEventListener {
  void OnTestSuiteEnd(const ::testing::TestSuite&) override { releaseLoadedContent(); }
};

// Installed before main runs, so every test binary that links the support
// files gets it, whatever its main.
const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseAfterEachSuite);
  return true;
}();

}  // namespace

}  // namespace testing_support
