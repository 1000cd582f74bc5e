#include "tests/support/golden.h"

#include <cxxabi.h>
#include <algorithm>
#include <chrono>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "engine/image_set.h"
#include "engine/surface.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/sprites/emitter.h"
#include "engine/transition_scene.h"
#include "game/enemies/explosions.h"
#include "game/game_random.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/records.h"
#include "game/replay/replay_files.h"
#include "platform/headless/headless.h"
#include "screens/mode_select_scene.h"
#include "screens/pause_scene.h"
#include "screens/replay_list_scene.h"
#include "screens/title_scene.h"
#include "tests/support/flight.h"
#include "tests/support/harness.h"

namespace hl = platform::headless;
namespace fs = std::filesystem;

namespace golden {

namespace {

const char* const difficultyNames[difficultyCount] = {"easy", "normal", "hard"};

// ---- hashing -------------------------------------------------------------------------------

uint64_t rotl(uint64_t x, int r) { return x << r | x >> (64 - r); }

uint64_t finish(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

// Words hashed in four independent lanes, so that the multiplications of
// neighbouring words overlap; the rotation carries high bits down. word(i)
// gives the i-th of n words.
template <class Word>
uint64_t laneHash(std::size_t n, Word&& word) {
  constexpr uint64_t k = 0x9e3779b97f4a7c15ull;
  uint64_t a = 0x243f6a8885a308d3ull, b = 0x13198a2e03707344ull, c = 0xa4093822299f31d0ull,
           d = 0x082efa98ec4e6c89ull;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    a = rotl((a ^ word(i)) * k, 29);
    b = rotl((b ^ word(i + 1)) * k, 29);
    c = rotl((c ^ word(i + 2)) * k, 29);
    d = rotl((d ^ word(i + 3)) * k, 29);
  }
  for (; i < n; ++i) a = rotl((a ^ word(i)) * k, 29);
  return finish(a ^ rotl(b, 16) ^ rotl(c, 32) ^ rotl(d, 48) ^ n);
}

// More than the class, the depth and every field of the widest sprite.
constexpr std::size_t wordsPerSprite = 64;

// A buffer of words that grows but never shrinks; room() is made for a
// sprite's words at once, so that each goes in as a plain store.
struct Words {
  std::vector<uint64_t> buffer;
  std::size_t count = 0;
  void room(std::size_t n) {
    if (count + n > buffer.size()) buffer.resize(2 * (count + n));
  }
  void push(uint64_t w) { buffer[count++] = w; }
  uint64_t hash() const {
    const uint64_t* w = buffer.data();
    return laneHash(count, [w](std::size_t i) { return w[i]; });
  }
};

// Four pixels a word, in the little-endian order every CPU we run on reads them.
uint64_t hashPixels(const std::vector<uint16_t>& px) {
  const uint16_t* p = px.data();
  return laneHash(px.size() / 4, [p](std::size_t i) {
    uint64_t w;
    std::memcpy(&w, p + 4 * i, sizeof w);
    return w;
  });
}

uint64_t hashBytes(const char* s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (; *s; ++s) h = (h ^ static_cast<uint8_t>(*s)) * 0x100000001b3ull;
  return finish(h);
}

uint16_t fold16(uint64_t x) { return static_cast<uint16_t>(x ^ (x >> 16) ^ (x >> 32) ^ (x >> 48)); }
uint32_t fold32(uint64_t x) { return static_cast<uint32_t>(x ^ (x >> 32)); }

// The weighted sum: word p counts w g^(p + 1), modulo the prime q, g of order
// q - 1. When one word alone differs, by d, the sums differ by d g^(p + 1):
// for each place the d that fits is tried against the hash.
constexpr uint32_t weightPrime = 65521, weightRoot = 17;

uint32_t mulMod(uint32_t a, uint32_t b) { return static_cast<uint32_t>(uint64_t{a} * b % weightPrime); }
uint32_t powMod(uint32_t a, uint64_t e) {
  uint32_t r = 1;
  for (; e; e >>= 1, a = mulMod(a, a))
    if (e & 1) r = mulMod(r, a);
  return r;
}
// A word as the signed value it holds, brought into 0 .. q - 1.
uint32_t residue(uint64_t w) {
  const int64_t r = static_cast<int64_t>(w) % static_cast<int64_t>(weightPrime);
  return static_cast<uint32_t>(r < 0 ? r + weightPrime : r);
}

uint16_t weigh(const uint64_t* w, std::size_t n) {
  uint32_t g = weightRoot, sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sum = (sum + mulMod(residue(w[i]), g)) % weightPrime;
    g = mulMod(g, weightRoot);
  }
  return static_cast<uint16_t>(sum);
}

// Pointers stand for what they point at: a registered program or image set by
// its id (the lowest, when registered twice), the ship's input by a name of
// its own, anything else by its size. The tables are made again only when a
// registry changed since the last frame.
class Names {
 public:
  void refresh(GameScene& game) {
    input_ = &game.inputProgram;
    scripts_.refresh(motionScriptTable);
    imageSets_.refresh(imageSetTable);
  }
  int64_t script(const MotionScript* m) const {
    if (!m) return -2;
    if (m == input_) return -1;
    const int64_t id = scripts_.find(m);
    return id >= 0 ? id : 1000000 + static_cast<int64_t>(m->length);
  }
  int64_t imageSet(const ImageSet* s) const { return s ? imageSets_.find(s) : -2; }

