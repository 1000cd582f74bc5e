// The display going away under the running game, on an X server of the
// test's own: the window destroyed by another program, or the server gone.
// The game ends as a close ends it: its settings saved, one line on stderr, a
// status that says it did not end well, and no signal (no abort, no core).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/sdl/run_game.h"
#include "tests/sdl/x_server.h"

namespace {

namespace fs = std::filesystem;

// Only a hang meets it, on any machine.
constexpr int hangLimitMs = 120000;

fs::path freshFolder(const std::string& name) {
  const fs::path p = fs::temp_directory_path() / ("skylance-display-" + std::to_string(getpid())) / name;
  std::error_code ec;
  fs::remove_all(p, ec);
  fs::create_directories(p);
  return p;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

ino_t inodeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A settings file of the player's with nothing at its default: buttons A-D,
// music and effects volume, difficulty, vibration, six reserved bytes, the
// ship type, then the three TOP-10 tables (empty).
std::string playersSettings() {
  std::string b = {'\x5A', '\x0D', '\xC1', '\xC4', 2, 6, 2, 0, 0, 0, 0, 0, 0, 0, 2};
  b.resize(15 + 3 * 10 * 22, '\0');
  return b;
}

class SdlDisplay : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("skylance-display-" + std::to_string(getpid())), ec);
  }
};

TEST_F(SdlDisplay, GoingAwayEndsTheGameAsACloseDoesWithOneLine) {
  enum class Act { destroyWindow, destroyUnmappedWindow, endServer };
  struct Case {
    const char* what;
    Act act;
    const char* said;  // the line, with %s for the display's name
  } cases[] = {
      // Requests the game makes then name a window that is gone.
      {"the window destroyed while it plays", Act::destroyWindow,
       "skylance: the game's window on display %s was destroyed by another program; the game ends as on a close"},
      // Out of sight the game runs no frames and draws nothing: only the
      // server's word that the window is gone tells it.
      {"the window unmapped, then destroyed", Act::destroyUnmappedWindow,
       "skylance: the game's window on display %s was destroyed by another program; the game ends as on a close"},
      {"the X server gone", Act::endServer,
       "skylance: the connection to display %s was lost; the game ends as on a close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sdl_test::XServer x(hangLimitMs);
    ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
    const fs::path home = freshFolder("home");
    const fs::path config = home / "config.dat";
    std::ofstream(config, std::ios::binary) << playersSettings();
    const ino_t before = inodeOf(config);
    sdl_test::Game game({{"SDL_VIDEODRIVER", "x11"},
                         {"SDL_AUDIODRIVER", "dummy"},
                         {"DISPLAY", x.name()},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"SKYLANCE_HOME", home.string()}},
                        home);
    ASSERT_TRUE(game.started());
    // Past its start-up (replay/ is made after the window) and shown.
    std::string window;
    game.waitFor(
        [&](const std::string&) {
          if (!fs::is_directory(home / "replay")) return false;
          window = x.visibleWindow("skylance");
          return !window.empty();
        },
        hangLimitMs);
    ASSERT_FALSE(window.empty()) << game.output();

    int status = -1;
    switch (c.act) {
      case Act::destroyWindow:
        x.xdotool("windowclose " + window, &status);
        EXPECT_EQ(status, 0);
        break;
      case Act::destroyUnmappedWindow:
        x.xdotool("windowunmap --sync " + window, &status);
        EXPECT_EQ(status, 0);
        x.xdotool("windowclose " + window, &status);
        EXPECT_EQ(status, 0);
        break;
      case Act::endServer:
        x.stop();
        break;
    }
    game.waitFor({}, hangLimitMs);
    const sdl_test::GameRun run = game.stop();
    EXPECT_TRUE(run.endedByItself) << run.err;
    EXPECT_TRUE(run.exited) << "ended by a signal";
    EXPECT_EQ(run.status, 1) << run.err;
    char said[200];
    std::snprintf(said, sizeof said, c.said, x.name().c_str());
    EXPECT_EQ(sdl_test::lines(run.err), std::vector<std::string>{said});
    // Saved at the end, as at a close: a new file with the run's settings.
    EXPECT_EQ(readAll(config), playersSettings());
    EXPECT_NE(inodeOf(config), before) << "config.dat was not written";
    for (const auto& e : fs::directory_iterator(home))
      EXPECT_NE(e.path().filename().string().rfind("core", 0), 0u) << e.path();
  }
}

}  // namespace
