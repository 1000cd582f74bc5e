#include "game/replay/replay_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "game/game_scene.h"
#include "game/game_state.h"
#include "game/player.h"

void saveShipState(Sprite* ship, uint8_t out[replayStateSize]) {
  PlayerState st;
  if (auto* s = dynamic_cast<PlayerShip*>(ship)) s->saveState(&st);
  st.write(out);
}

void loadShipState(Sprite* ship, const uint8_t in[replayStateSize]) {
  const PlayerState st = PlayerState::read(in);
  if (auto* s = dynamic_cast<PlayerShip*>(ship)) s->loadState(&st);
}

std::filesystem::path replayFilePath;
uint8_t replayPlayerState[replayStateSize] = {};

namespace {
// One end per start: a second end would append another archive and rewrite
// the slot with the zeroed state.
bool stageOpen = false;
}  // namespace

namespace {

// putU32, getU16 and getU32 (little-endian) come with the archive's records.
bool readAll(int fd, uint8_t* bytes, std::size_t n, off_t at) {
  while (n > 0) {
    ssize_t r = ::pread(fd, bytes, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    bytes += r;
    n -= static_cast<std::size_t>(r);
    at += r;
  }
  return true;
}

std::filesystem::path replayFolderPath(std::string_view name) {
  return appFilePath("replay") / std::filesystem::path(std::string(name));
}

// The ranges the ship's own state can take; only an edited file goes beyond them.
bool stateInRange(const uint8_t* s) {
  const uint16_t shield = getU16(s), power = getU16(s + 4), weaponKind = getU16(s + 6);
  const uint16_t scoutUpgraded = getU16(s + 8), scoutWeapon = getU16(s + 10), bombs = getU16(s + 12);
  const uint16_t lives = getU16(s + 2);
  return shield <= 40 && lives <= replayMaxLives && power <= 5 && weaponKind <= 1 && scoutUpgraded <= 1 &&
         scoutWeapon <= 1 && bombs <= 5 && s[18] <= 2;
}

// The time stamp in the current game's file names: the game's start, or the
// first later second whose names no other file holds.
platform::LocalTime replayNameTime{};
// The difficulty the game started with, for the file made at its first stored stage.
uint8_t replayDifficulty = 0;
// The file is on disk under replayFilePath; before that the path is the name
// it will be made under.
bool fileMade = false;

void nextSecond(platform::LocalTime& t) {
  if (++t.second < 60) return;
  t.second = 0;
  if (++t.minute < 60) return;
  t.minute = 0;
  if (++t.hour < 24) return;
  t.hour = 0;
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  const int inMonth = t.month >= 1 && t.month <= 12 ? days[t.month - 1] + (t.month == 2 && leap) : 31;
  if (++t.day <= inMonth) return;
  t.day = 1;
  if (++t.month <= 12) return;
  t.month = 1;
  ++t.year;
}

// The first second from `t` on that no name in the folder carries, for any
// stage count, as a replay or its temporary name (a game started in the same
// second as another, or in the hour repeated when the clocks go back, takes
// a later one): none of this game's names can then meet another file. The folder is read once, so a full one costs
// no more than its listing. False with errno set when it cannot be read.
bool firstFreeStamp(platform::LocalTime& t) {
  const std::filesystem::path folder = appFilePath("replay");
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) {
    errno = ec.value();
    return false;
  }
  std::set<std::string> taken;
  for (; it != end; it.increment(ec)) {
    if (ec) {
      errno = ec.value();
      return false;
    }
    const std::string name = it->path().filename().string();
    const std::string_view replay = std::string_view(name).substr(0, replayNameLength);
    if (isReplayFileName(replay) &&
        (name.size() == replayNameLength || std::string_view(name).substr(replayNameLength) == temporarySuffix))
      taken.insert(std::string(replay.substr(0, 12)));
  }
  // More seconds than names are never tried: one of them is free.
  for (std::size_t tries = 0; tries <= taken.size(); ++tries, nextSecond(t))
    if (!taken.count(replayFileName(t, 1).substr(0, 12))) return true;
  errno = EEXIST;
  return false;
}

// A new game: its names are picked now, and the file is made when its first
// stage is stored. A folder that cannot hold replays is said here, once.
void planRecording() {
  replayFilePath.clear();
  fileMade = false;
  replayDifficulty = difficultySetting;
  platform::LocalTime t = gameStartTime;
  if (!firstFreeStamp(t)) {
    std::fprintf(stderr, "skylance: %s cannot hold replays (%s); this game is not recorded\n",
                 appFilePath("replay").c_str(), std::strerror(errno));
    return;
  }
  replayNameTime = t;
  replayFilePath = replayFolderPath(replayFileName(t, 1));
}

// The stage's input words in a zip archive of their own; empty when it could not be made.
std::vector<uint8_t> stageArchive() {
  std::vector<uint8_t> input(replayInputBytes);
  const int16_t* words = GameScene::instance()->inputScript;
  for (std::size_t i = 0; i < inputScriptWords; ++i) {
    const uint16_t w = static_cast<uint16_t>(words[i]);
    input[2 * i] = static_cast<uint8_t>(w);
    input[2 * i + 1] = static_cast<uint8_t>(w >> 8);
  }
  std::vector<uint8_t> out;
  ZipHandle* archive = createMemoryArchive(nullptr, replayArchiveCapacity, "");
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (archive && addArchiveEntryFromMemory(archive, u"fsm", input.data(), replayInputBytes) == zipOk &&
      getArchiveBytes(archive, &bytes, &length) == zipOk && bytes && length > 0)
    out.assign(bytes, bytes + length);
  if (archive) closeArchiveWriter(archive);
  return out;
}

std::filesystem::path nameAfterThisStage() {
  return replayFolderPath(replayFileName(replayNameTime, stageIndex + 1));
}

// Where a stage could not be stored, and why.
struct StoreFailure {
  std::filesystem::path where;
  int error = 0;
};

// The first stored stage makes the file, whole, under the name of the stages
// it holds. Something that took the name meanwhile moves the game on to the
// next free second.
bool storeFirstStage(const std::vector<uint8_t>& archive, StoreFailure& failure) {
  ReplayFile file;
  file.difficulty = replayDifficulty;
  ReplaySlot& slot = file.slots[stageIndex];
  std::memcpy(slot.playerState, replayPlayerState, replayStateSize);
  slot.offset = replayHeaderSize;
  slot.size = static_cast<uint32_t>(archive.size());
  std::vector<uint8_t> bytes(replayHeaderSize);
  encodeReplayHeader(file, bytes.data());
  bytes.insert(bytes.end(), archive.begin(), archive.end());
  for (int round = 0; round < 3; ++round) {
    failure.where = nameAfterThisStage();
    if (writeWholeFile(failure.where, bytes.data(), bytes.size(), AtName::keep)) {
      replayFilePath = failure.where;
      fileMade = true;
      return true;
    }
    failure.error = errno;
    platform::LocalTime t = replayNameTime;
    nextSecond(t);
    if (failure.error != EEXIST || !firstFreeStamp(t)) return false;
    replayNameTime = t;
  }
  return false;
}

// A later stage: its archive is appended and synced, then its slot written
// and synced, and only then is the file renamed to the count that includes
// it. A stage that cannot be stored whole is taken out again, so the file
// keeps the stages its name counts.
bool storeLaterStage(const std::vector<uint8_t>& archive, StoreFailure& failure) {
  failure.where = replayFilePath;
  OpenFailure why;
  int fd = openRegularFile(replayFilePath, O_RDWR, why);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size < off_t(replayHeaderSize) ||
      uint64_t(st.st_size) + archive.size() > UINT32_MAX) {
    failure.error = fd < 0 && why.error ? why.error : EINVAL;
    if (fd >= 0) ::close(fd);
    return false;
  }
  const off_t end = st.st_size;
  const off_t slotAt = off_t(1 + replaySlotSize * stageIndex);
  ReplaySlot slot;
  std::memcpy(slot.playerState, replayPlayerState, replayStateSize);
  slot.offset = static_cast<uint32_t>(end);
  slot.size = static_cast<uint32_t>(archive.size());
  uint8_t record[replaySlotSize];
  encodeReplaySlot(slot, record);
  // The archive goes down first and the slot only once it is whole, so a slot
  // never names bytes that are not there.
  bool ok = writeAll(fd, archive.data(), archive.size(), end) && syncData(fd);
  bool slotWritten = false;
  if (ok) ok = slotWritten = writeAll(fd, record, sizeof record, slotAt) && syncData(fd);
  if (!ok) failure.error = errno;
  const std::filesystem::path next = nameAfterThisStage();
  if (ok && next != replayFilePath) {
    ok = moveNoReplace(replayFilePath, next);
    if (ok) {
      replayFilePath = next;
      syncFolder(next.parent_path());
    } else {
      failure = {next, errno};
    }
  }
  if (!ok) {
    // Out again: first the slot, so that no slot points at the tail dropped after it.
    if (slotWritten) {
      const uint8_t empty[replaySlotSize] = {};
      (void)(writeAll(fd, empty, sizeof empty, slotAt) && syncData(fd));
    }
    (void)::ftruncate(fd, end);
  }
  ::close(fd);
  return ok;
}