 private:
  struct Table {
    std::vector<const void*> seen;                      // the registry as last read, by id
    std::vector<std::pair<const void*, int64_t>> byPtr;  // sorted by pointer
    template <class T>
    void refresh(const PtrArray<T>& registry) {
      const std::size_t n = registry.count();
      bool same = seen.size() == n;
      for (std::size_t i = 0; same && i < n; ++i) same = seen[i] == registry.get(i);
      if (same) return;
      seen.resize(n);
      byPtr.clear();
      for (std::size_t i = 0; i < n; ++i) {
        seen[i] = registry.get(i);
        if (seen[i]) byPtr.emplace_back(seen[i], static_cast<int64_t>(i));
      }
      std::stable_sort(byPtr.begin(), byPtr.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      byPtr.erase(std::unique(byPtr.begin(), byPtr.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                  byPtr.end());
    }
    int64_t find(const void* p) const {
      auto it = std::lower_bound(byPtr.begin(), byPtr.end(), p, [](const auto& e, const void* q) { return e.first < q; });
      return it != byPtr.end() && it->first == p ? it->second : -1;
    }
  };
  const MotionScript* input_ = nullptr;
  Table scripts_, imageSets_;
};

Names& names(GameScene& game) {
  static Names n;
  n.refresh(game);
  return n;
}

// What the state reads of a sprite's class, found once for each class.
struct ClassInfo {
  uint64_t hash = 0;  // of its mangled name: the same on every CPU
  bool emitter = false, ship = false;
};

std::map<const std::type_info*, ClassInfo>& knownClasses() {
  static std::map<const std::type_info*, ClassInfo> known;
  return known;
}

const ClassInfo& classInfo(const Sprite& s) {
  auto& known = knownClasses();
  // Siblings are often of one class: the last answer first.
  static const std::type_info* lastType = nullptr;
  static const ClassInfo* last = nullptr;
  const std::type_info* t = &typeid(s);
  if (t == lastType) return *last;
  auto it = known.find(t);
  if (it == known.end()) {
    ClassInfo c;
    c.hash = hashBytes(t->name());
    c.emitter = dynamic_cast<const Emitter*>(&s) != nullptr;
    c.ship = dynamic_cast<const PlayerShip*>(&s) != nullptr;
    it = known.emplace(t, c).first;
  }
  lastType = t;
  last = &it->second;
  return *last;
}

std::string className(const char* mangled) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string r = status == 0 && d ? d : mangled;
  std::free(d);
  return r;
}
std::string className(const Sprite& s) { return className(typeid(s).name()); }

// Every field of a sprite that the state is made of, by name. Pointers other
// than the program and the picture are left to the tree's shape.
template <class Emit>
void fields(const Sprite& s, const ClassInfo& cls, const Names& n, Emit&& emit) {
  emit("layer", s.collisionLayer);
  emit("x", s.x);
  emit("y", s.y);
  emit("w", s.width);
  emit("h", s.height);
  emit("growW", s.growW);
  emit("growH", s.growH);
  emit("moveX", s.moveX);
  emit("moveY", s.moveY);
  emit("wait", s.waitCount);
  emit("phase", s.stepPhase);
  emit("pc", s.pc);
  emit("r0", s.r[0]);
  emit("r1", s.r[1]);
  emit("r2", s.r[2]);
  emit("r3", s.r[3]);
  emit("speed", s.speed);
  emit("dir", s.direction);
  emit("spin", s.spinAngle);
  emit("spinFlag", s.spinFlag);
  emit("hp", s.hitPoints);
  emit("word1", s.word1);
  emit("word2", s.word2);
  emit("damage", s.damage);
  emit("flash", s.hitFlash);
  emit("blitFlags", s.blitFlags);
  emit("script", n.script(s.script));
  emit("images", n.imageSet(s.imageSet));
  emit("frame", s.frame);
  emit("blitMode", s.blitMode);
  emit("blitParam", s.blitParam);
  emit("state", s.state);
  emit("swept", s.swept);
  if (auto* e = cls.emitter ? dynamic_cast<const Emitter*>(&s) : nullptr) {
    emit("target", e->target);
    emit("shotSpeed", e->shotSpeed);
    emit("aim", e->aim);
    emit("shotKind", e->shotKind);
    emit("shotA", e->shotA);
    emit("shotB", e->shotB);
    emit("shotC", e->shotC);
  }
  if (auto* ship = cls.ship ? dynamic_cast<const PlayerShip*>(&s) : nullptr) {
    emit("lives", ship->lives);
    emit("power", ship->power);
    emit("bombs", ship->bombs);
    emit("bombGauge", ship->bombGauge);
    emit("weaponKind", ship->weaponKind);
    emit("shipType", ship->shipType);
  }
}

// The first plainGlobals are kept as they are in each frame's record.
template <class Emit>
void globals(GameScene& game, Emit&& emit) {
  emit("score", scoreCounter);
  emit("difficulty", difficulty);
  emit("stage", stageIndex);
  emit("chain", chainGauge);
  emit("chainBonus", chainBonus);
  emit("stageBonus", stageBonus);
  emit("hits", hitsTaken);
  emit("time", game.time);
  emit("random", gameRandom.state());
}

const char* const plainGlobalNames[plainGlobals] = {"score",      "difficulty", "stage", "chain",
                                                    "chainBonus", "stageBonus", "hits",  "time"};

template <class Visit>
void walk(const Sprite* s, int depth, Visit& visit) {
  visit(*s, depth);
  if (const Sprite* c = s->firstChild) {
    do {
      walk(c, depth + 1, visit);
      c = c->next;
    } while (c != s->firstChild);
  }
}

// ---- the .frames file ----------------------------------------------------------------------

constexpr char rawMagic[8] = {'S', 'K', 'Y', 'G', 'O', 'L', 'D', '\n'};
constexpr char fileMagic[8] = {'S', 'K', 'Y', 'G', 'O', 'L', 'D', 'Z'};
constexpr uint32_t formatVersion = 3;

void put32(std::string& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<char>(v >> (8 * i)));
}
void put16(std::string& o, uint16_t v) {
  o.push_back(static_cast<char>(v));
  o.push_back(static_cast<char>(v >> 8));
}

struct Reader {
  const std::string& s;
  std::size_t at = 0;
  bool ok = true;
  uint32_t u(int n) {
    if (at + n > s.size()) {
      ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t(static_cast<uint8_t>(s[at + i])) << (8 * i);
    at += n;
    return v;
  }
};

// ---- flying the game -----------------------------------------------------------------------

// The globals a golden run changes, put back as they were.
struct Restore {
  uint8_t rec = recording, rep = replaying, st = stageIndex, diff = difficulty, diffSetting = difficultySetting;
  uint16_t score = scoreCounter;
  ReplaySelection sel = replaySelection;
  ~Restore() {
    recording = rec;
    replaying = rep;
    stageIndex = st;
    difficulty = diff;
    difficultySetting = diffSetting;
    scoreCounter = score;
    replaySelection = sel;
    transitionRunning = nullptr;
    pendingScene = nullptr;
  }
};

// The explosions' pictures are drawn from the clock at loading, so that no two
// runs look alike; here each is made again from a seed of its own, so that the
// pictures of a run can be compared with a recorded one's. Only the picture
// changes: which set an explosion shows is the game's.
void fixedExplosionPictures() {
  for (std::size_t i = 0; i < imageSetTable.count(); ++i) {
    auto* old = dynamic_cast<ExplosionImageSet*>(imageSetTable.get(i));
    const Surface* f = old ? old->frame(0) : nullptr;
    if (!f) continue;
    registerImageSet(static_cast<uint16_t>(i), new ExplosionImageSet(f->width, old->count, 1000u + 7919u * i));
    delete old;
  }
}

// One frame of the message loop, with the mixer's buffer the device would take,
// so that sounds end and give their voices back.
void frame(GameApp& app) {
  testing_support::runFrames(app, 1);
  mixBuffer();
}

void press(GameApp& app, uint16_t vk) {
  hl::keyDown(vk);
  frame(app);
  hl::keyUp(vk);
  frame(app);
}

bool waitFor(GameApp& app, Scene* s, int limit) {
  for (int n = 0; n < limit && currentScene != s; ++n) frame(app);
  return currentScene == s;
}

bool toTitleItem(GameApp& app, int item) {
  while (titleIntroCounter < titleIntroFrames) frame(app);
  frame(app);
  for (int n = 0; n < 2 * titleItemCount && titleSelectedItem != item; ++n) press(app, VK::Down);
  if (titleSelectedItem != item) return false;
  press(app, keyA);
  return true;
}

// Calls onFrame for every frame of the stage now entered, from its state at
// the start (scene time 0) to its last update before the stage's tree goes:
// one call for each frame that ran the scene. steer runs before each frame.
// False when onFrame asked to stop.
bool eachStageFrame(GameApp& app, const std::function<bool(GameScene&)>& onFrame,
                    const std::function<void(GameScene&)>& steer, int frameLimit) {
  GameScene* game = GameScene::instance();
  int last = -1;
  for (int n = 0; n < frameLimit; ++n) {
    if (game->layers.count() == 0) return true;
    if (game->time != last) {
      last = game->time;
      if (!onFrame(*game)) return false;
    }
    if (steer) steer(*game);
    frame(app);
  }
  return true;
}

// The seeded pilot: every 8 frames a new pad key (or none); with a boss form
// in reach it lines up under it, a random few pixels off, otherwise it
// wanders in the lower part of the screen. A super shot now and then, and
// a bomb.
class Pilot {
 public:
  explicit Pilot(uint32_t seed) : rng_(seed) {}
  void steer(GameScene& game, int stage) {
    static constexpr uint16_t pads[] = {0, VK::Left, VK::Right, VK::Up, VK::Down};
    const int f = frame_++;
    if (f % 8 == 0) {
      const uint32_t r = next();
      if (held_) hl::keyUp(held_);
      uint16_t key = pads[r % 5];
      if (const PlayerShip* ship = game.ship()) {
        const int jitter = static_cast<int>((r >> 4) % 41) - 20;
        const int target = targetX(game, stage);
        if (ship->y < 170)
          key = VK::Down;
        else if (ship->y > 290)
          key = VK::Up;
        else if (ship->x < 30)
          key = VK::Right;
        else if (ship->x > 210)
          key = VK::Left;
        else if (target >= 0 && (r >> 10) % 4 != 0) {
          const int dx = target + jitter - ship->x;
          key = dx > 6 ? VK::Right : dx < -6 ? VK::Left : pads[(r >> 12) % 2 ? 0 : 3 + (r >> 13) % 2];
        }
      }
      held_ = key;
      if (held_) hl::keyDown(held_);
    }
    if (f % 600 == 500) hl::keyDown(keyA);
    if (f % 600 == 545) hl::keyUp(keyA);
    if (f % 900 == 450) hl::keyDown(keyC);
    if (f % 900 == 451) hl::keyUp(keyC);
  }
  void release() {
    for (uint16_t k : {held_, static_cast<uint16_t>(keyA), static_cast<uint16_t>(keyC)})
      if (k) hl::keyUp(k);
    held_ = 0;
  }

