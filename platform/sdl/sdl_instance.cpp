// One copy of the game per data folder: a lock file, and beside it a named pipe
// on which a second copy asks the first to bring its window to the front. Both
// live in the data folder, or in the runtime folder where it cannot hold a lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {

namespace {

int lockFd = -1;
int requestFd = -1;  // the pipe's read end, while this copy holds the lock

bool isPipe(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

// Made anew by the copy that holds the lock, so no other copy listens on it:
// one left by another user's run (under sudo) may not be this user's to read.
// Opened without blocking, so that reading never waits for a writer.
void listen(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) ::unlink(path.c_str());
  if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  if (!isPipe(fd)) {
    ::close(fd);
    return;
  }
  requestFd = fd;
}

// False when the running copy does not listen (yet, or at all).
bool askForTheWindow(const std::string& path) {
  // The first copy opens its pipe just after it takes the lock: a second copy
  // started at the same moment may find the lock taken and no reader yet.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
      const bool sent = isPipe(fd) && ::write(fd, "raise\n", 6) == 6;
      ::close(fd);
      return sent;
    }
    // No reader yet, no pipe yet, or still the one a run by another user left.
    if (errno != ENXIO && errno != ENOENT && errno != EACCES) return false;
    ::usleep(50 * 1000);
  }
  return false;
}

const char* kindOf(mode_t mode) {
  return S_ISLNK(mode) ? "a link" : S_ISDIR(mode) ? "a folder" : S_ISFIFO(mode) ? "a pipe" : "no plain file";
}

// Something the game did not make holds the lock's name: no copy can lock it,
// so none runs, rather than two side by side.
[[noreturn]] void foreignLock(const std::string& path, mode_t mode) {
  std::fprintf(stderr, "skylance: %s is %s, not the game's lock file: remove it to start the game\n", path.c_str(),
               kindOf(mode));
  SDL_Quit();
  std::exit(1);
}

// A lock file the game cannot open at all (another user's, mode 000): whether
// a copy holds it cannot be told, so none starts rather than two on one
// config.dat.
[[noreturn]] void unreadableLock(const std::string& path, int error) {
  std::fprintf(stderr,
               "skylance: cannot open %s (%s), so cannot tell whether the game is already running: remove it "
               "to start the game\n",
               path.c_str(), std::strerror(error));
  SDL_Quit();
  std::exit(1);
}

// Never through a link (that would make a file wherever it points), and
// never waiting on a pipe. flock needs only a descriptor to read through: a
// lock file this user cannot write (a sudo run's, or mode 0444) locks as well.
// With none there, errno says why none could be made.
int openLock(const std::string& lock, bool create) {
  constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = create ? ::open(lock.c_str(), O_RDWR | O_CREAT | flags, 0644) : -1;
  const int madeError = errno;
  if (fd < 0) fd = ::open(lock.c_str(), O_RDONLY | flags);
  if (fd < 0 && create && errno == ENOENT) errno = madeError;
  return fd;
}

bool isPlainFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The running copy's answer, whatever it is: this copy ends.
bool raiseTheRunningCopy(const std::string& stem) {
  if (askForTheWindow(stem + ".pipe"))
    std::fprintf(stderr, "skylance: Skylance is already running; its window is brought to the front\n");
  else
    std::fprintf(stderr, "skylance: Skylance is already running (it did not answer a request to show its window)\n");
  return false;
}

// Where a copy that cannot lock its data folder locks instead (a read-only
// folder with no lock file yet, a file system that refuses flock): the user's
// runtime folder, private and never on a network, under a name made of the
// data folder's device and inode, so that every path to the folder names the
// same lock. Empty, with why, when there is no such folder.
std::string runtimeStem(const std::filesystem::path& folder, std::string_view name, std::string& why) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) {
    why = "XDG_RUNTIME_DIR is not set";
    return {};
  }
  struct stat st {};
  if (runtime[0] != '/' || ::stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 022) != 0) {
    why = std::string("XDG_RUNTIME_DIR (") + runtime + ") is no private folder of this user's";
    return {};
  }
  struct stat f {};
  if (::stat(folder.c_str(), &f) != 0) {
    why = std::strerror(errno);
    return {};
  }
  char id[48];
  std::snprintf(id, sizeof id, "-%llx-%llx", static_cast<unsigned long long>(f.st_dev),
                static_cast<unsigned long long>(f.st_ino));
  return std::string(runtime) + "/skylance-instance-" + std::string(name) + id;
}

