// The game as a desktop starts it, where something is missing: no display, no
// sound device, no folder to keep its files in. It says so in one line, and
// ends at once or runs on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/data_folder.h"
#include "tests/sdl/run_game.h"

namespace {

namespace fs = std::filesystem;

// A fresh empty folder of this process's own.
fs::path freshFolder(const std::string& name) {
  const fs::path p = fs::temp_directory_path() / ("skylance-shell-" + std::to_string(getpid())) / name;
  std::error_code ec;
  fs::remove_all(p, ec);
  fs::create_directories(p);
  return p;
}

using sdl_test::hasLine;

// Long enough for any machine to start the game; only a game that hangs meets it.
constexpr int hangLimitMs = 120000;

using sdl_test::deadDisplay;

class SdlShell : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("skylance-shell-" + std::to_string(getpid())), ec);
  }
};

// Where no display answers, SDL left to itself falls back on a driver that
// shows nothing (with Mesa's EGL installed, its offscreen one): the game must
// not run unseen, holding the lock against the copy the player starts next.
// The line names the display that was tried, or says none was set.
TEST_F(SdlShell, WithNoDisplayTheGameSaysSoAndEndsAtOnceHoldingNoLock) {
  const fs::path run = freshFolder("no-display-run");
  const sdl_test::Environment::value_type unset[] = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
  const std::string dead = deadDisplay();
  const std::string deadWayland = "wayland-" + dead.substr(1);
  const std::string noneSet = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set) (";
  struct Case {
    const char* what;
    sdl_test::Environment env;
    std::string said;          // what the line says after "cannot open the game's window: "
    bool earlierLock = false;  // the lock file of a game that has ended is there
  } cases[] = {
      // The video systems a desktop has, each asked for, with nothing to talk to.
      {"x11 asked for", {{"SDL_VIDEODRIVER", "x11"}}, noneSet},
      {"wayland asked for", {{"SDL_VIDEODRIVER", "wayland"}}, noneSet},
      // SDL's own choice: a console, or an ssh session without forwarding.
      {"nothing set", {{"SDL_VIDEODRIVER", std::nullopt}}, noneSet},
      // A stale DISPLAY, as left by an ssh session that has ended.
      {"a display nobody answers on", {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", dead}},
       "no display found at DISPLAY=" + dead + " ("},
      {"two displays nobody answers on",
       {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", dead}, {"WAYLAND_DISPLAY", deadWayland}},
       "no display found at DISPLAY=" + dead + " or WAYLAND_DISPLAY=" + deadWayland + " ("},
      // As under su or cron: Wayland's client library complains of it itself.
      {"no runtime folder either", {{"SDL_VIDEODRIVER", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt}}, noneSet},
      // A lock that no running copy holds is no running copy.
      {"the lock of a game that has ended", {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", dead}},
       "no display found at DISPLAY=" + dead + " (", true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path home = freshFolder("no-display");
    const fs::path lock = home / "instance-7133.lock";
    if (c.earlierLock) std::ofstream(lock).flush();
    for (const auto& [name, value] : unset) c.env.emplace(name, value);
    c.env.emplace("XDG_RUNTIME_DIR", run.string());
    // Run from inside a desktop, the console's screen belongs to the desktop:
    // SDL may take it only as its master, as on a bare console.
    c.env["SDL_KMSDRM_REQUIRE_DRM_MASTER"] = "1";
    c.env["SKYLANCE_HOME"] = home.string();
    const sdl_test::GameRun game = sdl_test::runGame(c.env, home, hangLimitMs);
    ASSERT_TRUE(game.started);
    EXPECT_TRUE(game.endedByItself) << game.err;
    EXPECT_TRUE(game.exited);
    EXPECT_EQ(game.status, 1) << game.err;
    const std::vector<std::string> said = sdl_test::lines(game.err);
    EXPECT_EQ(said.size(), 1u) << game.err;
    EXPECT_TRUE(hasLine(game.err, "skylance: cannot open the game's window: " + c.said)) << game.err;
    EXPECT_EQ(fs::exists(lock), c.earlierLock) << "it ended before making the lock";
    EXPECT_FALSE(fs::exists(home / "instance-7133.pipe"));
  }
}

// Where the data folder is not there yet, no copy runs on it: a game with no
// display looks no further, and ends before it makes anything (not the
// folder, none of its parents, not even a missing HOME).
TEST_F(SdlShell, WithNoDisplayTheGameMakesNoFolder) {
  const fs::path root = freshFolder("no-display-folders");
  const fs::path run = freshFolder("no-display-folders-run");
  fs::create_directory(root / "a-home");
  using Var = std::optional<std::string>;
  const Var unset;
  struct Case {
    const char* what;
    Var skylanceHome, xdgDataHome, homeVar;
  } cases[] = {
      {"SKYLANCE_HOME", (root / "own").string(), unset, (root / "a-home").string()},
      {"XDG_DATA_HOME", unset, (root / "data").string(), (root / "a-home").string()},
      {"HOME itself missing", unset, unset, (root / "home").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const sdl_test::GameRun game = sdl_test::runGame({{"SDL_VIDEODRIVER", std::nullopt},
                                                      {"DISPLAY", deadDisplay()},
                                                      {"WAYLAND_DISPLAY", std::nullopt},
                                                      {"SDL_KMSDRM_REQUIRE_DRM_MASTER", "1"},
                                                      {"XDG_RUNTIME_DIR", run.string()},
                                                      {"SKYLANCE_HOME", c.skylanceHome},
                                                      {"XDG_DATA_HOME", c.xdgDataHome},
                                                      {"HOME", c.homeVar}},
                                                     run, hangLimitMs);
    ASSERT_TRUE(game.started);
    EXPECT_TRUE(game.endedByItself) << game.err;
    EXPECT_EQ(game.status, 1) << game.err;
    const std::vector<std::string> said = sdl_test::lines(game.err);
    ASSERT_EQ(said.size(), 1u) << game.err;
    EXPECT_EQ(said[0].rfind("skylance: cannot open the game's window: no display found at DISPLAY=", 0), 0u) << said[0];
    std::vector<std::string> there;
    for (const auto& e : fs::recursive_directory_iterator(root)) there.push_back(e.path().lexically_relative(root));
    EXPECT_EQ(there, std::vector<std::string>{"a-home"});
    EXPECT_TRUE(fs::is_empty(run));
  }
}

// A lock the game did not make: followed, a link would make a file wherever it
// points; a folder or a pipe cannot be locked, and two copies would run side
// by side. None runs, and the player is told what is in the way.
TEST_F(SdlShell, ALockThatIsNoPlainFileIsLeftAloneAndNoCopyRuns) {
  const char* const kinds[] = {"dangling link", "link", "folder", "pipe"};
  for (const std::string kind : kinds) {
    SCOPED_TRACE(kind);
    const fs::path home = freshFolder("lock");
    const fs::path outside = freshFolder("lock-outside");
    const fs::path lock = home / "instance-7133.lock";
    std::string said = "a link";
    if (kind == "dangling link") {
      fs::create_symlink(outside / "made-by-the-game", lock);
    } else if (kind == "link") {
      std::ofstream(outside / "a-file") << "x";
      fs::create_symlink(outside / "a-file", lock);
    } else if (kind == "folder") {
      fs::create_directory(lock);
      said = "a folder";
    } else {
      ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
      said = "a pipe";
    }
    const auto before = fs::symlink_status(lock).type();
    const sdl_test::GameRun game = sdl_test::runGame(
        {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"SKYLANCE_HOME", home.string()}}, home,
        hangLimitMs);
    ASSERT_TRUE(game.started);
    EXPECT_TRUE(game.endedByItself) << game.err;
    EXPECT_TRUE(game.exited);
    EXPECT_EQ(game.status, 1) << game.err;
    EXPECT_EQ(sdl_test::lines(game.err), std::vector<std::string>{"skylance: " + lock.string() + " is " + said +
                                                                   ", not the game's lock file: remove it to "
                                                                   "start the game"});
    EXPECT_EQ(fs::symlink_status(lock).type(), before) << "left as it was";
    EXPECT_FALSE(fs::exists(outside / "made-by-the-game")) << "nothing made outside the data folder";
    if (kind == "link") {
      EXPECT_EQ(fs::file_size(outside / "a-file"), 1u);
    }
    EXPECT_FALSE(fs::exists(home / "config.dat")) << "the game never ran";
  }
}

// The player the game runs as. Root passes every file mode: a test run by root
// plays one (nobody); any other user is a player already.
std::optional<sdl_test::User> player() {
  if (::geteuid() != 0) return std::nullopt;
  const passwd* pw = ::getpwnam("nobody");
  if (!pw) return std::nullopt;
  return sdl_test::User{pw->pw_uid, pw->pw_gid};
}

// A fresh data folder of the player's, private as the game makes it.
fs::path playersFolder(const std::string& name) {
  const fs::path p = freshFolder(name);
  fs::permissions(p.parent_path(), fs::perms(0755));
  if (const auto as = player()) {
    EXPECT_EQ(::chown(p.c_str(), as->uid, as->gid), 0);
  }
  fs::permissions(p, fs::perms(0700));
  return p;
}

struct FileState {
  unsigned mode = 0;
  uid_t owner = 0;
  bool operator==(const FileState&) const = default;
};

FileState stateOf(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return {};
  return {static_cast<unsigned>(st.st_mode), st.st_uid};
}

std::string hex(unsigned long long n) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", n);
  return text;
}

// A lock file as it may be found: root's when the game once ran under sudo.
struct FoundLock {
  const char* what;
  bool roots;  // else the player's
  unsigned mode;
};

// Makes the lock; false when this test's user cannot make it so.
bool makeLock(const fs::path& home, const FoundLock& c) {
  const auto as = player();
  if (c.roots && !as) return false;
  const fs::path lock = home / "instance-7133.lock";
  std::ofstream(lock).flush();
  if (c.roots) {
    // Its pipe too, which only root may read.
    EXPECT_EQ(::mkfifo((home / "instance-7133.pipe").c_str(), 0600), 0);
  } else if (as) {
    EXPECT_EQ(::chown(lock.c_str(), as->uid, as->gid), 0);
  }
  fs::permissions(lock, fs::perms(c.mode));
  return true;
}

const sdl_test::Environment onTheDesktop(const fs::path& home) {
  return {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"SKYLANCE_HOME", home.string()}};
}

// flock needs only a descriptor to read through: a lock file the player cannot
// write locks all the same, and a second copy finds the first and calls it.
TEST_F(SdlShell, ALockFileThePlayerCanOnlyReadStillKeepsASecondCopyFromStarting) {
  const FoundLock cases[] = {
      {"root's, left by a run under sudo", true, 0644},
      {"the player's, read-only", false, 0444},
  };
  for (const FoundLock& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path home = playersFolder("lock-read-only");
    if (!makeLock(home, c)) {
      std::cout << "[ SKIPPED  ] " << c.what << ": only root can make it\n";
      continue;
    }
    const fs::path lock = home / "instance-7133.lock";
    const FileState before = stateOf(lock);
    const sdl_test::Environment env = onTheDesktop(home);
    sdl_test::Game first(env, home, player());
    ASSERT_TRUE(first.started());
    // Past its lock and its pipe: it makes replay/ after them.
    first.waitFor([&](const std::string&) { return fs::is_directory(home / "replay"); }, hangLimitMs);
    ASSERT_TRUE(fs::is_directory(home / "replay")) << first.output();

    const sdl_test::GameRun second = sdl_test::runGame(env, home, hangLimitMs, {}, player());
    ASSERT_TRUE(second.started);
    EXPECT_TRUE(second.endedByItself) << second.err;
    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(sdl_test::lines(second.err),
              std::vector<std::string>{"skylance: Skylance is already running; its window is brought to the front"});

    // The request went into the first copy's pipe, and the first copy took it
    // out: the test only looks.
    const int pipe = ::open((home / "instance-7133.pipe").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(pipe, 0) << "the first copy listens";
    if (pipe >= 0) {
      int queued = -1;
      first.waitFor([&](const std::string&) { return ::ioctl(pipe, FIONREAD, &queued) == 0 && queued == 0; },
                    hangLimitMs);
      EXPECT_EQ(queued, 0) << "the first copy read the request";
      ::close(pipe);
    }

    const sdl_test::GameRun firstRun = first.stop();
    EXPECT_FALSE(firstRun.endedByItself) << firstRun.err;
    EXPECT_EQ(firstRun.status, 0) << firstRun.err;
    EXPECT_EQ(firstRun.err, "") << "the first copy ran without a word";
    EXPECT_EQ(stateOf(lock), before) << "the lock is left as it was";
  }
}

// No copy can tell whether another holds a lock it cannot open: none starts,
// rather than two on one config.dat, and the player is told what is in the way.
TEST_F(SdlShell, ALockFileThePlayerCannotOpenKeepsTheGameFromStartingWithOneLine) {
  const FoundLock cases[] = {
      {"the player's, mode 000", false, 0000},
      {"root's, left by a run under sudo with umask 077", true, 0600},
  };
  for (const FoundLock& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path home = playersFolder("lock-unreadable");
    if (!makeLock(home, c)) {
      std::cout << "[ SKIPPED  ] " << c.what << ": only root can make it\n";
      continue;
    }
    const fs::path lock = home / "instance-7133.lock";
    const FileState before = stateOf(lock);
    const sdl_test::GameRun game = sdl_test::runGame(onTheDesktop(home), home, hangLimitMs, {}, player());
    ASSERT_TRUE(game.started);
    EXPECT_TRUE(game.endedByItself) << game.err;
    EXPECT_TRUE(game.exited);
    EXPECT_EQ(game.status, 1) << game.err;
    EXPECT_EQ(sdl_test::lines(game.err),
              std::vector<std::string>{"skylance: cannot open " + lock.string() +
                                       " (Permission denied), so cannot tell whether the game is already running: "
                                       "remove it to start the game"});
    EXPECT_EQ(stateOf(lock), before) << "left as it was";
    EXPECT_FALSE(fs::exists(home / "config.dat")) << "the game never ran";
  }
}

// A data folder that cannot hold a lock: read-only with no lock file yet, or
// on a file system that refuses flock. The lock is taken in the runtime
// folder instead, named after the data folder's device and inode, and a
// second copy, display or none, finds the first there; with no runtime folder the game says in
// one line, naming the data folder, that no lock can be had, and runs.
TEST_F(SdlShell, ADataFolderThatCannotHoldALockLocksInTheRuntimeFolderOrSaysSo) {
  struct Case {
    const char* what;
    bool readOnly;       // else flock is refused in it
    bool runtimeFolder;  // XDG_RUNTIME_DIR names one
  } cases[] = {
      {"read-only, a runtime folder", true, true},
      {"read-only, no runtime folder", true, false},
      {"refusing flock, a runtime folder", false, true},
      {"refusing flock, no runtime folder", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Permission bits do not hold root: a read-only folder is the player's.
    const std::optional<sdl_test::User> as = c.readOnly ? player() : std::nullopt;
    const fs::path home = c.readOnly ? playersFolder("no-lock") : freshFolder("no-lock");
    const fs::path runtime = c.readOnly ? playersFolder("no-lock-runtime") : freshFolder("no-lock-runtime");
    fs::permissions(runtime, fs::perms(0700));
    sdl_test::Environment env = onTheDesktop(home);
    if (c.runtimeFolder)
      env["XDG_RUNTIME_DIR"] = runtime.string();
    else
      env["XDG_RUNTIME_DIR"] = std::nullopt;
    if (c.readOnly) {
      fs::permissions(home, fs::perms(0555));
    } else {
      env["LD_PRELOAD"] = SKYLANCE_NO_FLOCK_LIBRARY;
      env["SKYLANCE_TEST_NO_FLOCK"] = home.string();
      // The sanitizers' runtime would rather come first; the game's leaks at exit are by design.
      const char* asan = std::getenv("ASAN_OPTIONS");
      env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0:detect_leaks=0";
    }
    const std::string unwritable = "skylance: " + home.string() + " cannot be written to: settings and replays will "
                                   "not be kept";
    std::vector<std::string> said;
    if (!c.runtimeFolder)
      said.push_back("skylance: no lock can be taken in " + home.string() + " (" +
                     (c.readOnly ? "Permission denied" : "No locks available") +
                     ") nor in the runtime folder (XDG_RUNTIME_DIR is not set): the game runs without one, and a "
                     "second copy would not be stopped");
    if (c.readOnly) said.push_back(unwritable);

    sdl_test::Game first(env, home, as);
    ASSERT_TRUE(first.started());
    // Past its lock: the game's start makes replay/, or says it cannot.
    first.waitFor([&](const std::string& out) { return fs::is_directory(home / "replay") || hasLine(out, unwritable); },
                  hangLimitMs);
    if (c.runtimeFolder) {
      struct stat st {};
      ASSERT_EQ(::stat(home.c_str(), &st), 0);
      const std::string stem = "skylance-instance-7133-" + hex(st.st_dev) + "-" + hex(st.st_ino);
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(runtime)) names.push_back(e.path().filename().string());
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::string>{stem + ".lock", stem + ".pipe"}));
      // Found before the second looks for a display, so it needs none.
      sdl_test::Environment noDisplay = env;
      noDisplay["SDL_VIDEODRIVER"] = std::nullopt;
      noDisplay["DISPLAY"] = std::nullopt;
      noDisplay["WAYLAND_DISPLAY"] = std::nullopt;
      noDisplay["SDL_KMSDRM_REQUIRE_DRM_MASTER"] = "1";
      const sdl_test::GameRun second = sdl_test::runGame(noDisplay, home, hangLimitMs, {}, as);
      ASSERT_TRUE(second.started);
      EXPECT_TRUE(second.endedByItself) << second.err;
      EXPECT_EQ(second.status, 0) << second.err;
      EXPECT_EQ(sdl_test::lines(second.err),
                std::vector<std::string>{"skylance: Skylance is already running; its window is brought to the front"});
    }
    const sdl_test::GameRun firstRun = first.stop();
    EXPECT_FALSE(firstRun.endedByItself) << firstRun.err;
    EXPECT_EQ(firstRun.status, 0) << firstRun.err;
    EXPECT_EQ(sdl_test::lines(firstRun.err), said);
    fs::permissions(home, fs::perms(0700));
  }
}

TEST_F(SdlShell, WithNoSoundDeviceTheGameSaysItInOneLineAndRunsSilent) {
  const fs::path home = freshFolder("no-sound");
  struct Case {
    const char* why;
    sdl_test::Environment env;
  } cases[] = {
      // The sound library itself, with no configuration to find a card in: it
      // complains on stderr at length when left to.
      {"alsa without a card", {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", (home / "none.conf").string()}}},
      {"no sound system at all", {{"SDL_AUDIODRIVER", "none-such"}}},
  };
  for (Case& c : cases) {
    c.env["SKYLANCE_HOME"] = home.string();
    std::error_code ec;
    fs::remove_all(home / "replay", ec);
    // The line, and the game's own start past the sound: it makes replay/.
    const sdl_test::GameRun run = sdl_test::runGame(c.env, home, hangLimitMs, [&](const std::string& out) {
      return hasLine(out, "skylance: no sound device (") && fs::is_directory(home / "replay");
    });
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.endedByItself) << c.why << ": it runs on\n" << run.err;
    EXPECT_TRUE(run.exited) << c.why;
    EXPECT_EQ(run.status, 0) << c.why << ": " << run.err;
    const std::vector<std::string> said = sdl_test::lines(run.err);
    ASSERT_EQ(said.size(), 1u) << c.why << ": " << run.err;
    EXPECT_EQ(said[0].rfind("skylance: no sound device (", 0), 0u) << said[0];
    EXPECT_NE(said[0].find("): playing without sound"), std::string::npos) << said[0];
  }
}

TEST_F(SdlShell, WithNoFolderForItsFilesTheGameSaysSoRunsAndWritesNothing) {
  const fs::path work = freshFolder("no-folder-work");
  const fs::path file = freshFolder("no-folder") / "a-file";
  std::ofstream(file) << "x";
  struct Case {
    sdl_test::Environment env;
  } cases[] = {
      {{{"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}}},
      {{{"XDG_DATA_HOME", "relative"}, {"HOME", "also-relative"}}},
      {{{"XDG_DATA_HOME", file.string()}, {"HOME", file.string()}}},
  };
  for (Case& c : cases) {
    c.env["SKYLANCE_HOME"] = std::nullopt;
    const sdl_test::GameRun run = sdl_test::runGame(c.env, work, hangLimitMs, [](const std::string& out) {
      return hasLine(out, "skylance: no folder for settings and replays (");
    });
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.endedByItself) << run.err;
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> said = sdl_test::lines(run.err);
    ASSERT_EQ(said.size(), 1u) << run.err;
    EXPECT_EQ(said[0].rfind("skylance: no folder for settings and replays (", 0), 0u) << said[0];
    EXPECT_NE(said[0].find("): they will not be kept"), std::string::npos) << said[0];
    EXPECT_TRUE(fs::is_empty(work)) << "nothing in the working folder: " << fs::directory_iterator(work)->path();
    EXPECT_TRUE(fs::is_regular_file(file));
  }
}

// The folder each environment gives, and whether the game says a word about it.
TEST_F(SdlShell, TheDataFolderFollowsTheXdgRulesAndSkylanceHomeOverridesThem) {
  const fs::path root = freshFolder("folders");
  const fs::path file = root / "a-file";
  std::ofstream(file) << "x";
  const std::string home = (root / "home").string(), xdg = (root / "xdg").string(), f = file.string();
  const fs::path cwd = fs::current_path();
  const fs::path theirs = root / "theirs";
  fs::create_directory(theirs);
  fs::permissions(theirs, fs::perms(0755));
  using Var = std::optional<std::string>;
  const Var unset;
  struct Case {
    const char* what;
    Var skylanceHome, xdgDataHome, homeVar;
    fs::path folder;   // empty: none
    std::string note;  // the start of what stderr is told, "" for nothing
  } cases[] = {
      {"XDG_DATA_HOME", unset, xdg, home, root / "xdg/skylance", ""},
      {"XDG_DATA_HOME not made yet", unset, (root / "new/data").string(), home, root / "new/data/skylance", ""},
      {"HOME", unset, unset, home, root / "home/.local/share/skylance", ""},
      {"XDG_DATA_HOME empty", unset, "", home, root / "home/.local/share/skylance", ""},
      {"XDG_DATA_HOME relative", unset, "data", home, root / "home/.local/share/skylance",
       "XDG_DATA_HOME (data) is not an absolute path: keeping files in " + home},
      {"XDG_DATA_HOME a file", unset, f, home, root / "home/.local/share/skylance",
       f + "/skylance cannot be used: " + f + " is not a folder: keeping files in " + home},
      {"SKYLANCE_HOME", (root / "own").string(), xdg, home, root / "own", ""},
      {"SKYLANCE_HOME there already", theirs.string(), xdg, home, theirs, ""},
      {"SKYLANCE_HOME empty", "", xdg, home, root / "xdg/skylance", ""},
      {"SKYLANCE_HOME a file", f, xdg, home, {}, "SKYLANCE_HOME (" + f + ") cannot be used"},
      {"neither set", unset, unset, unset, {}, "no folder for settings and replays (HOME is not set)"},
      {"HOME empty", unset, unset, "", {}, "no folder for settings and replays (HOME is not set)"},
      {"HOME relative", unset, unset, "home", {}, "no folder for settings and replays (HOME (home) is not"},
      {"both relative", unset, "data", "home", {}, "no folder for settings and replays (XDG_DATA_HOME (data)"},
      {"HOME a file", unset, unset, f, {}, "no folder for settings and replays (" + f + "/.local/share/skylance"},
  };
  auto arg = [](const Var& v) { return v ? v->c_str() : nullptr; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::DataFolderChoice choice =
        platform::chooseDataFolder(arg(c.skylanceHome), arg(c.xdgDataHome), arg(c.homeVar));
    EXPECT_EQ(choice.folder, c.folder);
    if (!c.folder.empty()) {
      EXPECT_TRUE(fs::is_directory(c.folder)) << "made";
    }
    EXPECT_EQ(choice.note.rfind(c.note, 0), 0u) << choice.note;
    EXPECT_EQ(choice.note.empty(), c.note.empty()) << choice.note;
  }
  EXPECT_TRUE(fs::is_regular_file(file)) << "a file in the way is left alone";
  // What the game made is private, parents included, as the XDG rules ask; a
  // folder of the user's keeps its mode.
  auto mode = [](const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  for (const char* made : {"new", "new/data", "new/data/skylance", "home/.local", "home/.local/share/skylance",
                           "own", "xdg/skylance"})
    EXPECT_EQ(mode(root / made), 0700u) << made;
  EXPECT_EQ(mode(theirs), 0755u);
  for (const char* relative : {"data", "home", "data/skylance"})
    EXPECT_FALSE(fs::exists(cwd / relative)) << relative << " made in the working folder";
}

}  // namespace