 private:
  uint32_t rng_;
  int frame_ = 0;
  uint16_t held_ = 0;
  uint32_t next() {
    rng_ = rng_ * 1664525u + 1013904223u;
    return rng_ >> 8;
  }
  static int targetX(GameScene& game, int stage) {
    testing_support::BossForms b = testing_support::findBoss(game, stage);
    for (const Sprite* s : {b.last, b.first, b.midBoss}) {
      if (s && s->collisionLayer != 0 && testing_support::onScreen(*s)) {
        int16_t x, y;
        testing_support::screenPosition(*s, x, y);
        return x;
      }
    }
    return -1;
  }
};

// Frames a recording may take before the pilot gives up (the pause menu's
// MENU), from the whole-game flight's clear bounds with room for the lives
// the pilot loses here.
constexpr int recordLimit[stageCount] = {14000, 14000, 17000, 19000, 14000, 28000};

constexpr const char* playedName[stageCount] = {"0701010000001.rep", "0701010000002.rep", "0701010000003.rep",
                                                "0701010000004.rep", "0701010000005.rep", "0701010000006.rep"};

// From the start-up through the replay list's PLAY into stage `stage` of the
// file, then every frame of it to onFrame. Empty on success.
std::string playBack(const fs::path& rep, int d, int stage, const std::function<bool(GameScene&)>& onFrame) {
  Restore restore;
  const fs::path machine = testing_support::freshMachine("golden-" + fixtureName(d, stage));
  std::error_code ec;
  fs::create_directories(machine / "replay", ec);
  fs::copy_file(rep, machine / "replay" / playedName[stage], fs::copy_options::overwrite_existing, ec);
  if (ec) return "cannot copy " + rep.string() + ": " + ec.message();
  replaySelection = ReplaySelection{};
  GameApp app;
  testing_support::GameFlight flight(app);
  std::string failure;
  const bool trace = std::getenv("SKYLANCE_GOLDEN_TRACE") != nullptr;
  const auto t0 = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) {
    if (trace)
      std::fprintf(stderr, "%8.2fs %s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), what);
  };
  if (!flight.startUp()) failure = "the title never came";
  mark("title");
  fixedExplosionPictures();
  mark("explosions");
  if (failure.empty() && (!toTitleItem(app, 1) || !waitFor(app, ReplayScene::instance(), 300)))
    failure = "the replay list never came";
  if (failure.empty()) {
    frame(app);  // drawn once: the selected file's stage count is known
    for (int n = 0; n < stage; ++n) press(app, VK::Right);
    if (replaySelection.stage != stage) failure = "stage " + std::to_string(stage + 1) + " cannot be chosen";
  }
  if (failure.empty()) {
    hl::keyDown(keyA);  // PLAY
    frame(app);
    hl::keyUp(keyA);
    if (currentScene != TransitionScene::instance() || GameScene::instance()->layers.count() == 0 ||
        !replaying || stageIndex != stage)
      failure = "PLAY did not start the stage";
  }
  mark("play");
  if (failure.empty()) eachStageFrame(app, onFrame, nullptr, 40000);
  mark("stage");
  flight.shutDown();
  return failure;
}

std::string describe(int d, int stage) {
  static const char* const upper[difficultyCount] = {"EASY", "NORMAL", "HARD"};
  return fixtureName(d, stage) + " (" + upper[d] + " stage " + std::to_string(stage + 1) + ")";
}

}  // namespace

long dumpFrame = -1;
Perturbation perturbation;

std::string fixtureName(int d, int stage) {
  return std::string(difficultyNames[d]) + "-s" + std::to_string(stage + 1);
}

namespace {

// The sprites' words of the frame last observed, where each sprite's start,
// and the sprites themselves (to tell, at a frame that differs, which are new).
struct Capture {
  Words words;
  std::vector<std::size_t> starts;
  std::vector<const Sprite*> sprites;
};
Capture& lastCapture() {
  static Capture c;
  return c;
}

void capture(GameScene& game, Capture& c) {
  Words& words = c.words;
  auto put = [&](const char*, auto v) { words.push(static_cast<uint64_t>(static_cast<int64_t>(v))); };
  const Names& n = names(game);
  words.count = 0;
  c.starts.clear();
  c.sprites.clear();
  auto visit = [&](const Sprite& sp, int depth) {
    const ClassInfo& cls = classInfo(sp);
    c.starts.push_back(words.count);
    c.sprites.push_back(&sp);
    words.room(wordsPerSprite);
    words.push(cls.hash);
    words.push(static_cast<uint64_t>(depth));
    fields(sp, cls, n, put);
  };
  walk(game.root, 0, visit);
}

}  // namespace

Frame observe(GameScene& game, bool withPicture) {
  // Every value is a 64-bit word of one buffer, hashed at once.
  static Words words;
  auto put = [&](const char*, auto v) { words.push(static_cast<uint64_t>(static_cast<int64_t>(v))); };
  Frame f;
  words.count = 0;
  words.room(wordsPerSprite);
  globals(game, put);
  f.globals = fold16(words.hash());
  for (int i = 0; i < plainGlobals; ++i) f.plain[i] = static_cast<uint16_t>(words.buffer[i]);

  Capture& c = lastCapture();
  capture(game, c);
  f.sprites = fold32(c.words.hash());
  f.weighted = weigh(c.words.buffer.data(), c.words.count);

  if (withPicture) {
    f.picture = fold16(hashPixels(hl::frameBuffer()));
    if (f.picture == 0) f.picture = 1;
  }
  return f;
}

std::string dumpState(GameScene& game) {
  std::string out = "globals";
  auto emit = [&](const char* name, auto v) {
    out += ' ';
    out += name;
    out += '=';
    out += std::to_string(static_cast<int64_t>(v));
  };
  globals(game, emit);
  out += '\n';
  const Names& n = names(game);
  int index = 0;
  auto visit = [&](const Sprite& sp, int depth) {
    out += "sprite " + std::to_string(index++) + " depth " + std::to_string(depth) + ' ' + className(sp) + ':';
    fields(sp, classInfo(sp), n, emit);
    out += '\n';
  };
  walk(game.root, 0, visit);
  return out;
}

std::string diffDumps(const std::string& expected, const std::string& actual, int limit) {
  auto lines = [](const std::string& t) {
    std::vector<std::string> v;
    std::istringstream in(t);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  };
  // "head: a=1 b=2" -> head and its fields in order.
  auto split = [](const std::string& l, std::string& head) {
    std::vector<std::pair<std::string, std::string>> f;
    std::size_t colon = l.find(':');
    std::size_t start = 0;
    if (l.rfind("globals", 0) == 0) {
      head = "globals";
      start = 7;
    } else {
      head = l.substr(0, colon);
      start = colon == std::string::npos ? l.size() : colon + 1;
    }
    std::istringstream in(l.substr(start));
    for (std::string kv; in >> kv;) {
      std::size_t eq = kv.find('=');
      f.emplace_back(kv.substr(0, eq), eq == std::string::npos ? "" : kv.substr(eq + 1));
    }
    return f;
  };
  const std::vector<std::string> e = lines(expected), a = lines(actual);
  std::string out;
  int shown = 0;
  if (e.size() != a.size())
    out += "    " + std::to_string(e.size() - 1) + " sprites recorded, " + std::to_string(a.size() - 1) +
           " now\n";
  for (std::size_t i = 0; i < std::min(e.size(), a.size()) && shown < limit; ++i) {
    if (e[i] == a[i]) continue;
    std::string he, ha;
    auto fe = split(e[i], he), fa = split(a[i], ha);
    ++shown;
    if (he != ha) {
      out += "    recorded " + he + ", now " + ha + "\n";
      continue;
    }
    out += "    " + he + ":";
    for (std::size_t k = 0; k < std::min(fe.size(), fa.size()); ++k)
      if (fe[k] != fa[k]) out += " " + fe[k].first + " " + fe[k].second + " -> " + fa[k].second;
    out += "\n";
  }
  return out;
}

bool writeTrack(const fs::path& file, const Track& t) {
  std::string raw(rawMagic, sizeof rawMagic);
  put32(raw, formatVersion);
  raw.push_back(static_cast<char>(t.difficulty));
  raw.push_back(static_cast<char>(t.stage));
  put16(raw, 0);
  put32(raw, dumpEvery);
  put32(raw, static_cast<uint32_t>(t.frames.size()));
  // Column by column: the slowly changing ones, stored as the change from the
  // frame before, then pack to next to nothing.
  for (const Frame& f : t.frames) put32(raw, f.sprites);
  for (const Frame& f : t.frames) put16(raw, f.globals);
  for (const Frame& f : t.frames) put16(raw, f.picture);
  for (const Frame& f : t.frames) put16(raw, f.weighted);
  for (int i = 0; i < plainGlobals; ++i) {
    uint16_t before = 0;
    for (const Frame& f : t.frames) put16(raw, static_cast<uint16_t>(f.plain[i] - std::exchange(before, f.plain[i])));
  }
  put32(raw, static_cast<uint32_t>(t.dumps.size()));
  for (const Dump& d : t.dumps) {
    put32(raw, d.frame);
    put32(raw, static_cast<uint32_t>(d.text.size()));
    raw += d.text;
  }
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                raw.size(), 9) != Z_OK)
    return false;
  packed.resize(size);
  std::string out(fileMagic, sizeof fileMagic);
  put32(out, static_cast<uint32_t>(raw.size()));
  out += packed;
  testing_support::writeFile(file, out);
  return testing_support::readFile(file) == out;
}