// A stage that could not be stored ends the recording, said once: the file
// keeps the stages it holds under their count (there is none before the
// first stored stage), and later stages write nothing.
void abandonRecording(const StoreFailure& failure) {
  const std::string stage = stageIndex == 0 ? std::string("the first stage") : "stage " + std::to_string(stageIndex + 1);
  std::fprintf(stderr, "skylance: %s could not be written to %s (%s); %s\n", stage.c_str(), failure.where.c_str(),
               std::strerror(failure.error),
               fileMade ? "the replay keeps the stages before it" : "this game is not recorded");
  replayFilePath.clear();
  fileMade = false;
}

void storeStage() {
  StoreFailure failure;
  const std::vector<uint8_t> archive = stageArchive();
  bool ok = !archive.empty();
  if (!ok) failure = {fileMade ? replayFilePath : nameAfterThisStage(), ENOMEM};
  if (ok) ok = fileMade ? storeLaterStage(archive, failure) : storeFirstStage(archive, failure);
  if (!ok) abandonRecording(failure);
}

}  // namespace

void encodeReplaySlot(const ReplaySlot& slot, uint8_t out[replaySlotSize]) {
  std::memcpy(out, slot.playerState, replayStateSize);
  putU32(out + 20, slot.offset);
  putU32(out + 24, slot.size);
}

