// What a frame of the game costs: every stage of every difficulty flown from
// the real start-up on the headless backend by a seeded pilot, the ship kept
// alive. Per stage: update and draw time per frame, the ten slowest frames with
// what was alive then, the busiest stretch, and the mixer's time for a buffer
// with the stage's sounds playing. Then the loader's time and peak memory.
//
//   bench_frames [--stages=1,3-6] [--difficulties=easy,hard|0,2] [--frames=N] [--repeat=N] [--seed=N]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/flight.h"
#include "tests/support/harness.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/surface.h"
#include "app/game_app.h"
#include "game/game_scene.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace hl = platform::headless;

namespace {

using Clock = std::chrono::steady_clock;

uint32_t nsSince(Clock::time_point t) {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t).count());
}

struct Sample {
  int frame;
  uint32_t updateNs, drawNs, mixNs;
  int sprites, bullets, voices;
  uint32_t totalNs() const { return updateNs + drawNs; }
};

// Application::frame with the scene's tick opened up, so that update and draw
// (with the presentation) are timed apart. Keep in step with Scene::tick.
void timedFrame(GameScene* game, Sample& s) {
  game->time = static_cast<uint16_t>(game->time + 1);
  const auto t0 = Clock::now();
  game->handleInput();
  game->update();
  s.updateNs = nsSince(t0);
  const auto t1 = Clock::now();
  game->draw();
  presentDisplay(renderTarget);
  s.drawNs = nsSince(t1);
  lastKeyCode = 0;
}

// One frame of the message loop; the tick of the game scene is the timed one.
// False when the frame was not the game's.
bool stageFrame(GameApp& app, GameScene* game, Sample& s) {
  bool timed = false;
  hl::addFrames(1);
  platform::Event e;
  while (platform::waitEvent(e)) {
    if (e.type == platform::EventType::Quit) continue;
    if (e.type == platform::EventType::Tick && currentScene == game && !timed) {
      timedFrame(game, s);
      timed = true;
    } else {
      app.dispatch(e);
    }
  }
  return timed;
}

struct Spread {
  double median = 0, p99 = 0, max = 0;
};
Spread spread(std::vector<uint32_t> ns) {
  Spread r;
  if (ns.empty()) return r;
  std::sort(ns.begin(), ns.end());
  const auto at = [&](double q) {
    std::size_t i = static_cast<std::size_t>(q * static_cast<double>(ns.size()));
    return ns[std::min(i, ns.size() - 1)] / 1e6;
  };
  r.median = at(0.5);
  r.p99 = at(0.99);
  r.max = ns.back() / 1e6;
  return r;
}

struct StageResult {
  int stage = 0, difficulty = 0;
  int frames = 0;
  bool ended = false;
  Spread update, draw, total, mix, busiest;
  int busiestFrom = 0, busiestBullets = 0;
  int peakSprites = 0, peakBullets = 0;
  double meanVoices = 0;
  std::vector<Sample> slowest;
};

// The stretch of a stage with the most enemy bullets alive: a boss at full fire.
constexpr int stretchFrames = 700;  // 20 s

StageResult measure(const std::vector<Sample>& run, int stage, int difficulty, bool ended) {
  StageResult r;
  r.stage = stage;
  r.difficulty = difficulty;
  r.frames = static_cast<int>(run.size());
  r.ended = ended;
  std::vector<uint32_t> up, dr, tot, mix;
  for (const Sample& s : run) {
    up.push_back(s.updateNs);
    dr.push_back(s.drawNs);
    tot.push_back(s.totalNs());
    mix.push_back(s.mixNs);
    r.peakSprites = std::max(r.peakSprites, s.sprites);
    r.peakBullets = std::max(r.peakBullets, s.bullets);
    r.meanVoices += s.voices;
  }
  if (!run.empty()) r.meanVoices /= static_cast<double>(run.size());
  r.update = spread(up);
  r.draw = spread(dr);
  r.total = spread(tot);
  r.mix = spread(mix);

  const int n = static_cast<int>(run.size());
  const int w = std::min(stretchFrames, n);
  long sum = 0, best = -1;
  for (int i = 0; i < n; ++i) {
    sum += run[i].bullets;
    if (i >= w) sum -= run[i - w].bullets;
    if (i >= w - 1 && sum > best) {
      best = sum;
      r.busiestFrom = i - w + 1;
    }
  }
  if (w > 0) {
    r.busiestBullets = static_cast<int>(best / w);
    r.busiest = spread(std::vector<uint32_t>(tot.begin() + r.busiestFrom, tot.begin() + r.busiestFrom + w));
  }

  r.slowest = run;
  std::sort(r.slowest.begin(), r.slowest.end(),
            [](const Sample& a, const Sample& b) { return a.totalNs() > b.totalNs(); });
  r.slowest.resize(std::min<std::size_t>(10, r.slowest.size()));
  return r;
}