bool readTrack(const fs::path& file, Track& t, std::string& error) {
  const std::string in = testing_support::readFile(file);
  if (in.size() < 12 || in.compare(0, 8, fileMagic, 8) != 0) {
    error = file.string() + " is missing or not a golden track";
    return false;
  }
  Reader head{in, 8};
  const uint32_t rawSize = head.u(4);
  std::string raw(rawSize, '\0');
  uLongf size = rawSize;
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(in.data() + 12),
                 in.size() - 12) != Z_OK ||
      size != rawSize || raw.compare(0, 8, rawMagic, 8) != 0) {
    error = file.string() + " does not inflate to a golden track";
    return false;
  }
  Reader r{raw, 8};
  if (r.u(4) != formatVersion) {
    error = file.string() + " is of another format version";
    return false;
  }
  t.difficulty = static_cast<uint8_t>(r.u(1));
  t.stage = static_cast<uint8_t>(r.u(1));
  r.u(2);
  const uint32_t every = r.u(4);
  const uint32_t frames = r.u(4);
  constexpr std::size_t bytesPerFrame = 4 + 2 * (3 + plainGlobals);
  if (!r.ok || every != dumpEvery || frames > raw.size() / bytesPerFrame) {
    error = file.string() + " has a broken header";
    return false;
  }
  t.frames.resize(frames);
  auto u16 = [&] { return static_cast<uint16_t>(r.u(2)); };
  for (Frame& f : t.frames) f.sprites = r.u(4);
  for (Frame& f : t.frames) f.globals = u16();
  for (Frame& f : t.frames) f.picture = u16();
  for (Frame& f : t.frames) f.weighted = u16();
  for (int i = 0; i < plainGlobals; ++i) {
    uint16_t before = 0;
    for (Frame& f : t.frames) before = f.plain[i] = static_cast<uint16_t>(before + u16());
  }
  const uint32_t dumps = r.u(4);
  for (uint32_t i = 0; r.ok && i < dumps; ++i) {
    Dump d;
    d.frame = r.u(4);
    const uint32_t n = r.u(4);
    if (!r.ok || r.at + n > raw.size()) r.ok = false;
    if (!r.ok) break;
    d.text = raw.substr(r.at, n);
    r.at += n;
    t.dumps.push_back(std::move(d));
  }
  if (!r.ok || r.at != raw.size()) {
    error = file.string() + " is cut short or has bytes after its end";
    return false;
  }
  return true;
}

