/*
 * Puts process-wide engine and game state back to a known start and feeds an Application from the
 * headless platform's event queue. freshMachine prepares the folder and the globals, and
 * pumpEvents then drains events into the application, with runFrames adding frame ticks first.
 * Globals, scene singletons and the image registry outlive a single test, so
 * screensAsAtProgramStart and releaseLoadedContent reset them explicitly.
 */
#include "tests/support/harness.h"

#include <cstdlib>
#include <string>

#include <unistd.h>
#include <initializer_list>
#include <fstream>
#include <iterator>

#include "engine/image_set.h"
#include "engine/input.h"
#include "engine/load_progress.h"
#include "engine/loading_scene.h"
#include "engine/registry.h"
#include "engine/sound.h"
#include "engine/math_tables.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/surface.h"
#include "game/content/loader.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "screens/high_score_scene.h"
#include "screens/mode_select_scene.h"
#include "screens/options_scene.h"
#include "screens/pause_scene.h"
#include "screens/replay_list_scene.h"
#include "screens/title_scene.h"

namespace testing_support {

namespace {
// One folder per process, so that two runs of the tests at once keep apart.
std::filesystem::path machinesFolder() {
  return std::filesystem::temp_directory_path() / "skylance-tests" / std::to_string(::getpid());
}
}  // namespace

void removeMachines() {
  // Failure is reported through the code instead of thrown, so a folder that was not made does no
  // harm here.
  std::error_code ec;
  std::filesystem::remove_all(machinesFolder(), ec);
}

std::filesystem::path freshMachine(const std::string& name) {
  platform::headless::reset();
  // In process 4321 the name "menu" gives skylance-tests/4321/menu under the temporary directory;
  // using a name again empties the earlier folder.
  std::filesystem::path dir = machinesFolder() / name;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  // Takes no error code, so unlike the removal above it throws when the folder cannot be made.
  std::filesystem::create_directories(dir);
  platform::headless::setDataDirectory(dir);
  // Engine globals outlive a test's application and scenes.
  currentScene = nullptr;
  transitionRunning = nullptr;
  displayMode = 0;
  configFile = nullptr;
  resetEngineSettings();
  resetKeyRepeat();
  lastKeyCode = 0;
  lastTypedLetter = 0;
  doubleTapFlag = 0;
  initMathTables();
  return dir;
}

void runFrames(Application& app, int n) {
  platform::headless::addFrames(n);
  pumpEvents(app);
}

void pumpEvents(Application& app) {
  platform::Event e;
  while (platform::waitEvent(e)) {
    // Quit is dropped, so the application does not see it and draining goes on until waitEvent
    // returns false.
    if (e.type == platform::EventType::Quit) continue;
    app.dispatch(e);
  }
}

std::filesystem::path outputDir() {
  const char* env = std::getenv("SKYLANCE_TEST_OUTPUT");
  std::filesystem::path dir = env ? env : (std::filesystem::temp_directory_path() / "skylance-test-output");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

void screensAsAtProgramStart() {
  loadProgress = 0;
  loadingFirstCall = 0;
  titleIntroCounter = 0;
  titleSelectedItem = 0;
  ModeSelectScene::instance()->selectedRow = 0;
  optionState = OptionState{};
  pauseSelectedItem = 0;
  replaySelection = {};
  difficulty = 0;  // no game played yet: the high scores open on EASY
  GameScene* game = GameScene::instance();
  game->dropSubject();
  // The element type is spelled out because pointers to different scene classes give a braced list
  // no single type to deduce.
  for (Scene* s : std::initializer_list<Scene*>{TitleScene::instance(), ModeSelectScene::instance(),
                                                OptionScene::instance(), HighScoreScene::instance(),
                                                PauseScene::instance(), game})
    s->reset();
}

void releaseLoadedContent() {
  // Joined first, so the loader is not still at work while the sets are deleted below.
  joinLoader();
  GameScene::instance()->dropWaitingShip();  // made with the pictures about to go
  for (std::size_t id = 0; id < imageSetTable.count(); ++id) {
    if (ImageSet* set = getImageSet(static_cast<uint16_t>(id))) {
      // The slot is cleared before the delete, so the registry does not keep a pointer to a freed
      // set.
      registerImageSet(static_cast<uint16_t>(id), nullptr);
      delete set;
    }
  }
  stopMixer();  // no mixing from the samples about to go
  resetSound();
}

}  // namespace testing_support
