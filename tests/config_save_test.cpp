// config.dat's save with each of its file-system calls failing: the file on
// disk is the old one or the new one, whole, and the failure is said once,
// a folder that could not be synced after the rename included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/files.h"
#include "engine/settings.h"
#include "game/records.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

int callsSeen = 0;
int failAt = 0;
int failCounted(const char*) { return ++callsSeen == failAt ? EIO : 0; }

void resetSettings() {
  resetEngineSettings();
  shipTypeSetting = 1;
  topTenEasy = topTenNormal = topTenHard = HighScoreTable{};
}

TEST(ConfigSave, EachFailingCallKeepsAWholeFileAndIsSaidOnce) {
  const fs::path dir = testing_support::freshMachine("config-save-failing-calls");
  resetSettings();
  std::unique_ptr<SaveFile> file(makeConfigFile());
  ASSERT_TRUE(file->save());
  const std::string before = testing_support::readFile(dir / "config.dat");
  musicVolume = musicVolume == 1 ? 2 : 1;
  // The calls a save makes, from one where none fails.
  fileCallFault = failCounted;
  callsSeen = 0;
  failAt = 0;
  ASSERT_TRUE(file->save());
  const int calls = callsSeen;
  const std::string after = testing_support::readFile(dir / "config.dat");
  ASSERT_NE(after, before);
  ASSERT_GE(calls, 6) << "open, write, sync, rename, then the folder opened and synced";
  for (int call = 1; call <= calls; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    testing_support::writeFile(dir / "config.dat", before);
    callsSeen = 0;
    failAt = call;
    fileCallFault = failCounted;
    ::testing::internal::CaptureStderr();
    const bool saved = file->save();
    const std::string err = ::testing::internal::GetCapturedStderr();
    fileCallFault = nullptr;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(std::strerror(EIO)), std::string::npos) << err;
    EXPECT_EQ(testing_support::readFile(dir / "config.dat"), saved ? after : before);
    if (saved) {
      // Renamed, but not yet safe from a power loss: said, naming the folder.
      EXPECT_NE(err.find(dir.string() + " could not be synced"), std::string::npos) << err;
    } else {
      EXPECT_NE(err.find("config.dat could not be saved"), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(dir / "config.dat.tmp"));
  }
  fileCallFault = nullptr;
  resetSettings();
}

}  // namespace