namespace {

// The track of <dir>/<name>.rep as it plays back now. Empty on success.
std::string takeTrack(const fs::path& dir, int d, int stage, Track& t) {
  t.difficulty = static_cast<uint8_t>(d);
  t.stage = static_cast<uint8_t>(stage);
  const std::string failure = playBack(dir / (fixtureName(d, stage) + ".rep"), d, stage, [&](GameScene& g) {
    const std::size_t i = t.frames.size();
    t.frames.push_back(observe(g, currentScene == &g));
    if (i % dumpEvery == 0) t.dumps.push_back(Dump{static_cast<uint32_t>(i), dumpState(g)});
    return true;
  });
  return failure.empty() ? failure : describe(d, stage) + ": playing the recording back: " + failure;
}

}  // namespace

std::string retrack(const fs::path& dir, int d, int stage) {
  Track t;
  if (std::string failure = takeTrack(dir, d, stage, t); !failure.empty()) return failure;
  if (!writeTrack(dir / (fixtureName(d, stage) + ".frames"), t)) return describe(d, stage) + ": cannot write its track";
  return {};
}

std::string record(const fs::path& dir, int d, int stage, uint32_t seed) {
  const std::string name = fixtureName(d, stage);
  std::vector<Frame> flown;  // the states as recorded, to check the playback against
  int bossSeen = -1, bossBeaten = -1;
  std::string ending;
  {
    Restore restore;
    const fs::path machine = testing_support::freshMachine("golden-record-" + name);
    resetCarryOver();
    GameApp app;
    testing_support::GameFlight flight(app);
    std::string failure;
    GameScene* game = GameScene::instance();
    if (!flight.startUp()) failure = "the title never came";
    fixedExplosionPictures();
    if (failure.empty() && (!toTitleItem(app, 0) || !waitFor(app, ModeSelectScene::instance(), 200)))
      failure = "the mode select never came";
    if (failure.empty()) {
      for (int n = 0; n < 10; ++n) frame(app);  // the screen takes keys once it has come in
      for (int n = 0; n < 3 && difficultySetting < d; ++n) press(app, VK::Right);
      for (int n = 0; n < 3 && difficultySetting > d; ++n) press(app, VK::Left);
      for (int n = 0; n < 3 && shipTypeSetting != 0; ++n) press(app, VK::Down);
      if (!recording) press(app, keyC);
      if (difficultySetting != d || shipTypeSetting != 0 || !recording) failure = "the mode select did not take the keys";
    }
    if (failure.empty()) {
      // A new game starts at the first stage; a later one is started the way
      // the replay list starts one, by the stage number START reads. The
      // recording a game begins at its first stage is begun here for a later
      // one; its file is made when that stage is stored.
      if (stage > 0) {
        gameStartTime = platform::localTime();
        stageIndex = 0;
        recordReplay(game, game->inputScript, true);
      }
      stageIndex = static_cast<uint8_t>(stage);
      press(app, keyA);  // START, read as the key goes up
      PlayerShip* ship = game->ship();
      if (!ship || game->layers.count() == 0 || game->time != 0 || !replayRecorder.game.recorded())
        failure = std::string("START did not begin a recorded stage (") + (ship ? "" : "no ship, ") +
                  (game->layers.count() ? "" : "no stage, ") + (game->time ? "time runs, " : "") +
                  (!replayRecorder.game.recorded() ? "no file" : "") + ")";
      if (ship) {
        // The state the stage starts from, kept in the file's slot: ships to
        // spare and a full weapon, so that the pilot meets the boss.
        PlayerState st;
        ship->saveState(&st);
        st.lives = replayMaxLives;
        st.power = maxPower;
        ship->loadState(&st);
        saveShipState(ship, replayRecorder.game.shipState);
      }
    }
    if (failure.empty()) {
      Pilot pilot(seed * 2654435761u + static_cast<uint32_t>(17 * d + stage));
      int frames = 0;
      bossSeen = bossBeaten = -1;
      auto onFrame = [&](GameScene& g) {
        flown.push_back(observe(g, false));
        testing_support::BossForms b = testing_support::findBoss(g, stage);
        if (bossSeen < 0 && b.first && testing_support::onScreen(*b.first)) bossSeen = g.time;
        if (bossBeaten < 0 && b.lastBeaten) bossBeaten = g.time;
        return true;
      };
      // Long enough: MENU on the pause screen ends the stage and the file
      // keeps it. One key change a frame, so that every frame is seen.
      enum { Flying, Pause, PauseLetGo, PauseCame, ToMenu, ToMenuLetGo, Choose, Done } step = Flying;
      auto steer = [&](GameScene& g) {
        PlayerShip* ship = g.ship();
        switch (step) {
          case Flying:
            if (currentScene != &g) return;  // a transition, or the stage is over
            if (++frames < recordLimit[stage]) {
              pilot.steer(g, stage);
              return;
            }
            pilot.release();
            step = Pause;
            return;
          case Pause:
            if (currentScene != &g || !ship || ship->state == SpriteState::Focused) return;  // no keys read
            hl::keyDown(keyB);
            step = PauseLetGo;
            return;
          case PauseLetGo:
            hl::keyUp(keyB);
            step = PauseCame;
            return;
          case PauseCame:
            step = currentScene == PauseScene::instance() ? ToMenu : Pause;
            if (step == Pause) return;
            [[fallthrough]];
          case ToMenu:
            if (pauseSelectedItem == PauseItem::Menu) {
              hl::keyDown(keyA);
              step = Choose;
              return;
            }
            hl::keyDown(VK::Down);
            step = ToMenuLetGo;
            return;
          case ToMenuLetGo:
            hl::keyUp(VK::Down);
            step = ToMenu;
            return;
          case Choose:
            hl::keyUp(keyA);
            step = Done;
            return;
          case Done:
            return;
        }
      };
      eachStageFrame(app, onFrame, steer, 60000);
      pilot.release();
      ending = step != Flying ? "given up" : bossBeaten >= 0 ? "cleared" : "lost";
      if (game->layers.count() != 0) failure = "the stage never ended";
    }
    for (int n = 0; n < 200 && currentScene != ReplayScene::instance(); ++n) frame(app);
    fs::path made;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(machine / "replay", ec))
      if (e.path().extension() == ".rep") made = e.path();
    if (failure.empty() && made.empty()) failure = "the recorder wrote no file";
    if (failure.empty()) {
      fs::create_directories(dir, ec);
      fs::copy_file(made, dir / (name + ".rep"), fs::copy_options::overwrite_existing, ec);
      if (ec) failure = "cannot write " + (dir / (name + ".rep")).string();
    }
    flight.shutDown();
    if (!failure.empty()) return describe(d, stage) + ": " + failure;
  }

  Track t;
  if (std::string failure = takeTrack(dir, d, stage, t); !failure.empty()) return failure;
  // The recording must play as it was flown: same states frame by frame, up
  // to the last frames, where giving up leads to another screen.
  const std::size_t common = std::min(flown.size(), t.frames.size());
  if (flown.size() < t.frames.size() || common + 50 < std::max(flown.size(), t.frames.size()))
    return describe(d, stage) + ": flown for " + std::to_string(flown.size()) + " frames, played back for " +
           std::to_string(t.frames.size());
  for (std::size_t i = 0; i < common; ++i)
    if (flown[i].sprites != t.frames[i].sprites || flown[i].globals != t.frames[i].globals)
      return describe(d, stage) + ": the playback parts from the flight at frame " + std::to_string(i);
  if (!writeTrack(dir / (name + ".frames"), t)) return describe(d, stage) + ": cannot write its track";
  std::printf("%s: %zu frames, the boss on screen at %d, beaten at %d, %s\n", name.c_str(), t.frames.size(),
              bossSeen, bossBeaten, ending.c_str());
  return {};
}

