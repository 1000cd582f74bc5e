// Runs the built game as a player would start it, in an environment of the
// test's making, and reports how it ended.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace sdl_test {

struct GameRun {
  bool started = false;
  bool endedByItself = false;  // before the test asked it to stop
  bool exited = false;         // through exit, not a signal
  int status = -1;             // its exit status
  long long milliseconds = 0;  // from start to end
  std::string err;             // what it wrote on stderr and stdout
};

// Variables to set, or to unset (nullopt); the rest of the test's environment
// is kept (SDL's dummy drivers among it).
using Environment = std::map<std::string, std::optional<std::string>>;

// What the game has written on stderr and stdout so far.
using Progress = std::function<bool(const std::string& output)>;

// Long enough only to end a hang, however busy the machine.
constexpr int endLimitMs = 120000;

// Whom the game runs as, when not as the test itself (a test run by root
// plays a player, whom file modes hold).
struct User {
  uid_t uid;
  gid_t gid;
};

// The game as another user runs it: a copy in a folder anyone can enter, since
// the build folder may sit where only its owner can (a checkout in root's
// private home). Made once a process, and gone at its end.
inline std::string gameAnyoneCanRun() {
  static const struct Copy {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("skylance-game-" + std::to_string(::getpid()));
    std::filesystem::path file = folder / "skylance";
    Copy() {
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      std::filesystem::permissions(folder, std::filesystem::perms(0755), ec);
      std::filesystem::copy_file(SKYLANCE_GAME_BINARY, file, std::filesystem::copy_options::overwrite_existing, ec);
      std::filesystem::permissions(file, std::filesystem::perms(0755), ec);
    }
    ~Copy() {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
  } copy;
  return copy.file.string();
}

// The game started in `folder` (a working folder of its own), running while
// the test does something else; it is asked to end at the latest when this
// goes.
class Game {
 public:
  Game(const Environment& env, const std::filesystem::path& folder, std::optional<User> as = std::nullopt)
      : output_(std::filesystem::temp_directory_path() /
                ("skylance-run-" + std::to_string(getpid()) + "-" + std::to_string(runs()++) + ".txt")) {
    std::vector<std::string> vars;
    Environment all = env;
    // The game leaves what it loaded for the process's end to take, as designed:
    // under the leak checker that would read as leaks at every exit.
    if (!all.count("ASAN_OPTIONS")) {
      const char* asan = std::getenv("ASAN_OPTIONS");
      all["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
    }
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      if (!all.count(var.substr(0, var.find('=')))) vars.push_back(var);
    }
    for (const auto& [name, value] : all)
      if (value) vars.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string binary = as ? gameAnyoneCanRun() : std::string(SKYLANCE_GAME_BINARY);
    char* argv[] = {binary.data(), nullptr};
    // The child says on this pipe why it could not start the game; at the exec
    // it closes unwritten.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return;
    start_ = std::chrono::steady_clock::now();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only calls that are safe between fork and exec.
      const int out = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      bool ready = out >= 0 && ::dup2(out, 1) == 1 && ::dup2(out, 2) == 2 && ::chdir(folder.c_str()) == 0;
      if (ready && as) ready = ::setgroups(0, nullptr) == 0 && ::setgid(as->gid) == 0 && ::setuid(as->uid) == 0;
      if (ready) ::execve(binary.c_str(), argv, envp.data());
      const int error = errno;
      [[maybe_unused]] const ssize_t said = ::write(report[1], &error, sizeof error);
      ::_exit(127);
    }
    ::close(report[1]);
    int error = 0;
    started_ = pid_ > 0 && ::read(report[0], &error, sizeof error) == 0;
    ::close(report[0]);
    if (pid_ > 0 && !started_) {
      ::waitpid(pid_, &wstatus_, 0);
      ended_ = true;
    }
  }
  ~Game() {
    if (started_ && !stopped_) stop();
    std::error_code ec;
    std::filesystem::remove(output_, ec);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool started() const { return started_; }

  // What the game has written on stderr and stdout so far.
  std::string output() const {
    std::ifstream in(output_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Until `until` says what it waits for has happened (never, when unset) or
  // the game ends, at most `limitMs` from its start. True when it has ended.
  bool waitFor(const Progress& until, long long limitMs) {
    while (!ended_ && elapsed() < limitMs) {
      ended_ = ::waitpid(pid_, &wstatus_, WNOHANG) == pid_;
      if (!ended_ && until && until(output())) break;
      if (!ended_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ended_;
  }

  // Asks the game to end as a desktop does (SIGTERM), unless it has, and waits.
  GameRun stop() {
    GameRun run;
    run.started = started_;
    if (!started_ || stopped_) return run;
    stopped_ = true;
    // A desktop's SIGTERM reaches a game that handles it: one sent before its
    // start-up puts the handler in place would end it where it stands.
    const long long asking = elapsed();
    while (!ended_ && elapsed() < asking + endLimitMs) {
      ended_ = ::waitpid(pid_, &wstatus_, WNOHANG) == pid_;
      if (!ended_ && catchesTerm()) break;
      if (!ended_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.endedByItself = ended_;
    if (!ended_) {
      ::kill(pid_, SIGTERM);
      // The limit only ends a hang: asked in its loading, on a busy machine, the
      // game may take long to get to its end.
      const long long asked = elapsed();
      while (!ended_ && elapsed() < asked + endLimitMs) {
        ended_ = ::waitpid(pid_, &wstatus_, WNOHANG) == pid_;
        if (!ended_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &wstatus_, 0);
      }
    }
    run.milliseconds = elapsed();
    run.exited = WIFEXITED(wstatus_);
    run.status = run.exited ? WEXITSTATUS(wstatus_) : -1;
    run.err = output();
    return run;
  }

 private:
  static int& runs() {
    static int n = 0;
    return n;
  }
  // Whether the game has a handler of its own for SIGTERM.
  bool catchesTerm() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
  }
  long long elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  }

  std::filesystem::path output_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  pid_t pid_ = -1;
  bool started_ = false;
  bool stopped_ = false;
  bool ended_ = false;
  int wstatus_ = 0;
};

// Starts the game in `folder` (a working folder of its own), lets it run until
// `until` says what it waits for has happened (never, when unset) or for at
// most `stopAfterMs`, then asks it to end as a desktop does (SIGTERM) and waits.
inline GameRun runGame(const Environment& env, const std::filesystem::path& folder, int stopAfterMs,
                       const Progress& until = {}, std::optional<User> as = std::nullopt) {
  Game game(env, folder, as);
  game.waitFor(until, stopAfterMs);
  return game.stop();
}

// Whether a whole line of the text starts so.
inline bool hasLine(const std::string& text, const std::string& start) {
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    if (text.compare(at, start.size(), start) == 0 && end - at >= start.size()) return true;
  return false;
}

// A display number no X server answers on.
inline std::string deadDisplay() {
  int n = 97;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
  return ":" + std::to_string(n);
}

// The lines of a text, without their ends.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace sdl_test