const char* const difficultyNames[3] = {"EASY", "NORMAL", "HARD"};

void print(const StageResult& r) {
  std::printf("stage %d %s: %d frames, %s; at most %d sprites, %d enemy bullets\n", r.stage + 1,
              difficultyNames[r.difficulty], r.frames, r.ended ? "the stage ended" : "stopped at the frame limit",
              r.peakSprites, r.peakBullets);
  auto line = [](const char* what, const Spread& s) {
    std::printf("  %-8s median %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", what, s.median, s.p99, s.max);
  };
  line("update", r.update);
  line("draw", r.draw);
  line("frame", r.total);
  std::printf("  busiest %d frames from frame %d (%d enemy bullets on average): p99 %.3f ms, max %.3f ms\n",
              std::min(stretchFrames, r.frames), r.busiestFrom, r.busiestBullets, r.busiest.p99, r.busiest.max);
  line("mixer", r.mix);
  std::printf("           a 736-sample buffer a frame, %.1f voices playing on average\n", r.meanVoices);
  std::printf("  slowest frames:");
  for (const Sample& s : r.slowest)
    std::printf(" %d (%.2f ms, %d sprites, %d bullets)", s.frame, s.totalNs() / 1e6, s.sprites, s.bullets);
  std::printf("\n");
}

// "1,3-6" into the numbers listed, each within [lo, hi]; names also for difficulties.
bool parseList(const char* text, int lo, int hi, bool names, std::vector<int>& out) {
  out.clear();
  std::string s(text);
  std::size_t at = 0;
  while (at <= s.size()) {
    std::size_t comma = s.find(',', at);
    if (comma == std::string::npos) comma = s.size();
    std::string item = s.substr(at, comma - at);
    at = comma + 1;
    if (item.empty()) continue;
    if (names) {
      bool found = false;
      for (int d = 0; d < 3; ++d)
        if (strcasecmp(item.c_str(), difficultyNames[d]) == 0) {
          out.push_back(d);
          found = true;
        }
      if (found) continue;
    }
    int a = 0, b = 0;
    char tail = 0;
    if (std::sscanf(item.c_str(), "%d-%d%c", &a, &b, &tail) == 2 || std::sscanf(item.c_str(), "%d%c", &a, &tail) == 1) {
      if (item.find('-') == std::string::npos) b = a;
      if (a < lo || b > hi || a > b) return false;
      for (int v = a; v <= b; ++v) out.push_back(v);
    } else {
      return false;
    }
  }
  return !out.empty();
}

// One flight through the stage, frame by frame, then back to the title. False
// when the stage or the title could not be reached.
bool flyStage(GameApp& app, int stage, int difficulty, uint32_t seed, int limit, std::vector<Sample>& run,
              bool& ended) {
  GameScene* game = flight::enterStage(app, stage, difficulty);
  if (!game) {
    std::fprintf(stderr, "stage %d %s: never reached\n", stage + 1, difficultyNames[difficulty]);
    return false;
  }
  // The same run for a stage whatever else is measured with it.
  flight::Pilot pilot(seed * 7919u + static_cast<uint32_t>(difficulty * 6 + stage));
  run.clear();
  run.reserve(static_cast<std::size_t>(limit));
  ended = false;
  for (int n = 0; n < limit; ++n) {
    flight::keepAlive(game);
    pilot.steer();
    Sample s{n, 0, 0, 0, 0, 0, 0};
    if (!stageFrame(app, game, s)) {
      ended = true;
      break;
    }
    const flight::Census c = flight::census(game->root);
    s.sprites = c.sprites;
    s.bullets = c.bullets;
    for (const Voice& v : voices) s.voices += v.active.load(std::memory_order_relaxed) != 0;
    const auto t = Clock::now();
    mixBuffer();
    s.mixNs = nsSince(t);
    run.push_back(s);
    if (currentScene != game) {
      ended = true;
      break;
    }
  }
  pilot.release();
  if (flight::backToTitle(app)) return true;
  // The ending and the name entry: a fresh start-up is the shorter way back.
  flight::tearDown(app);
  double again = 0;
  if (flight::startToTitle(app, again)) return true;
  std::fprintf(stderr, "stage %d %s: the title never came back\n", stage + 1, difficultyNames[difficulty]);
  return false;
}

