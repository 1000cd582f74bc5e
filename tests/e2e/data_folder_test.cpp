// The game's own start-up over the data folders a player may have: an all-zero
// config.dat, a folder nothing can be written to.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/image_set.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "game/content/loader.h"
#include "app/game_app.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "game/records.h"
#include "tests/game_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/teardown.h"

namespace fs = std::filesystem;

namespace {

using testing_support::readFile;
using testing_support::writeFile;

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The game keeps these for the whole run; a test hands them back.
void handBack() {
  firstMenuScene()->reset();
  currentScene = nullptr;
  testing_support::releaseLoadedContent();
  resetEngineSettings();
  shipTypeSetting = 1;
  topTenEasy = topTenNormal = topTenHard = HighScoreTable{};
}

TEST(DataFolder, AnAllZeroConfigNeedsAKeyToStartAGame) {
  const fs::path dir = testing_support::freshMachine("config-all-zero-game");
  writeFile(dir / "config.dat", std::string(675, '\0'));
  recording = 0;
  ::testing::internal::CaptureStderr();
  {
    GameApp app;
    ASSERT_TRUE(app.startup());
    testing_support::runFrames(app, 150);
    joinLoader();  // the hand-over frame then no longer depends on the machine's speed
    testing_support::runFrames(app, 450);  // past the loading screen, and on at the menu
    EXPECT_EQ(keyA, 0x0D);
    EXPECT_EQ(currentScene, firstMenuScene());
    EXPECT_EQ(recording, 0);
    app.shutdown();
    joinLoader();
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("config.dat.bad"), std::string::npos) << err;
  EXPECT_EQ(readFile(dir / "config.dat.bad"), std::string(675, '\0'));
  EXPECT_EQ(readFile(dir / "config.dat").size(), 675u);
  handBack();
}

// Should a reader wait on the pipe, it is let go after a minute, and the test
// fails on that, instead of being held for good. A minute is for a hang only:
// a start-up that does not wait is done long before on the busiest machine.
class PipeWatch {
 public:
  explicit PipeWatch(fs::path pipe) : pipe_(std::move(pipe)), thread_([this] {
    for (int n = 0; !done_; ++n) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (n < 6000) continue;
      steppedIn_ = true;
      int fd = ::open(pipe_.c_str(), O_RDWR | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  }) {}
  ~PipeWatch() {
    done_ = true;
    thread_.join();
  }
  bool steppedIn() const { return steppedIn_; }

 private:
  fs::path pipe_;
  std::atomic<bool> done_{false};
  std::atomic<bool> steppedIn_{false};
  std::thread thread_;
};

// What the name holds, as lstat sees it, and where a link points.
std::string kindOf(const fs::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return "nothing";
  if (S_ISFIFO(st.st_mode)) return "pipe";
  if (S_ISDIR(st.st_mode)) return "folder of " + std::to_string(std::distance(fs::directory_iterator(p), {}));
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(p).string();
  return "file of " + std::to_string(st.st_size);
}

TEST(DataFolder, AConfigThatIsNoPlainFileIsLeftAloneAndTheDefaultsAreUsed) {
  struct Case {
    const char* name;
    const char* said;
  };
  for (const Case& c : {Case{"pipe", "is a pipe"}, Case{"folder", "is a folder"}, Case{"dangling-link", "is a link"},
                        Case{"link", "is a link"}}) {
    SCOPED_TRACE(c.name);
    const fs::path dir = testing_support::freshMachine(std::string("config-") + c.name);
    const fs::path config = dir / "config.dat";
    const std::string name = c.name;
    if (name == "pipe") {
      ASSERT_EQ(::mkfifo(config.c_str(), 0644), 0);
    } else if (name == "folder") {
      fs::create_directory(config);
      writeFile(config / "keep", "x");
    } else if (name == "dangling-link") {
      fs::create_symlink(dir / "nowhere", config);
    } else {
      // A whole settings file, but elsewhere: what it names is not read either.
      std::string other(675, '\0');
      other[0] = 0x20;
      writeFile(dir / "elsewhere.dat", other);
      fs::create_symlink(dir / "elsewhere.dat", config);
    }
    const std::string before = kindOf(config);
    ::testing::internal::CaptureStderr();
    bool blocked = false;
    {
      PipeWatch watch(config);
      GameApp app;
      const bool started = app.startup();
      blocked = watch.steppedIn();
      EXPECT_TRUE(started);
      EXPECT_EQ(keyA, 0x0D) << "the defaults";
      app.shutdown();
      joinLoader();
      if (currentScene) currentScene->leave();  // the logo, with its pictures
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(blocked) << "start-up waited on the pipe until the watch let it go";
    EXPECT_EQ(occurrences(err, "config.dat"), 1) << err;
    EXPECT_NE(err.find("config.dat " + std::string(c.said)), std::string::npos) << err;
    EXPECT_EQ(kindOf(config), before) << "left as it was";
    EXPECT_FALSE(fs::exists(dir / "config.dat.bad"));
    EXPECT_EQ(kindOf(dir / "config.dat.tmp"), "nothing");
    if (name == "link") {
      EXPECT_EQ(readFile(dir / "elsewhere.dat").size(), 675u);
    }
    handBack();
  }
}

// Said once a run while it stays so: by start-up, or by the first save that
// finds it so; the saves after it (a name entry's, the one at exit) say
// nothing more.
TEST(DataFolder, ReadOnlyTheGameRunsAndSaysOnceThatNothingIsKept) {
  struct Case {
    const char* what;
    bool fromTheStart;
    int toldAtStart;  // "will not be kept"
    int toldBySaves;  // "could not be saved"
  };
  for (const Case& c : {Case{"from the start", true, 1, 0}, Case{"from the middle of the run", false, 0, 1}}) {
    SCOPED_TRACE(c.what);
    testing_support::freshMachine("config-read-only");
    // A folder nothing can be made in, whoever runs the tests (permission bits
    // do not stop root).
    if (c.fromTheStart) platform::headless::setDataDirectory("/proc/self");
    ::testing::internal::CaptureStderr();
    {
      GameApp app;
      ASSERT_TRUE(app.startup());
      if (!c.fromTheStart) platform::headless::setDataDirectory("/proc/self");
      testing_support::runFrames(app, 150);
      joinLoader();
      testing_support::runFrames(app, 150);
      EXPECT_EQ(currentScene, firstMenuScene());
      EXPECT_FALSE(configFile->save());  // as a name entry saves
      EXPECT_FALSE(configFile->save());
      app.shutdown();
      joinLoader();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(err, "will not be kept"), c.toldAtStart) << err;
    EXPECT_EQ(occurrences(err, "settings and replays"), c.toldAtStart) << err;
    EXPECT_EQ(occurrences(err, "config.dat could not be saved"), c.toldBySaves) << err;
    handBack();
  }
}

}  // namespace
