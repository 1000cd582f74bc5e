// Replay files: one file per recorded game in the "replay" folder, holding for
// every stage the ship's state at its start and the stage's input words in a
// zip archive of their own.
//
// Layout (little-endian, no header or checksum): byte 0 the difficulty, then
// six 28-byte slots at 1 + 28 i (20 bytes of ship state, u32 archive offset
// from the file start, u32 archive size), then the stage archives from 169 on
// in the order the stages ended. An unfilled slot is all zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/input_recording.h"
#include "platform/platform.h"

class Scene;
class Sprite;

constexpr std::size_t replayStageCount = 6;
constexpr std::size_t replayStateSize = 20;  // the ship's saved state, raw
constexpr std::size_t replaySlotSize = 28;
constexpr std::size_t replayHeaderSize = 1 + replayStageCount * replaySlotSize;  // 169
constexpr uint32_t replayInputBytes = 331070;  // the whole input buffer, 165,535 words
// Room for the stage archive even when the input hardly compresses (stored
// blocks cost 5 bytes per 16 KiB, the records 130 bytes).
constexpr uint32_t replayArchiveCapacity = 400000;
// The largest archive a slot may name when loading.
constexpr uint32_t replayMaxArchiveSize = 1u << 20;
constexpr std::size_t replayNameLength = 17;  // "yymmddhhmmssN.rep"
// More ships in reserve than any game collects (a life item drops at most once
// in 2048 frames); a stage state beyond it comes from an edited file.
constexpr uint16_t replayMaxLives = 99;

struct ReplaySlot {
  uint8_t playerState[replayStateSize] = {};
  uint32_t offset = 0;
  uint32_t size = 0;
};

struct ReplayFile {
  uint8_t difficulty = 0;
  ReplaySlot slots[replayStageCount];
};

// The header as stored in the first 169 bytes, and back.
void encodeReplayHeader(const ReplayFile& file, uint8_t out[replayHeaderSize]);
void decodeReplayHeader(const uint8_t in[replayHeaderSize], ReplayFile& file);
void encodeReplaySlot(const ReplaySlot& slot, uint8_t out[replaySlotSize]);

// True only for twelve date digits, a stage digit 1-6 and ".rep": the only
// names the game writes, reads or deletes.
bool isReplayFileName(std::string_view name);
// "yymmddhhmmssN.rep" for a game started at `start` with n stages recorded.
std::string replayFileName(const platform::LocalTime& start, int n);

// The ship's 20-byte state, saved at a stage start and restored for playback
// (a sprite that is not a PlayerShip saves a fresh ship's state and loads nothing).
void saveShipState(Sprite* ship, uint8_t out[replayStateSize]);
void loadShipState(Sprite* ship, const uint8_t in[replayStateSize]);

// The recorder's state, one value. A new game starts from a fresh `game`,
// and each run of the program from a fresh recorder.
struct ReplayRecorder {
  struct Game {
    // Before its first stage is stored: the name that stage makes the file
    // under. Empty once the file is made, and when the game is not recorded.
    std::filesystem::path plannedFile;
    // The file made at the first stored stage, named for the stages it holds,
    // into which the next stages go. Empty before, and once the recording ends.
    std::filesystem::path file;
    // The time stamp in the game's names: its start, or the first later second
    // whose names no other file holds.
    platform::LocalTime nameTime{};
    // The difficulty the game started with, for the file's first byte.
    uint8_t difficulty = 0;
    // The ship's state taken at the current stage's start.
    uint8_t shipState[replayStateSize] = {};
    // A stage has started and not yet ended: one end per start, as a second
    // would append another archive and rewrite the slot with a zeroed state.
    bool stageOpen = false;
    bool recorded() const { return !plannedFile.empty() || !file.empty(); }
  } game;
  // replay/ could not hold replays and that has been said: the games after it
  // in the run are not recorded without saying it again.
  bool folderProblemSaid = false;
};
extern ReplayRecorder replayRecorder;

// At start-up: makes replay/ when it is missing (private, as the data folder
// is), removes what a stopped run left in it and starts the recorder afresh.
// Returns why replay/ cannot hold replays ("" when it can) for the caller to
// say; no game of the run says it again.
std::string startReplayRecorder();

// The stage's input words, as the game scene holds them.
using StageInputWords = std::span<const int16_t, inputScriptWords>;

// Called by the game scene while a game is recorded: isStart at a stage's
// start (after the ship is placed), false at its end. `scene` is the GameScene
// and `input` its input words, which the end stores.
// The file appears, and takes each next stage count as its name, only once
// that stage is stored and synced, so no name counts a stage that cannot be
// played. A stage that cannot be stored, or a folder that cannot hold
// replays, is said on stderr once and ends the recording, the file keeping
// (and named for) the stages it holds.
void recordReplay(Scene* scene, StageInputWords input, bool isStart);
// A recorded stage has started and not yet been stored.
bool replayStageOpen();
// Removes the temporary files of new replays that a stopped run left behind.
void removeReplayLeftovers();

// One stage read back and checked; nothing of the game is touched.
struct ReplayStage {
  uint8_t difficulty = 0;
  uint8_t playerState[replayStateSize] = {};
  std::vector<uint8_t> input;  // replayInputBytes bytes when read
};
// Reads stage `stage` of the file at `path`. False for anything short of a
// whole, well-formed stage: a short or unreadable file, a slot outside the
// file, an archive that does not open, no "fsm" entry, an entry of another
// size, a data or CRC error, a state out of range; anything but a plain file
// (a link, a pipe, a folder) is not read. Each refusal is said on stderr in
// one line naming the file and why.
bool readReplayStage(const std::filesystem::path& path, uint8_t stage, ReplayStage& out);

// Reads stage `stage` of replay/`name` as readReplayStage does; false also for
// a name the game never writes and a stage the name does not count.
bool readReplayFolderStage(const char* name, uint8_t stage, ReplayStage& out);
