// Golden replays: a recorded flight of one stage, kept as the game's own replay
// file, and beside it what every frame of its playback looked like: a hash of
// the game's globals, of every sprite of the scene's tree and of the picture,
// with a readable dump of the whole state every few hundred frames. Played back
// through the replay list, a stage that plays otherwise is named by its first
// differing frame and part, what differs there as far as the frame's record
// tells, and the dump after it names sprites and fields.
//
// Shared by the golden test and the skylance_golden tool (which records the
// fixtures and runs them on other CPUs), so it uses no test framework.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class GameScene;

namespace golden {

constexpr int stageCount = 6;
constexpr int difficultyCount = 3;
// A full dump every this many frames; the per-frame hashes name the first frame.
constexpr uint32_t dumpEvery = 512;

// The globals a frame keeps as they are, so that a difference names its value.
constexpr int plainGlobals = 8;

// One frame's record. picture 0: not compared (a transition or pause showed).
// Beside the hashes: the plain globals, and a sum of the sprites' words
// weighted by position, from which a difference in one word alone can be
// found and its recorded value told (each reading checked against the hash).
struct Frame {
  uint32_t sprites = 0;
  uint16_t globals = 0;
  uint16_t picture = 0;
  uint16_t weighted = 0;
  uint16_t plain[plainGlobals] = {};
  bool operator==(const Frame&) const = default;
};

struct Dump {
  uint32_t frame = 0;
  std::string text;  // one line for the globals, then one a sprite in tree order
};

struct Track {
  uint8_t difficulty = 0;
  uint8_t stage = 0;
  std::vector<Frame> frames;
  std::vector<Dump> dumps;
};

// "easy-s1" ... "hard-s6": the fixtures' names without extension.
std::string fixtureName(int difficulty, int stage);

// The .frames file: zlib-compressed, magic, version, frames and dumps.
bool writeTrack(const std::filesystem::path& file, const Track& t);
bool readTrack(const std::filesystem::path& file, Track& t, std::string& error);

// The record of the scene as it stands (the picture from the presented frame).
Frame observe(GameScene& game, bool withPicture);
std::string dumpState(GameScene& game);

// Differences between two dumps, one line each (at most `limit` lines).
std::string diffDumps(const std::string& expected, const std::string& actual, int limit = 12);

// Flies stage `stage` of `difficulty` from the start-up with the recorder on
// and a seeded pilot at the keys, then plays the file back to take its track.
// Writes <dir>/<name>.rep and <dir>/<name>.frames. Empty on success, else why.
std::string record(const std::filesystem::path& dir, int difficulty, int stage, uint32_t seed);

// Plays <dir>/<name>.rep back and writes its track again, without flying it:
// for a change to what the track holds. Empty on success, else why.
std::string retrack(const std::filesystem::path& dir, int difficulty, int stage);

// Plays <dir>/<name>.rep back through the replay list from the start-up and
// compares every frame with <dir>/<name>.frames (only the first maxFrames
// when above 0). Empty when they agree, else what differs and where.
struct Outcome {
  std::string failure;
  std::size_t framesCompared = 0;
};
// A frame whose whole state check() prints as it passes (-1: none).
extern long dumpFrame;
// For testing the report: a change made to the game just before the frame
// `frame` is observed, and undone just after.
struct Perturbation {
  long frame = -1;
  std::function<void(GameScene&)> apply, undo;
};
extern Perturbation perturbation;
Outcome check(const std::filesystem::path& dir, int difficulty, int stage, std::size_t maxFrames = 0);

// The replay list's PLAY, one stage after another in one run of the game:
// each watch's file in replay/ (one file a stage: watches of one stage are
// of one difficulty), its stage
// watched for its first `frames` frames, then BACK to the list for the next.
// Each is held to its track as check() holds one watched first. An outcome a
// watch, up to the first that could not be played.
struct Watch {
  int difficulty = 0, stage = 0;
  std::size_t frames = 0;
};
std::vector<Outcome> checkInARow(const std::filesystem::path& dir, const std::vector<Watch>& watches);

}  // namespace golden
