#include "game/replay/replay_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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
int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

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

// No file (or link) of any stage count carries this stamp, so none of this
// game's renames can meet one.
bool stampFree(const platform::LocalTime& t) {
  for (int n = 1; n <= int(replayStageCount); ++n) {
    struct stat st;
    if (::lstat(replayFolderPath(replayFileName(t, n)).c_str(), &st) == 0 || errno != ENOENT) return false;
  }
  return true;
}

void createFirstFile() {
  // A game started in the same second as another, or in the hour repeated
  // when the clocks go back, takes the next free second: never another
  // game's file, never through a link planted at the name. The file appears
  // with its whole header or not at all.
  replayFilePath.clear();
  ReplayFile empty;
  empty.difficulty = difficultySetting;
  uint8_t header[replayHeaderSize];
  encodeReplayHeader(empty, header);
  platform::LocalTime t = gameStartTime;
  for (int tries = 0; tries < 3600; ++tries, nextSecond(t)) {
    if (!stampFree(t)) continue;
    const std::filesystem::path name = replayFolderPath(replayFileName(t, 1));
    if (createWholeFile(name, header, sizeof header)) {
      replayFilePath = name;
      replayNameTime = t;
      return;
    }
    if (errno != EEXIST) {
      std::fprintf(stderr, "skylance: %s could not be made (%s); this game is not recorded\n", name.c_str(),
                   std::strerror(errno));
      return;
    }
  }
}

// Appends the stage's archive and then writes its slot; false (errno set)
// when the slot could not be written whole.
bool storeStage() {
  int fd = openRetrying(replayFilePath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t(replayHeaderSize)) {
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  const off_t end = st.st_size;

  std::vector<uint8_t> input(replayInputBytes);
  const int16_t* words = GameScene::instance()->inputScript;
  for (std::size_t i = 0; i < inputScriptWords; ++i) {
    const uint16_t w = static_cast<uint16_t>(words[i]);
    input[2 * i] = static_cast<uint8_t>(w);
    input[2 * i + 1] = static_cast<uint8_t>(w >> 8);
  }

  ZipHandle* archive = createMemoryArchive(nullptr, replayArchiveCapacity, "");
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  bool ok = archive && addArchiveEntryFromMemory(archive, u"fsm", input.data(), replayInputBytes) == zipOk &&
            getArchiveBytes(archive, &bytes, &length) == zipOk && bytes && length > 0 &&
            uint64_t(end) + length <= UINT32_MAX;
  int error = ok ? 0 : ENOMEM;
  // The archive goes down first and the slot only once it is whole, so a slot
  // never names bytes that are not there.
  if (ok) {
    ok = writeAll(fd, bytes, length, end) && ::fdatasync(fd) == 0;
    if (!ok) error = errno;
  }
  if (ok) {
    ReplaySlot slot;
    std::memcpy(slot.playerState, replayPlayerState, replayStateSize);
    slot.offset = static_cast<uint32_t>(end);
    slot.size = length;
    uint8_t record[replaySlotSize];
    encodeReplaySlot(slot, record);
    ok = writeAll(fd, record, sizeof record, off_t(1 + replaySlotSize * stageIndex)) && ::fdatasync(fd) == 0;
    if (!ok) error = errno;
  }
  // Drop a partial tail; should that fail too, no slot points at it.
  if (!ok) (void)::ftruncate(fd, end);
  ::close(fd);
  if (archive) closeArchiveWriter(archive);
  errno = error;
  return ok;
}

// A stage that could not be stored ends the recording: the file goes back to
// the name of the stages it holds (or goes, when it holds none), so the list
// never shows a stage that cannot be played, and later stages write nothing.
void abandonRecording() {
  const int error = errno;
  const std::filesystem::path file = replayFilePath;
  replayFilePath.clear();
  if (stageIndex == 0) {
    ::unlink(file.c_str());
    std::fprintf(stderr, "skylance: the first stage could not be written to %s (%s); this game is not recorded\n",
                 file.c_str(), std::strerror(error));
  } else {
    const std::filesystem::path back = replayFolderPath(replayFileName(replayNameTime, stageIndex));
    if (back != file) moveNoReplace(file, back);
    std::fprintf(stderr, "skylance: stage %d could not be written to %s (%s); the replay keeps the stages before it\n",
                 stageIndex + 1, file.c_str(), std::strerror(error));
  }
  syncFolder(file.parent_path());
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
    if (name.size() == replayNameLength + 4 && name.substr(replayNameLength) == ".tmp" &&
        isReplayFileName(std::string_view(name).substr(0, replayNameLength)))
      leftovers.push_back(it->path());
  }
  for (const std::filesystem::path& p : leftovers) ::unlink(p.c_str());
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
    if (stageIndex == 0) createFirstFile();
    Sprite* ship = scene ? scene->subject : nullptr;
    std::memset(replayPlayerState, 0, replayStateSize);
    if (ship) saveShipState(ship, replayPlayerState);
    if (stageIndex > 0 && !replayFilePath.empty()) {
      // On a failed move the file keeps its name, and later stages still land in it.
      std::filesystem::path next = replayFolderPath(replayFileName(replayNameTime, stageIndex + 1));
      if (next != replayFilePath && moveNoReplace(replayFilePath, next)) {
        replayFilePath = next;
        syncFolder(next.parent_path());
      }
    }
    return;
  }
  if (stageOpen && !replayFilePath.empty() && !storeStage()) abandonRecording();
  stageOpen = false;
  std::memset(replayPlayerState, 0, replayStateSize);
}

bool readReplayStage(const std::filesystem::path& path, uint8_t stage, ReplayStage& out) {
  if (stage >= replayStageCount) return false;
  std::string why;
  int fd = openRegularFile(path, O_RDONLY, why);
  if (fd < 0) {
    std::fprintf(stderr, "skylance: %s is %s: it is not played\n", path.c_str(), why.c_str());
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
