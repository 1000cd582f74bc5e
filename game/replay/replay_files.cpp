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
#include "engine/scene.h"
#include "engine/settings.h"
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

ReplayRecorder replayRecorder;

namespace {

// putU32, getU16 and getU32 (little-endian) come with the archive's records.
bool readAll(int fd, uint8_t* bytes, std::size_t n, off_t at) {
  while (n > 0) {
    ssize_t r = ::pread(fd, bytes, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) errno = ENODATA;  // cut short since it was measured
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

ReplayRecorder::Game& rec = replayRecorder.game;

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

// Why `folder` cannot hold replays, or "" when it can: a folder (or a link to
// one) that can be listed and written to.
std::string replayFolderProblem(const std::filesystem::path& folder) {
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISLNK(st.st_mode)) {
    if (::stat(folder.c_str(), &st) != 0) return errno == ENOENT ? "it is a link to nothing" : std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "it is a link to something that is not a folder";
  } else if (!S_ISDIR(st.st_mode)) {
    return S_ISREG(st.st_mode) ? "it is a file" : S_ISFIFO(st.st_mode) ? "it is a pipe" : "it is not a folder";
  }
  if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

// A new game: its names are picked now, and the file is made when its first
// stage is stored. A folder that cannot hold replays is said here, unless it
// has been said already in this run.
void planRecording() {
  rec = ReplayRecorder::Game{};
  const std::filesystem::path folder = appFilePath("replay");
  platform::LocalTime t = gameStartTime;
  std::string problem = replayFolderProblem(folder);
  if (problem.empty() && !firstFreeStamp(t)) problem = std::strerror(errno);
  if (!problem.empty()) {
    if (!replayRecorder.folderProblemSaid)
      std::fprintf(stderr, "skylance: %s cannot hold replays (%s); this game is not recorded\n", folder.c_str(),
                   problem.c_str());
    replayRecorder.folderProblemSaid = true;
    return;
  }
  replayRecorder.folderProblemSaid = false;
  rec.difficulty = difficultySetting;
  rec.nameTime = t;
  rec.plannedFile = replayFolderPath(replayFileName(t, 1));
}

// The stage's input words in a zip archive of their own; empty when it could not be made.
std::vector<uint8_t> stageArchive(StageInputWords words) {
  std::vector<uint8_t> input(replayInputBytes);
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
  return replayFolderPath(replayFileName(rec.nameTime, stageIndex + 1));
}

// Where a stage went wrong, and why.
struct StoreFailure {
  enum Kind {
    notStored,        // the file keeps the stages before it (or there is none)
    fileLost,         // the file is no longer a plain file of ours
    storedNotSynced,  // stored and named, but its folder could not be synced
  };
  Kind kind = notStored;
  std::filesystem::path where;
  std::string reason;
};

// The first stored stage makes the file, whole, under the name of the stages
// it holds. Something that took the name meanwhile moves the game on to the
// next free second.
bool storeFirstStage(const std::vector<uint8_t>& archive, StoreFailure& failure) {
  ReplayFile file;
  file.difficulty = rec.difficulty;
  ReplaySlot& slot = file.slots[stageIndex];
  std::memcpy(slot.playerState, rec.shipState, replayStateSize);
  slot.offset = replayHeaderSize;
  slot.size = static_cast<uint32_t>(archive.size());
  std::vector<uint8_t> bytes(replayHeaderSize);
  encodeReplayHeader(file, bytes.data());
  bytes.insert(bytes.end(), archive.begin(), archive.end());
  for (int round = 0; round < 3; ++round) {
    failure.where = nameAfterThisStage();
    int syncError = 0;
    if (writeWholeFile(failure.where, bytes.data(), bytes.size(), AtName::keep, &syncError)) {
      rec.file = failure.where;
      rec.plannedFile.clear();
      if (syncError == 0) return true;
      failure.kind = StoreFailure::storedNotSynced;
      failure.reason = std::strerror(syncError);
      return false;
    }
    const int error = errno;
    failure.reason = std::strerror(error);
    platform::LocalTime t = rec.nameTime;
    nextSecond(t);
    if (error != EEXIST || !firstFreeStamp(t)) return false;
    rec.nameTime = t;
  }
  return false;
}

// A later stage: its archive is appended and synced, then its slot written
// and synced, and only then is the file renamed to the count that includes
// it. A stage that cannot be stored whole is taken out again, so the file
// keeps the stages its name counts, and no slot names bytes the file lacks.
bool storeLaterStage(const std::vector<uint8_t>& archive, StoreFailure& failure) {
  failure.where = rec.file;
  OpenFailure why;
  const int fd = openRegularFile(rec.file, O_RDWR, why);
  if (fd < 0) {
    failure.kind = StoreFailure::fileLost;
    failure.reason = why.problem == OpenProblem::unreadable ? std::strerror(why.error) : "it is " + describe(why);
    return false;
  }
  struct stat st;
  const bool statted = ::fstat(fd, &st) == 0;
  if (!statted || st.st_size < off_t(replayHeaderSize) || uint64_t(st.st_size) + archive.size() > UINT32_MAX) {
    failure.kind = StoreFailure::fileLost;
    failure.reason = !statted                               ? std::strerror(errno)
                     : st.st_size < off_t(replayHeaderSize) ? "it is shorter than its header"
                                                            : "it is too long";
    ::close(fd);
    return false;
  }
  const off_t end = st.st_size;
  const off_t slotAt = off_t(1 + replaySlotSize * stageIndex);
  ReplaySlot slot;
  std::memcpy(slot.playerState, rec.shipState, replayStateSize);
  slot.offset = static_cast<uint32_t>(end);
  slot.size = static_cast<uint32_t>(archive.size());
  uint8_t record[replaySlotSize];
  encodeReplaySlot(slot, record);
  // The archive goes down first and the slot only once it is whole, so a slot
  // never names bytes that are not there.
  bool ok = writeAll(fd, archive.data(), archive.size(), end) && syncData(fd);
  // Any slot write tried may have reached the file, whole or in part.
  bool slotTouched = false;
  if (ok) {
    slotTouched = true;
    ok = writeAll(fd, record, sizeof record, slotAt) && syncData(fd);
  }
  if (!ok) failure.reason = std::strerror(errno);
  const std::filesystem::path next = nameAfterThisStage();
  bool renamed = false;
  if (ok && next != rec.file) {
    ok = renamed = moveNoReplace(rec.file, next);
    if (ok)
      rec.file = next;
    else
      failure = {StoreFailure::notStored, next, std::strerror(errno)};
  }
  if (!ok) {
    // Out again: the tail goes only once the cleared slot is on disk, so no
    // slot ever points past the end. A slot that cannot be cleared keeps its
    // archive, whole, behind it; the name does not count it either way.
    static const uint8_t empty[replaySlotSize] = {};
    if (!slotTouched || (writeAll(fd, empty, sizeof empty, slotAt) && syncData(fd))) (void)truncateFile(fd, end);
  }
  ::close(fd);
  if (renamed && !syncFolder(rec.file.parent_path())) {
    failure = {StoreFailure::storedNotSynced, rec.file, std::strerror(errno)};
    return false;
  }
  return ok;
}

// A stage that could not be stored ends the recording, said once: the file
// keeps the stages it holds under their count (there is none before the
// first stored stage), and later stages write nothing. A folder that could
// not be synced ends it too: the stage is stored, but a disk that fails there
// is not written to again.
void abandonRecording(const StoreFailure& failure) {
  const std::string stage = stageIndex == 0 ? std::string("the first stage") : "stage " + std::to_string(stageIndex + 1);
  if (failure.kind == StoreFailure::storedNotSynced) {
    const std::filesystem::path folder = failure.where.parent_path();
    std::fprintf(stderr,
                 "skylance: %s is stored in %s, but %s could not be synced (%s); the replay keeps the stages up to "
                 "it (a power loss may still undo its name) and this game records no more\n",
                 stage.c_str(), failure.where.c_str(), folder.c_str(), failure.reason.c_str());
  } else {
    const char* rest = failure.kind == StoreFailure::fileLost ? "this game records no more"
                       : rec.file.empty()                      ? "this game is not recorded"
                                                               : "the replay keeps the stages before it";
    std::fprintf(stderr, "skylance: %s could not be written to %s (%s); %s\n", stage.c_str(), failure.where.c_str(),
                 failure.reason.c_str(), rest);
  }
  rec.plannedFile.clear();
  rec.file.clear();
}

void storeStage(StageInputWords input) {
  StoreFailure failure;
  const std::vector<uint8_t> archive = stageArchive(input);
  bool ok = !archive.empty();
  if (!ok) failure = {StoreFailure::notStored, rec.file.empty() ? nameAfterThisStage() : rec.file, std::strerror(ENOMEM)};
  if (ok) ok = rec.file.empty() ? storeFirstStage(archive, failure) : storeLaterStage(archive, failure);
  if (!ok) abandonRecording(failure);
}

// Why PLAY does not play a stage, said once for each refusal: what the file
// is ("a pipe", "damaged (...)").
void sayRefused(const std::filesystem::path& path, uint8_t stage, const std::string& what) {
  std::fprintf(stderr, "skylance: %s is %s: stage %d is not played\n", path.c_str(), what.c_str(), stage + 1);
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

bool replayStageOpen() { return rec.stageOpen && !replaying && recording && rec.recorded(); }

std::string startReplayRecorder() {
  replayRecorder = ReplayRecorder{};
  const std::filesystem::path folder = appFilePath("replay");
  struct stat st;
  std::string problem;
  if (::lstat(folder.c_str(), &st) != 0 && errno == ENOENT && !makeFolder(folder, 0700))
    problem = std::strerror(errno);
  removeReplayLeftovers();
  if (problem.empty()) problem = replayFolderProblem(folder);
  replayRecorder.folderProblemSaid = !problem.empty();
  return problem;
}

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

void recordReplay(Scene* scene, StageInputWords input, bool isStart) {
  // A replay being watched must never write into the last recorded game.
  if (!recording || replaying) return;
  if (stageIndex >= replayStageCount) {
    std::memset(rec.shipState, 0, replayStateSize);
    return;
  }
  if (isStart) {
    // A new game is recorded from a fresh state.
    if (stageIndex == 0) planRecording();
    rec.stageOpen = true;
    Sprite* ship = scene ? scene->subject : nullptr;
    std::memset(rec.shipState, 0, replayStateSize);
    if (ship) saveShipState(ship, rec.shipState);
    return;
  }
  if (rec.stageOpen && rec.recorded()) storeStage(input);
  rec.stageOpen = false;
  std::memset(rec.shipState, 0, replayStateSize);
}

namespace {

// Stage `stage` of the open file, checked; how it is damaged, or "".
std::string readStage(int fd, uint8_t stage, ReplayStage& out) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::string("unreadable (") + std::strerror(errno) + ")";
  if (st.st_size < off_t(replayHeaderSize))
    return "the file is shorter than its " + std::to_string(replayHeaderSize) + "-byte header";
  uint8_t header[replayHeaderSize];
  if (!readAll(fd, header, sizeof header, 0)) return std::string("unreadable (") + std::strerror(errno) + ")";
  ReplayFile file;
  decodeReplayHeader(header, file);
  const ReplaySlot& slot = file.slots[stage];
  if (file.difficulty > 2) return "its difficulty is out of range";
  if (slot.size == 0) return "it was never stored";
  if (slot.size > replayMaxArchiveSize) return "its archive is larger than any stage's";
  if (slot.offset < replayHeaderSize) return "its archive starts inside the header";
  if (uint64_t(slot.offset) + slot.size > uint64_t(st.st_size)) return "its archive runs past the file's end";
  if (!stateInRange(slot.playerState)) return "the ship's state it starts from is out of range";
  std::vector<uint8_t> bytes(slot.size);
  if (!readAll(fd, bytes.data(), bytes.size(), off_t(slot.offset)))
    return std::string("unreadable (") + std::strerror(errno) + ")";

  ZipHandle* archive = openMemoryArchive(bytes.data(), static_cast<uint32_t>(bytes.size()), "");
  if (!archive) return "its archive does not open";
  int32_t index = -1;
  ZipEntryInfo info;
  std::vector<uint8_t> input(replayInputBytes);
  std::string problem;
  if (findArchiveEntry(archive, u"fsm", false, &index, &info) != zipOk) {
    problem = "its archive holds no input";
  } else if (info.uncompressedSize != replayInputBytes) {
    problem = "its input is " + std::to_string(info.uncompressedSize) + " bytes, not " +
              std::to_string(replayInputBytes);
  } else if (const ZipResult r = extractArchiveEntryToMemory(archive, index, input.data(), replayInputBytes);
             r != zipOk) {
    problem = r == zipCrcError    ? "its input fails its CRC check"
              : r == zipMoreData  ? "its input is longer than it says"
              : r == zipMemoryFull ? std::string(std::strerror(ENOMEM))
                                  : "its input does not unpack";
  }
  closeArchiveReader(archive);
  if (!problem.empty()) return problem;

  out.difficulty = file.difficulty;
  std::memcpy(out.playerState, slot.playerState, replayStateSize);
  out.input = std::move(input);
  return {};
}

}  // namespace

bool readReplayStage(const std::filesystem::path& path, uint8_t stage, ReplayStage& out) {
  if (stage >= replayStageCount) {
    sayRefused(path, stage, "a replay of " + std::to_string(replayStageCount) + " stages at most");
    return false;
  }
  OpenFailure why;
  const int fd = openRegularFile(path, O_RDONLY, why);
  if (fd < 0) {
    sayRefused(path, stage, describe(why));
    return false;
  }
  const std::string problem = readStage(fd, stage, out);
  ::close(fd);
  if (problem.empty()) return true;
  sayRefused(path, stage, problem.rfind("unreadable", 0) == 0 ? problem : "damaged (" + problem + ")");
  return false;
}

bool readReplayFolderStage(const char* name, uint8_t stage, ReplayStage& out) {
  if (!name) return false;
  const std::string_view fileName(name, ::strnlen(name, replayNameLength + 1));
  if (!isReplayFileName(fileName) || stage >= fileName[12] - '0') return false;
  return readReplayStage(replayFolderPath(fileName), stage, out);
}