// The same flight again: each frame's fastest time of the runs, which leaves
// out what other programs on the machine cost. False (and nothing merged) when
// the runs played differently.
bool keepFaster(std::vector<Sample>& best, const std::vector<Sample>& run) {
  if (run.size() != best.size()) return false;
  for (std::size_t i = 0; i < run.size(); ++i)
    if (run[i].sprites != best[i].sprites || run[i].bullets != best[i].bullets || run[i].voices != best[i].voices)
      return false;
  for (std::size_t i = 0; i < run.size(); ++i) {
    best[i].updateNs = std::min(best[i].updateNs, run[i].updateNs);
    best[i].drawNs = std::min(best[i].drawNs, run[i].drawNs);
    best[i].mixNs = std::min(best[i].mixNs, run[i].mixNs);
  }
  return true;
}

double peakResidentMiB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

int usage() {
  std::fprintf(stderr,
               "usage: bench_frames [--stages=1-6] [--difficulties=easy,normal,hard] [--frames=20000] [--repeat=1]\n"
               "                    [--seed=1]\n"
               "  stages 1-6, difficulties by name or 0-2; frames: the most played per stage;\n"
               "  repeat: flights of each stage, each frame's fastest time kept\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> stages{1, 2, 3, 4, 5, 6}, difficulties{0, 1, 2};
  int limit = 20000;
  uint32_t seed = 1;
  int repeat = 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--stages=", 9) == 0) {
      if (!parseList(a + 9, 1, 6, false, stages)) return usage();
    } else if (std::strncmp(a, "--difficulties=", 15) == 0) {
      if (!parseList(a + 15, 0, 2, true, difficulties)) return usage();
    } else if (std::strncmp(a, "--frames=", 9) == 0) {
      limit = std::atoi(a + 9);
      if (limit <= 0) return usage();
    } else if (std::strncmp(a, "--repeat=", 9) == 0) {
      repeat = std::atoi(a + 9);
      if (repeat <= 0) return usage();
    } else if (std::strncmp(a, "--seed=", 7) == 0) {
      seed = static_cast<uint32_t>(std::strtoul(a + 7, nullptr, 10));
    } else {
      return usage();
    }
  }

  GameApp app;
  double loaderMs = 0;
  if (!flight::startToTitle(app, loaderMs)) {
    std::fprintf(stderr, "the title menu never came\n");
    return 1;
  }
  std::printf("loader: %.1f ms from start-up to the last image set built\n", loaderMs);
  std::printf("peak resident memory at the title menu: %.1f MiB\n\n", peakResidentMiB());

  std::vector<StageResult> results;
  int status = 0;
  for (int difficulty : difficulties) {
    for (int stage1 : stages) {
      const int stage = stage1 - 1;
      std::vector<Sample> best;
      bool ended = false, same = true;
      for (int round = 0; round < repeat && status == 0; ++round) {
        std::vector<Sample> run;
        if (!flyStage(app, stage, difficulty, seed, limit, run, ended)) {
          status = 1;
          break;
        }
        if (round == 0) {
          best = std::move(run);
        } else if (same) {
          same = keepFaster(best, run);
          if (!same) std::printf("stage %d %s: the runs differ, only the first is shown\n", stage1, difficultyNames[difficulty]);
        }
      }
      if (status) break;
      results.push_back(measure(best, stage, difficulty, ended));
      print(results.back());
      std::fflush(stdout);
    }
    if (status) break;
  }

  std::printf("\npeak resident memory of the run: %.1f MiB\n", peakResidentMiB());

  std::printf("\n| stage | difficulty | frames | frame median | p99 | max | busiest stretch p99 / max | mixer p99 |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const StageResult& r : results)
    std::printf("| %d | %s | %d%s | %.3f ms | %.3f ms | %.2f ms | %.3f / %.2f ms | %.3f ms |\n", r.stage + 1,
                difficultyNames[r.difficulty], r.frames, r.ended ? "" : " (limit)", r.total.median, r.total.p99,
                r.total.max, r.busiest.p99, r.busiest.max, r.mix.p99);

  flight::tearDown(app);
  testing_support::removeMachines();
  return status;
}