void encodeReplayHeader(const ReplayFile& file, uint8_t out[replayHeaderSize]) {
  out[0] = file.difficulty;
  for (std::size_t i = 0; i < replayStageCount; ++i) encodeReplaySlot(file.slots[i], out + 1 + replaySlotSize * i);
}

void decodeReplayHeader(const uint8_t in[replayHeaderSize], ReplayFile& file) {
  file.difficulty = in[0];
  for (std::size_t i = 0; i < replayStageCount; ++i) {
    const uint8_t* p = in + 1 + replaySlotSize * i;
    std::memcpy(file.slots[i].playerState, p, replayStateSize);
    file.slots[i].offset = getU32(p + 20);
    file.slots[i].size = getU32(p + 24);
  }
}

bool isReplayFileName(std::string_view name) {
  if (name.size() != replayNameLength || name.substr(13) != ".rep") return false;
  for (std::size_t i = 0; i < 12; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return name[12] >= '1' && name[12] <= '6';
}

std::string replayFileName(const platform::LocalTime& t, int n) {
  auto two = [](int v) { return ((v % 100) + 100) % 100; };
  char name[32];
  std::snprintf(name, sizeof name, "%02d%02d%02d%02d%02d%02d%1d.rep", two(t.year), two(t.month), two(t.day),
                two(t.hour), two(t.minute), two(t.second), ((n % 10) + 10) % 10);
  return name;
}

bool replayStageOpen() { return stageOpen && !replaying && recording && !replayFilePath.empty(); }

void removeReplayLeftovers() {
  std::error_code ec;
  std::filesystem::directory_iterator it(appFilePath("replay"), ec), end;
  std::vector<std::filesystem::path> leftovers;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string_view view(name);
    if (name.size() == replayNameLength + temporarySuffix.size() &&
        view.substr(replayNameLength) == temporarySuffix && isReplayFileName(view.substr(0, replayNameLength)))
      leftovers.push_back(it->path());
  }
  for (const std::filesystem::path& p : leftovers) removeLeftover(p);
}

