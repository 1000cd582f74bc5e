// The golden replays from the command line: records them, or plays them back
// and compares every frame (the way the cross-CPU runs of ./check use them).
//
//   skylance_golden record [--dir=DIR] [--stages=1,3-6] [--difficulties=easy,hard|0,2] [--seed=N]
//   skylance_golden check  [--dir=DIR] [--stages=...] [--difficulties=...] [--frames=N]
//   skylance_golden track  [--dir=DIR] [--stages=...] [--difficulties=...]
//
// track plays the recorded flights back and writes their tracks again, for a
// change to what a track holds; the flights stay as they are.
// DIR defaults to the source tree's tests/fixtures/golden. --frames=N compares
// only the first N frames of each stage; --dump=N prints frame N's whole state.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/harness.h"

namespace {

// "1,3-6" -> {0, 2, 3, 4, 5}; names map to their index.
bool parseList(const char* arg, int count, const char* const* names, std::vector<int>& out) {
  out.clear();
  std::string s(arg);
  std::size_t at = 0;
  while (at <= s.size()) {
    std::size_t comma = s.find(',', at);
    std::string item = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    int lo = -1, hi = -1;
    for (int i = 0; names && i < count; ++i)
      if (item == names[i]) lo = hi = i;
    if (lo < 0) {
      char* end = nullptr;
      long a = std::strtol(item.c_str(), &end, 10), b = a;
      if (end && *end == '-') b = std::strtol(end + 1, &end, 10);
      if (!end || *end || item.empty()) return false;
      // Stages count from 1, difficulties from 0.
      const int base = names ? 0 : 1;
      lo = static_cast<int>(a) - base;
      hi = static_cast<int>(b) - base;
    }
    if (lo < 0 || hi >= count || lo > hi) return false;
    for (int i = lo; i <= hi; ++i) out.push_back(i);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
  static const char* const difficulties[] = {"easy", "normal", "hard"};
  if (argc < 2 || (std::strcmp(argv[1], "record") != 0 && std::strcmp(argv[1], "check") != 0 &&
                    std::strcmp(argv[1], "track") != 0)) {
    std::fprintf(stderr, "usage: %s record|check|track [--dir=DIR] [--stages=1-6] [--difficulties=easy,normal,hard] "
                 "[--seed=N] [--frames=N]\n", argv[0]);
    return 2;
  }
  const bool recording = std::strcmp(argv[1], "record") == 0;
  const bool tracking = std::strcmp(argv[1], "track") == 0;
  std::string dir = std::string(SKYLANCE_SOURCE_DIR) + "/tests/fixtures/golden";
  std::vector<int> stages = {0, 1, 2, 3, 4, 5}, diffs = {0, 1, 2};
  unsigned long seed = 1, frames = 0;
  for (int i = 2; i < argc; ++i) {
    const char* a = argv[i];
    bool ok = true;
    if (std::strncmp(a, "--dir=", 6) == 0)
      dir = a + 6;
    else if (std::strncmp(a, "--stages=", 9) == 0)
      ok = parseList(a + 9, golden::stageCount, nullptr, stages);
    else if (std::strncmp(a, "--difficulties=", 15) == 0)
      ok = parseList(a + 15, golden::difficultyCount, difficulties, diffs);
    else if (std::strncmp(a, "--seed=", 7) == 0)
      seed = std::strtoul(a + 7, nullptr, 10);
    else if (std::strncmp(a, "--dump=", 7) == 0)
      golden::dumpFrame = std::strtol(a + 7, nullptr, 10);
    else if (std::strncmp(a, "--frames=", 9) == 0)
      frames = std::strtoul(a + 9, nullptr, 10);
    else
      ok = false;
    if (!ok) {
      std::fprintf(stderr, "%s: bad argument %s\n", argv[0], a);
      return 2;
    }
  }
  int failures = 0;
  for (int d : diffs) {
    for (int s : stages) {
      const auto t0 = std::chrono::steady_clock::now();
      std::string failure;
      std::size_t compared = 0;
      if (recording) {
        failure = golden::record(dir, d, s, static_cast<uint32_t>(seed));
      } else if (tracking) {
        failure = golden::retrack(dir, d, s);
      } else {
        golden::Outcome o = golden::check(dir, d, s, frames);
        failure = o.failure;
        compared = o.framesCompared;
      }
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (!failure.empty()) {
        ++failures;
        std::printf("FAILED %s\n", failure.c_str());
      } else if (recording || tracking) {
        std::printf("%s %s in %.1fs\n", recording ? "recorded" : "tracked", golden::fixtureName(d, s).c_str(), secs);
      } else {
        std::printf("ok %s: %zu frames in %.1fs\n", golden::fixtureName(d, s).c_str(), compared, secs);
      }
      std::fflush(stdout);
    }
  }
  testing_support::removeMachines();
  return failures ? 1 : 0;
}
