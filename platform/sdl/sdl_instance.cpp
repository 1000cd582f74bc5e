// One copy of the game per data folder: a lock file, and beside it a named pipe
// on which a second copy asks the first to bring its window to the front.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
int openLock(const std::string& lock, bool create) {
  constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = create ? ::open(lock.c_str(), O_RDWR | O_CREAT | flags, 0644) : -1;
  if (fd < 0) fd = ::open(lock.c_str(), O_RDONLY | flags);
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

// Whether a running copy holds the lock, asked without making anything: a
// copy with no display must find the running one all the same, and one that
// ends for want of a display leaves no lock behind. Asked with a shared lock,
// so that two copies asking at once do not take each other for the running one.
bool anotherCopyRuns(const std::string& lock) {
  const int fd = openLock(lock, false);
  if (fd < 0) return false;
  const bool held = isPlainFile(fd) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace

bool acquireInstance(std::string_view name) {
  if (lockFd >= 0) return true;  // this process holds it from an earlier start-up
  const std::string stem = (dataDirectory() / ("instance-" + std::string(name))).string();
  const std::string lock = stem + ".lock";
  if (anotherCopyRuns(lock)) return raiseTheRunningCopy(stem);
  // A game that cannot show itself ends here, before it makes or takes the
  // lock, so it never keeps another copy from starting.
  sdl::openVideo();
  const int fd = openLock(lock, true);
  struct stat st {};
  if (fd < 0) {
    const int error = errno;
    if (::lstat(lock.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) foreignLock(lock, st.st_mode);
      unreadableLock(lock, error);
    }
    // None there, and none can be made (no folder, or one this user cannot
    // write to or enter): nothing this copy could keep in the folder is at
    // risk from another.
    return true;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    foreignLock(lock, st.st_mode);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    ::close(fd);
    if (!taken) return true;  // a folder that cannot lock: better to run than to refuse
    return raiseTheRunningCopy(stem);  // started between the question and now
  }
  lockFd = fd;
  listen(stem + ".pipe");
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
