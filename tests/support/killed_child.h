// A copy of the test process that plays part of a game and is killed
// (SIGKILL) where the test chooses, so that what a crash or a power loss
// leaves on disk is what the test then reads. The child reports up a pipe
// and waits for the test's word to go on; the test kills it while it waits,
// or while it plays on.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace testing_support {

class KilledChild {
 public:
  // Forks and runs `body` in the child, which ends it with _exit (status 99
  // if it returns): no destructor of the test's copy runs there.
  explicit KilledChild(const std::function<void(KilledChild&)>& body);
  KilledChild(const KilledChild&) = delete;
  KilledChild& operator=(const KilledChild&) = delete;
  // Kills a child still there, so that a failed check leaves none running.
  ~KilledChild();
  bool forked() const { return pid_ > 0; }

  // The child's side: `n` bytes up to the test, then the wait for its word
  // to go on. False when the test is gone.
  bool report(const void* data, std::size_t n);
  // The test's side: the next `n` bytes the child reported (false when it
  // ended first), and the word to go on.
  bool hear(void* data, std::size_t n);
  bool letGoOn();
  // SIGKILL; true once the child is gone by it.
  bool kill();

 private:
  pid_t pid_ = -1;
  int up_[2] = {-1, -1};
  int down_[2] = {-1, -1};
};

}  // namespace testing_support