void recordReplay(Scene* scene, bool isStart) {
  // A replay being watched must never write into the last recorded game.
  if (!recording || replaying) return;
  if (stageIndex >= replayStageCount) {
    std::memset(replayPlayerState, 0, replayStateSize);
    return;
  }
  if (isStart) {
    stageOpen = true;
    if (stageIndex == 0) planRecording();
    Sprite* ship = scene ? scene->subject : nullptr;
    std::memset(replayPlayerState, 0, replayStateSize);
    if (ship) saveShipState(ship, replayPlayerState);
    return;
  }
  if (stageOpen && !replayFilePath.empty()) storeStage();
  stageOpen = false;
  std::memset(replayPlayerState, 0, replayStateSize);
}

bool readReplayStage(const std::filesystem::path& path, uint8_t stage, ReplayStage& out) {
  if (stage >= replayStageCount) return false;
  OpenFailure why;
  int fd = openRegularFile(path, O_RDONLY, why);
  if (fd < 0) {
    std::fprintf(stderr, "skylance: %s is %s: it is not played\n", path.c_str(), describe(why).c_str());
    return false;
  }
  struct stat st;
  uint8_t header[replayHeaderSize];
  ReplayFile file;
  std::vector<uint8_t> bytes;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= off_t(replayHeaderSize) &&
            readAll(fd, header, sizeof header, 0);
  if (ok) {
    decodeReplayHeader(header, file);
    const ReplaySlot& slot = file.slots[stage];
    ok = file.difficulty <= 2 && slot.size > 0 && slot.size <= replayMaxArchiveSize &&
         slot.offset >= replayHeaderSize && uint64_t(slot.offset) + slot.size <= uint64_t(st.st_size) &&
         stateInRange(slot.playerState);
    if (ok) {
      bytes.resize(slot.size);
      ok = readAll(fd, bytes.data(), bytes.size(), off_t(slot.offset));
    }
  }
  ::close(fd);
  if (!ok) return false;

  ZipHandle* archive = openMemoryArchive(bytes.data(), static_cast<uint32_t>(bytes.size()), "");
  if (!archive) return false;
  int32_t index = -1;
  ZipEntryInfo info;
  std::vector<uint8_t> input(replayInputBytes);
  ok = findArchiveEntry(archive, u"fsm", false, &index, &info) == zipOk &&
       info.uncompressedSize == replayInputBytes &&
       extractArchiveEntryToMemory(archive, index, input.data(), replayInputBytes) == zipOk;
  closeArchiveReader(archive);
  if (!ok) return false;

  out.difficulty = file.difficulty;
  std::memcpy(out.playerState, file.slots[stage].playerState, replayStateSize);
  out.input = std::move(input);
  return true;
}

bool loadReplayStage(const char* name, uint8_t stage) {
  if (!name) return false;
  const std::string_view fileName(name, ::strnlen(name, replayNameLength + 1));
  if (!isReplayFileName(fileName) || stage >= fileName[12] - '0') return false;
  ReplayStage data;
  if (!readReplayStage(replayFolderPath(fileName), stage, data)) return false;

  GameScene* game = GameScene::instance();
  // The ship as the recorded game flew in: made as its own type at the first
  // stage, and later as the carried clone is, made as type 0 (the aura keeps
  // the colours of the type the ship was made as; its state sets the rest).
  game->newPlayer(stage == 0 ? data.playerState[18] : 0);
  if (!game->subject) return false;
  difficulty = data.difficulty;
  loadShipState(game->subject, data.playerState);
  for (std::size_t i = 0; i < inputScriptWords; ++i)
    game->inputScript[i] = static_cast<int16_t>(data.input[2 * i] | data.input[2 * i + 1] << 8);
  return true;
}
