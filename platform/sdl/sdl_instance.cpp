// One copy of the game per data folder: a lock file, and beside it a named pipe
// on which a second copy asks the first to bring its window to the front.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// Opened without blocking, so that reading never waits for a writer.
void listen(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISFIFO(st.st_mode)) ::unlink(path.c_str());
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
    if (errno != ENXIO && errno != ENOENT) return false;
    ::usleep(50 * 1000);
  }
  return false;
}

}  // namespace

bool acquireInstance(std::string_view name) {
  if (lockFd >= 0) return true;  // this process holds it from an earlier start-up
  const std::string stem = (dataDirectory() / ("instance-" + std::string(name))).string();
  const int fd = ::open((stem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return true;  // no lock possible: better to run than to refuse
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    ::close(fd);
    if (!taken) return true;  // a folder that cannot lock: run as above
    if (askForTheWindow(stem + ".pipe"))
      std::fprintf(stderr, "skylance: Skylance is already running; its window is brought to the front\n");
    else
      std::fprintf(stderr, "skylance: Skylance is already running (it did not answer a request to show its window)\n");
    return false;
  }
  lockFd = fd;
  listen(stem + ".pipe");
  return true;
}

namespace sdl {

bool windowRequested() {
  if (requestFd < 0) return false;
  bool asked = false;
  char buffer[64];
  while (::read(requestFd, buffer, sizeof buffer) > 0) asked = true;
  return asked;
}

}  // namespace sdl
}  // namespace platform