namespace {

// What a frame differs in from its record, as far as the record tells: the
// plain globals by their values; for the sprites, the ones made in this frame
// that the recording lacks (and perhaps one more it had dropped), or one word
// of one sprite with its recorded value, found by the weighted sum. A reading
// is given only when the record's hash and sum agree with it.
std::string explain(GameScene& g, const Frame& was, const Frame& now, const std::vector<const Sprite*>& before) {
  std::string out;
  for (int i = 0; i < plainGlobals; ++i)
    if (was.plain[i] != now.plain[i])
      out += "    globals: " + std::string(plainGlobalNames[i]) + " " + std::to_string(was.plain[i]) + " -> " +
             std::to_string(now.plain[i]) + "\n";
  if (out.empty() && was.globals != now.globals) out += "    globals: random differs\n";
  if (was.sprites == now.sprites && was.weighted == now.weighted) return out;

  const Capture& c = lastCapture();
  const std::size_t n = c.sprites.size();
  // Each word's field name, as the dump names it.
  std::vector<const char*> wordNames;
  {
    const Names& nm = names(g);
    auto visit = [&](const Sprite& sp, int) {
      wordNames.push_back("class");
      wordNames.push_back("depth");
      fields(sp, classInfo(sp), nm, [&](const char* name, auto) { wordNames.push_back(name); });
    };
    walk(g.root, 0, visit);
  }
  auto spriteName = [&](std::size_t i) {
    return "sprite " + std::to_string(i) + " depth " + std::to_string(c.words.buffer[c.starts[i] + 1]) + " " +
           className(*c.sprites[i]);
  };
  std::vector<bool> made(n, false);
  std::vector<std::size_t> fresh;
  {
    std::vector<const Sprite*> old(before);
    std::sort(old.begin(), old.end());
    for (std::size_t i = 0; i < n; ++i)
      if (!std::binary_search(old.begin(), old.end(), c.sprites[i])) {
        made[i] = true;
        fresh.push_back(i);
      }
  }

  // The live words without the sprites left out, and where each word came from.
  std::vector<uint64_t> words;
  std::vector<std::size_t> from;
  auto without = [&](const std::vector<std::size_t>& left) {
    words.clear();
    from.clear();
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t end = i + 1 < n ? c.starts[i + 1] : c.words.count;
      if (k < left.size() && left[k] == i) {
        ++k;
        continue;
      }
      for (std::size_t w = c.starts[i]; w < end; ++w) {
        words.push_back(c.words.buffer[w]);
        from.push_back(w);
      }
    }
  };
  auto hashOf = [](const std::vector<uint64_t>& w) {
    const uint64_t* p = w.data();
    return fold32(laneHash(w.size(), [p](std::size_t i) { return p[i]; }));
  };
  auto agrees = [&](const std::vector<uint64_t>& w) {
    return hashOf(w) == was.sprites && weigh(w.data(), w.size()) == was.weighted;
  };
  // One word of `words` other than the record's: its place and recorded value.
  constexpr int64_t nearby = 2048;
  auto oneWord = [&](std::size_t& at, uint64_t& recorded) {
    const uint32_t d = (was.weighted + weightPrime - weigh(words.data(), words.size())) % weightPrime;
    if (d == 0) return false;
    std::vector<uint64_t> tried(words);
    const uint32_t stepBack = powMod(weightRoot, weightPrime - 2);  // 1 / g
    uint32_t shift = mulMod(d, stepBack);                            // d / g^(p + 1), for p = 0
    for (std::size_t p = 0; p < words.size(); ++p, shift = mulMod(shift, stepBack)) {
      auto fits = [&](uint64_t v) {
        tried[p] = v;
        const bool ok = hashOf(tried) == was.sprites;
        tried[p] = words[p];
        return ok;
      };
      if (std::strcmp(wordNames[from[p]], "class") == 0) {
        for (const auto& [type, info] : knownClasses())
          if ((residue(info.hash) + weightPrime - residue(words[p])) % weightPrime == shift && fits(info.hash)) {
            at = p;
            recorded = info.hash;
            return true;
          }
        continue;
      }
      // A recorded value near the live one (a field is 16-bit; a far one is
      // not looked for, which keeps this to about one try a word).
      const int64_t live = static_cast<int64_t>(words[p]);
      for (int64_t m = -1; m <= 0; ++m) {
        const int64_t diff = static_cast<int64_t>(shift) + m * static_cast<int64_t>(weightPrime);
        if (diff != 0 && diff >= -nearby && diff <= nearby && fits(static_cast<uint64_t>(live + diff))) {
          at = p;
          recorded = static_cast<uint64_t>(live + diff);
          return true;
        }
      }
    }
    return false;
  };
  auto valueOf = [&](std::size_t word, uint64_t v) {
    if (std::strcmp(wordNames[word], "class") != 0) return std::to_string(static_cast<int64_t>(v));
    for (const auto& [type, info] : knownClasses())
      if (info.hash == v) return className(type->name());
    return std::string("?");
  };

