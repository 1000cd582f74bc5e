// Preloaded into the game by a test, as a file system without locks would be:
// flock on any file under the folder SKYLANCE_TEST_NO_FLOCK names fails with
// ENOLCK; everywhere else it is the C library's own.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int flock(int fd, int operation) {
  const char* under = std::getenv("SKYLANCE_TEST_NO_FLOCK");
  if (under && *under) {
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    const std::size_t length = std::strlen(under);
    if (n > 0) {
      path[n] = '\0';
      if (std::strncmp(path, under, length) == 0 && (path[length] == '/' || path[length] == '\0')) {
        errno = ENOLCK;
        return -1;
      }
    }
  }
  using Flock = int (*)(int, int);
  static const Flock real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd, operation);
}
