#include "tests/support/harness.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/input.h"
#include "engine/math_tables.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/surface.h"
#include "platform/image_decode.h"

namespace testing_support {

std::filesystem::path freshMachine(const std::string& name) {
  platform::headless::reset();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "skylance-tests" / name;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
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
  doubleTapFlag = 0;
  initMathTables();
  platform::installImageDecoder();
  return dir;
}

void runFrames(Application& app, int n) {
  platform::headless::addFrames(n);
  pumpEvents(app);
}

void pumpEvents(Application& app) {
  platform::Event e;
  while (platform::waitEvent(e)) {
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

}  // namespace testing_support
