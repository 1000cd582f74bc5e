// Runs the built game as a player would start it, in an environment of the
// test's making, and reports how it ended.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

// Starts the game in `folder` (a working folder of its own), lets it run until
// `until` says what it waits for has happened (never, when unset) or for at
// most `stopAfterMs`, then asks it to end as a desktop does (SIGTERM) and waits.
inline GameRun runGame(const Environment& env, const std::filesystem::path& folder, int stopAfterMs,
                       const Progress& until = {}) {
  GameRun run;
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
  std::string binary = SKYLANCE_GAME_BINARY;
  char* argv[] = {binary.data(), nullptr};

  const std::filesystem::path output = std::filesystem::temp_directory_path() /
                                       ("skylance-run-" + std::to_string(getpid()) + ".txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  run.started = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!run.started) return run;

  auto elapsed = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  auto written = [&] {
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  int wstatus = 0;
  bool ended = false;
  while (!ended && elapsed() < stopAfterMs) {
    ended = waitpid(pid, &wstatus, WNOHANG) == pid;
    if (!ended && until && until(written())) break;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.endedByItself = ended;
  if (!ended) {
    kill(pid, SIGTERM);
    // The limit only ends a hang: asked in its loading, on a busy machine, the
    // game may take long to get to its end.
    const long long asked = elapsed();
    while (!ended && elapsed() < asked + endLimitMs) {
      ended = waitpid(pid, &wstatus, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
    }
  }
  run.milliseconds = elapsed();
  run.exited = WIFEXITED(wstatus);
  run.status = run.exited ? WEXITSTATUS(wstatus) : -1;
  run.err = written();
  std::error_code ec;
  std::filesystem::remove(output, ec);
  return run;
}

// Whether a whole line of the text starts so.
inline bool hasLine(const std::string& text, const std::string& start) {
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    if (text.compare(at, start.size(), start) == 0 && end - at >= start.size()) return true;
  return false;
}

// The lines of a text, without their ends.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace sdl_test
