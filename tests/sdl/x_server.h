// An X server of the test's own (Xvfb), on a display number the server picks
// itself among the free ones, so that tests side by side never meet; and
// xdotool, to act on its windows as another program would.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace sdl_test {

class XServer {
 public:
  // Waits until the server takes connections; at most limitMs, which only
  // ends a hang.
  explicit XServer(int limitMs) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only calls that are safe between fork and exec; dup2 leaves 3 open across it.
      const int null = ::open("/dev/null", O_WRONLY);
      if (null < 0 || ::dup2(null, 1) != 1 || ::dup2(null, 2) != 2 || ::dup2(ready[1], 3) != 3) ::_exit(127);
      ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "800x600x24", nullptr);
      ::_exit(127);
    }
    ::close(ready[1]);
    // The server writes its number and a newline once it listens.
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char c;
    while (pid_ > 0 && ::poll(&p, 1, limitMs) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
      name_ = ":";  // two steps: GCC 12 warns of ":" + number (-Wrestrict, a false alarm)
      name_ += number;
    }
  }
  ~XServer() { stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& name() const { return name_; }

  // Ends the server, as a crash or a logout ends it for its clients.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // What xdotool prints, run against this server; its status in *status.
  std::string xdotool(const std::string& arguments, int* status = nullptr) const {
    std::string out;
    FILE* f = ::popen(("DISPLAY=" + name_ + " xdotool " + arguments + " 2>/dev/null").c_str(), "r");
    if (!f) return out;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
    const int s = ::pclose(f);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
  }

  // The first mapped window of the class, or "" while there is none.
  std::string visibleWindow(const std::string& windowClass) const {
    const std::string out = xdotool("search --onlyvisible --class " + windowClass);
    return out.substr(0, out.find('\n'));
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace sdl_test