// Whether a running copy holds the lock `stem`.lock, asked without making
// anything: a copy with no display must find the running one all the same,
// and one that ends for want of a display leaves no lock behind. Asked with a
// shared lock, so that two copies asking at once do not take each other for
// the running one.
bool heldAt(const std::string& stem) {
  const int fd = openLock(stem + ".lock", false);
  if (fd < 0) return false;
  const bool held = isPlainFile(fd) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// Where the running copy of the game on this data folder holds its lock: in
// the folder, or where it locks when the folder cannot; empty when none runs.
std::string runningCopy(const std::filesystem::path& folder, std::string_view name) {
  const std::string stem = (folder / ("instance-" + std::string(name))).string();
  if (heldAt(stem)) return stem;
  std::string why;
  const std::string runtime = runtimeStem(folder, name, why);
  return !runtime.empty() && heldAt(runtime) ? runtime : std::string();
}

enum class Lock { held, takenByAnother, none };

// Takes the lock `stem`.lock, and listens beside it when it holds. Something
// other than a plain file at its name, or a lock file that cannot be opened,
// ends the program (see foreignLock, unreadableLock). none, with why, where
// no lock can be had: none can be made there, or flock is refused.
Lock takeLock(const std::string& stem, std::string& why) {
  const std::string lock = stem + ".lock";
  const int fd = openLock(lock, true);
  struct stat st {};
  if (fd < 0) {
    const int error = errno;
    if (::lstat(lock.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) foreignLock(lock, st.st_mode);
      unreadableLock(lock, error);
    }
    why = std::strerror(error);
    return Lock::none;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    foreignLock(lock, st.st_mode);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Lock::takenByAnother;  // started between the question and now
    why = std::strerror(error);
    return Lock::none;
  }
  lockFd = fd;
  listen(stem + ".pipe");
  return Lock::held;
}

}  // namespace

bool acquireInstance(std::string_view name) {
  if (lockFd >= 0) return true;  // this process holds it from an earlier start-up
  // With no data folder there yet, no copy runs on it.
  const std::filesystem::path there = sdl::existingDataDirectory();
  if (const std::string running = there.empty() ? std::string() : runningCopy(there, name); !running.empty())
    return raiseTheRunningCopy(running);
  // A game that cannot show itself ends here, before it makes the data folder
  // or makes or takes the lock, so it leaves nothing behind and never keeps
  // another copy from starting.
  sdl::openVideo();
  // No folder: nothing is kept, so nothing is at risk from another copy (and
  // the player has been told).
  if (!dataDirectoryFound()) return true;
  const std::filesystem::path folder = dataDirectory();
  const std::string stem = (folder / ("instance-" + std::string(name))).string();
  std::string folderWhy;
  Lock lock = takeLock(stem, folderWhy);
  if (lock == Lock::takenByAnother) return raiseTheRunningCopy(stem);
  if (lock == Lock::held) return true;
  std::string runtimeWhy;
  const std::string runtime = runtimeStem(folder, name, runtimeWhy);
  if (!runtime.empty()) {
    lock = takeLock(runtime, runtimeWhy);
    if (lock == Lock::takenByAnother) return raiseTheRunningCopy(runtime);
    if (lock == Lock::held) return true;
  }
  // Better to run than to refuse: saves replace config.dat whole, and replays
  // never take another's name, so two copies lose no file, only the settings
  // of the one that saves first.
  std::fprintf(stderr,
               "skylance: no lock can be taken in %s (%s) nor in the runtime folder (%s): the game runs without one, "
               "and a second copy would not be stopped\n",
               folder.c_str(), folderWhy.c_str(), runtimeWhy.c_str());
  return true;
}

namespace sdl {

// One read, whatever is left: a pipe that others keep full never holds up a
// frame, and a request is a few bytes.
bool windowRequested() {
  if (requestFd < 0) return false;
  char buffer[requestBytesPerCall];
  return ::read(requestFd, buffer, sizeof buffer) > 0;
}

}  // namespace sdl
}  // namespace platform