  // The readings tried, each checked whole: none left out, one, a run of
  // sprites made in this frame (a burst), all those made, either of those and
  // one more; then none, a run or all made left out with one word other.
  std::vector<std::vector<std::size_t>> runs;
  for (std::size_t i : fresh)
    if (!runs.empty() && runs.back().back() + 1 == i)
      runs.back().push_back(i);
    else
      runs.push_back({i});
  if (runs.size() > 1) runs.push_back(fresh);
  // A burst's shots start together: runs of one class at one point (a sprite
  // freed this frame may have lent a new one its address, so that it does not
  // show as made).
  auto samePoint = [&](std::size_t a, std::size_t b) {
    const Sprite& x = *c.sprites[a];
    const Sprite& y = *c.sprites[b];
    return typeid(x) == typeid(y) && x.x == y.x && x.y == y.y && c.words.buffer[c.starts[a] + 1] == c.words.buffer[c.starts[b] + 1];
  };
  for (std::size_t i = 1; i < n;) {
    std::size_t e = i + 1;
    while (e < n && samePoint(i, e)) ++e;
    if (e - i >= 2) {
      std::vector<std::size_t> run;
      for (std::size_t k = i; k < e; ++k) run.push_back(k);
      runs.push_back(run);
    }
    i = e;
  }
  std::vector<std::pair<std::vector<std::size_t>, bool>> readings = {{{}, false}};
  for (std::size_t j = 1; j < n; ++j) readings.push_back({{j}, false});
  for (const std::vector<std::size_t>& run : runs) {
    readings.push_back({run, false});
    for (std::size_t j = 1; j < n; ++j)
      if (!std::binary_search(run.begin(), run.end(), j)) {
        std::vector<std::size_t> r(run);
        r.insert(std::upper_bound(r.begin(), r.end(), j), j);
        readings.push_back({r, false});
      }
  }
  readings.push_back({{}, true});
  for (const std::vector<std::size_t>& run : runs) readings.push_back({run, true});
  for (const auto& [r, oneOther] : readings) {
    without(r);
    std::size_t at = 0;
    uint64_t rec = 0;
    if (oneOther ? !oneWord(at, rec) : !agrees(words)) continue;
    constexpr std::size_t shown = 12;
    for (std::size_t i = 0; i < r.size() && i < shown; ++i)
      out += "    not in the recording: " + spriteName(r[i]) + (made[r[i]] ? ", made in this frame" : "") + "\n";
    if (r.size() > shown) out += "    and " + std::to_string(r.size() - shown) + " more not in the recording\n";
    if (oneOther) {
      const std::size_t word = from[at];
      const std::size_t sprite = static_cast<std::size_t>(
          std::upper_bound(c.starts.begin(), c.starts.end(), word) - c.starts.begin() - 1);
      out += "    " + spriteName(sprite) + ": " + wordNames[word] + " " + valueOf(word, rec) + " -> " +
             valueOf(word, c.words.buffer[word]) + "\n";
    }
    return out;
  }
  out += "    the sprites differ in more than one field or one the recording had and not now (" + std::to_string(n) +
         " now)\n";
  return out;
}

// A playback held to its track frame by frame: the first frame that differs
// (and the state's first, when the picture went first), then the dump at the
// next full dump's frame.
class Comparison {
 public:
  Comparison(int d, int stage, std::size_t maxFrames) : d_(d), stage_(stage), maxFrames_(maxFrames) {}

  // Empty when the track is there and of this stage.
  std::string read(const fs::path& dir) {
    std::string error;
    if (!readTrack(dir / (fixtureName(d_, stage_) + ".frames"), want_, error)) return error;
    if (want_.difficulty != d_ || want_.stage != stage_) return "its track is of another stage";
    for (const Dump& dump : want_.dumps) dumpAt_[dump.frame] = &dump.text;
    limit_ = maxFrames_ ? std::min(maxFrames_, want_.frames.size()) : want_.frames.size();
    return {};
  }

  // False: enough seen.
  bool onFrame(GameScene& g) {
    if (i_ >= limit_) {
      past_ = limit_ == want_.frames.size();
      return false;
    }
    const bool perturbed = static_cast<long>(i_) == perturbation.frame;
    if (perturbed && perturbation.apply) perturbation.apply(g);
    // Put back once this frame is read, whichever way it returns.
    struct Undo {
      GameScene& g;
      bool on;
      ~Undo() {
        if (on && perturbation.undo) perturbation.undo(g);
      }
    } undo{g, perturbed};
    const Frame now = observe(g, currentScene == &g);
    const Frame& was = want_.frames[i_];
    if (static_cast<long>(i_) == dumpFrame) std::printf("frame %zu\n%s", i_, dumpState(g).c_str());
    // The parts that differ at this frame, for the first frame of either kind.
    auto parts = [&](bool withPicture) {
      std::vector<std::string> p;
      if (now.globals != was.globals || !std::equal(now.plain, now.plain + plainGlobals, was.plain))
        p.push_back("the score and globals");
      if (now.sprites != was.sprites || now.weighted != was.weighted) p.push_back("the sprites");
      if (withPicture && now.picture != was.picture && now.picture && was.picture) p.push_back("the picture");
      std::string r;
      for (std::size_t k = 0; k < p.size(); ++k) r += (k ? k + 1 == p.size() ? " and " : ", " : "") + p[k];
      return r + (p.size() == 1 && p[0] == "the picture" ? " differs" : " differ");
    };
    const bool stateBad = now.globals != was.globals || now.sprites != was.sprites || now.weighted != was.weighted ||
                          !std::equal(now.plain, now.plain + plainGlobals, was.plain);
    const bool pictureBad = now.picture != was.picture && now.picture && was.picture;
    if (firstBad_ < 0 && (stateBad || pictureBad)) {
      firstBad_ = static_cast<long>(i_);
      report_ = "frame " + std::to_string(i_) + " (scene time " + std::to_string(g.time) + "): " + parts(true) +
                " from the recording\n";
      if (stateBad) {
        stateSeen_ = true;
        report_ += explain(g, was, now, before_);
      }
    } else if (firstBad_ >= 0 && stateBad && !stateSeen_) {
      stateSeen_ = true;
      report_ += "  the state first differs at frame " + std::to_string(i_) + ": " + parts(false) + "\n" +
                 explain(g, was, now, before_);
    }
    before_ = lastCapture().sprites;
    if (firstBad_ >= 0 && report_.find("the next full dump") == std::string::npos) {
      auto it = dumpAt_.find(static_cast<uint32_t>(i_));
      if (it != dumpAt_.end()) {
        const std::string diff = diffDumps(*it->second, dumpState(g));
        report_ += "  at frame " + std::to_string(i_) + ", the next full dump, recorded -> now:\n" +
                   (diff.empty() ? std::string("    the same state\n") : diff);
        ++i_;
        return static_cast<long>(i_) <= dumpFrame;
      }
    }
    ++i_;
    return true;
  }

