/*
 * Forks a child and keeps it in step with the test over two pipes: reported bytes go up, single
 * go-on bytes come down. Each report in the child must be matched by hear and letGoOn in the test,
 * or by kill.
 */
#include "tests/support/killed_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace testing_support {

namespace {

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool moveAll(int fd, void* data, std::size_t n, bool reading) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = reading ? ::read(fd, p, n) : ::write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

KilledChild::KilledChild(const std::function<void(KilledChild&)>& body) {
  if (::pipe(up_) != 0 || ::pipe(down_) != 0) return;
  // What the test printed must not come out twice.
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    // Each side closes the ends it does not use; otherwise a read would not see end of file when
    // the other process is gone.
    closeFd(up_[0]);
    closeFd(down_[1]);
    body(*this);
    ::_exit(99);
  }
  closeFd(up_[1]);
  closeFd(down_[0]);
}

KilledChild::~KilledChild() {
  kill();
  for (int* fd : {&up_[0], &up_[1], &down_[0], &down_[1]}) closeFd(*fd);
}

bool KilledChild::report(const void* data, std::size_t n) {
  char go = 0;
  return moveAll(up_[1], const_cast<void*>(data), n, false) && moveAll(down_[0], &go, 1, true);
}

bool KilledChild::hear(void* data, std::size_t n) { return moveAll(up_[0], data, n, true); }

bool KilledChild::letGoOn() {
  char go = 1;
  return moveAll(down_[1], &go, 1, false);
}

bool KilledChild::kill() {
  // In the child pid_ is 0, and signalling 0 would hit the whole process group. After one kill it
  // is -1, so the destructor's call does nothing.
  if (pid_ <= 0) return false;
  int status = 0;
  const bool gone = ::kill(pid_, SIGKILL) == 0 && ::waitpid(pid_, &status, 0) == pid_ && WIFSIGNALED(status) &&
                    WTERMSIG(status) == SIGKILL;
  pid_ = -1;
  return gone;
}

}  // namespace testing_support