  // What came of it, once the playback has stopped; `failure` is the playback's own.
  Outcome outcome(const std::string& failure) const {
    Outcome o;
    o.framesCompared = std::min(i_, limit_);
    const std::string what = describe(d_, stage_) + ": ";
    if (!failure.empty()) {
      o.failure = what + failure;
    } else if (firstBad_ >= 0) {
      o.failure = what + report_;
      if (report_.find("the next full dump") == std::string::npos)
        o.failure += i_ < want_.frames.size() ? "  (the watch ended before the next full dump)\n"
                                              : "  (the stage ended before the next full dump)\n";
    } else if (past_) {
      o.failure = what + "the stage plays on past its recorded end at frame " + std::to_string(want_.frames.size());
    } else if (i_ < limit_) {
      o.failure = what + "the stage ended at frame " + std::to_string(i_) + ", the recording at frame " +
                  std::to_string(want_.frames.size());
    }
    return o;
  }

 private:
  int d_, stage_;
  std::size_t maxFrames_;
  Track want_;
  std::map<uint32_t, const std::string*> dumpAt_;
  std::size_t limit_ = 0, i_ = 0;
  long firstBad_ = -1;
  bool stateSeen_ = false, past_ = false;
  std::string report_;
  std::vector<const Sprite*> before_;  // the sprites of the frame before
};

}  // namespace

Outcome check(const fs::path& dir, int d, int stage, std::size_t maxFrames) {
  Comparison c(d, stage, maxFrames);
  if (std::string error = c.read(dir); !error.empty()) return Outcome{describe(d, stage) + ": " + error, 0};
  const std::string failure =
      playBack(dir / (fixtureName(d, stage) + ".rep"), d, stage, [&](GameScene& g) { return c.onFrame(g); });
  return c.outcome(failure);
}

std::vector<Outcome> checkInARow(const fs::path& dir, const std::vector<Watch>& watches) {
  std::vector<Outcome> outcomes;
  std::vector<Comparison> comparisons;
  for (const Watch& w : watches) {
    comparisons.emplace_back(w.difficulty, w.stage, w.frames);
    std::string error = comparisons.back().read(dir);
    for (const Watch& other : watches)
      if (other.stage == w.stage && other.difficulty != w.difficulty) error = "two files of one stage";
    if (!error.empty()) return {Outcome{describe(w.difficulty, w.stage) + ": " + error, 0}};
  }
  Restore restore;
  const fs::path machine = testing_support::freshMachine("golden-in-a-row");
  std::error_code ec;
  fs::create_directories(machine / "replay", ec);
  for (const Watch& w : watches) {
    fs::copy_file(dir / (fixtureName(w.difficulty, w.stage) + ".rep"), machine / "replay" / playedName[w.stage],
                  fs::copy_options::overwrite_existing, ec);
    if (ec) return {Outcome{"cannot copy " + fixtureName(w.difficulty, w.stage) + ": " + ec.message(), 0}};
  }
  replaySelection = ReplaySelection{};
  GameApp app;
  testing_support::GameFlight flight(app);
  std::string failure;
  if (!flight.startUp()) failure = "the title never came";
  fixedExplosionPictures();
  if (failure.empty() && (!toTitleItem(app, 1) || !waitFor(app, ReplayScene::instance(), 300)))
    failure = "the replay list never came";
  for (std::size_t k = 0; k < watches.size(); ++k) {
    const Watch& w = watches[k];
    if (failure.empty()) {
      frame(app);  // drawn once: the selected file's stage count is known
      // The file by its name, whatever the list's order; then its stage.
      int at = -1;
      for (uint16_t i = 0; i < replayCount; ++i)
        if (std::strcmp(replayNames.get(i), playedName[w.stage]) == 0) at = i;
      for (int n = 0; n < replayCount && at >= 0 && replaySelection.file != at; ++n)
        press(app, replaySelection.file < at ? VK::Down : VK::Up);
      for (int n = 0; n <= golden::stageCount && replaySelection.stage != w.stage; ++n) press(app, VK::Right);
      if (at < 0 || replaySelection.file != at || replaySelection.stage != w.stage)
        failure = "stage " + std::to_string(w.stage + 1) + " of " + playedName[w.stage] + " cannot be chosen";
    }
    if (failure.empty()) {
      hl::keyDown(keyA);  // PLAY
      frame(app);
      hl::keyUp(keyA);
      if (currentScene != TransitionScene::instance() || GameScene::instance()->layers.count() == 0 ||
          !replaying || stageIndex != w.stage)
        failure = "PLAY did not start the stage";
    }
    if (failure.empty()) {
      eachStageFrame(app, [&](GameScene& g) { return comparisons[k].onFrame(g); }, nullptr, 40000);
      // BACK, unless the stage ended first; either way the list comes again.
      if (currentScene == GameScene::instance()) press(app, keyB);
      if (!waitFor(app, ReplayScene::instance(), 400)) failure = "the replay list did not come back";
    }
    outcomes.push_back(comparisons[k].outcome(failure));
    if (!failure.empty()) break;
  }
  // Back to the title: the list lets go of its names as it goes.
  if (currentScene == ReplayScene::instance()) {
    press(app, keyB);
    waitFor(app, TitleScene::instance(), 400);
  }
  flight.shutDown();
  return outcomes;
}

}  // namespace golden
